/*
 * Keeps numbered slots and named presets as sections of one profile file in the settings file's
 * folder, and leaves all reading, writing and erasing to the platform profile functions. A slot
 * number becomes section "SLOT n" and a name becomes "PRESET name". Each name is trimmed and
 * checked before any read, write or delete, so an invalid name reads as absent, deletes as false
 * or is refused with an exception. Names lists the sections whose prefix matches in any case, and
 * ValueOf looks up one key in a preset already read.
 */
#include "logic/uPresets.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "logic/uCfg.h"
#include "platform/Blanks.h"
#include "platform/ProfileFile.h"

namespace uPresets {

namespace fs = std::filesystem;

namespace {

// The trailing blank is part of each prefix, so slot 3 is section "SLOT 3", and Names strips
// exactly this many characters.
constexpr std::string_view SlotPrefix = "SLOT ";
constexpr std::string_view NamedPrefix = "PRESET ";
constexpr std::size_t MaxNameLength = 64;

std::string Upper(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

std::optional<TPreset> ReadSection(const std::string& name)
{
    return platform::ReadProfileSection(PresetsFilePath(), name);
}

void WriteSection(const std::string& name, const TPreset& preset)
{
    platform::WriteProfileSection(PresetsFilePath(), name, preset);
}

std::string SlotSection(int n)
{
    return std::string(SlotPrefix) + std::to_string(n);
}

// Trimming here makes " IF filter " and "IF filter" the same section; every caller checks the name
// with IsValidName first.
std::string NamedSection(const std::string& name)
{
    return std::string(NamedPrefix) + TrimmedName(name);
}

} // namespace

std::string PresetsFilePath()
{
    // The presets file follows whichever settings file uCfg reports, so each settings folder has
    // presets of its own.
    return (fs::path(uCfg::SettingsFilePath()).parent_path() / "PRESETS.INI").string();
}

std::string FileProblem()
{
    return platform::ProfileFileProblem(PresetsFilePath());
}

std::string TrimmedName(const std::string& name)
{
    return std::string(platform::TrimBlanks(name));
}

std::optional<TPreset> ReadSlot(int n)
{
    if (n < 1 || n > SlotCount)
        return std::nullopt;
    return ReadSection(SlotSection(n));
}

void WriteSlot(int n, const TPreset& preset)
{
    if (n < 1 || n > SlotCount)
        throw std::out_of_range("There is no preset slot " + std::to_string(n) + "; the slots are 1 to 9.");
    WriteSection(SlotSection(n), preset);
}

bool IsValidName(const std::string& name)
{
    const std::string trimmed = TrimmedName(name);
    if (trimmed.empty() || trimmed.size() > MaxNameLength)
        return false;
    return std::none_of(trimmed.begin(), trimmed.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // MaxNameLength counts bytes, and bytes from 0x80 up pass, so UTF-8 letters are allowed;
        // only ASCII control bytes, DEL and the brackets that would end a section header are
        // refused.
        return byte < 0x20 || byte == 0x7F || c == '[' || c == ']';
    });
}

std::vector<std::string> Names()
{
    std::vector<std::string> names;
    for (const std::string& section : platform::ReadProfileSectionNames(PresetsFilePath()))
        if (Upper(section.substr(0, NamedPrefix.size())) == NamedPrefix)
            names.push_back(TrimmedName(section.substr(NamedPrefix.size())));
    return names;
}

std::optional<TPreset> ReadNamed(const std::string& name)
{
    if (!IsValidName(name))
        return std::nullopt;
    return ReadSection(NamedSection(name));
}

void WriteNamed(const std::string& name, const TPreset& preset)
{
    if (!IsValidName(name))
        throw std::invalid_argument("\"" + name +
                                    "\" cannot name a preset: use 1 to 64 characters, without [ ] or control characters.");
    WriteSection(NamedSection(name), preset);
}

bool DeleteNamed(const std::string& name)
{
    // The && skips the erase for an invalid name, which then gives false just as a missing preset
    // does.
    return IsValidName(name) && platform::EraseProfileSection(PresetsFilePath(), NamedSection(name));
}

std::optional<std::string> ValueOf(const TPreset& preset, const std::string& key)
{
    // When a preset holds the same key twice in different case, the first one wins.
    const std::string wanted = Upper(key);
    for (const auto& [candidate, value] : preset)
        if (Upper(candidate) == wanted)
            return value;
    return std::nullopt;
}

} // namespace uPresets
