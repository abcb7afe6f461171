#include "logic/uPresets.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "logic/uCfg.h"
#include "platform/ProfileFile.h"

namespace uPresets {

namespace fs = std::filesystem;

namespace {

constexpr const char* SlotPrefix = "SLOT ";
constexpr const char* NamedPrefix = "PRESET ";
constexpr std::size_t MaxNameLength = 64;

struct TSection {
    std::string Name;  // between the brackets
    TPreset Lines;
};

std::string Trim(const std::string& text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    std::size_t begin = 0, end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Comments (";" or "#") and lines outside a section are not kept: the file
// is the panel's own.
std::vector<TSection> ReadFile()
{
    std::vector<TSection> sections;
    std::ifstream file(PresetsFilePath());
    for (std::string line; std::getline(file, line);) {
        line = Trim(line);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            sections.push_back({Trim(line.substr(1, line.size() - 2)), {}});
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos || sections.empty())
            continue;
        sections.back().Lines.emplace_back(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)));
    }
    return sections;
}

void WriteFile(const std::vector<TSection>& sections)
{
    const fs::path path = PresetsFilePath();
    const fs::path temporary = path.string() + ".new";
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    {
        std::ofstream file(temporary, std::ios::trunc);
        file << "; AD9854 presets: slots 1-9 (Ctrl+1 ... Ctrl+9 recall, Ctrl+Shift+1 ... 9 store)\n"
                "; and named presets. Frequencies in Hz, amplitudes in steps, the dwell in ms.\n";
        for (const TSection& section : sections) {
            file << "\n[" << section.Name << "]\n";
            for (const auto& [key, value] : section.Lines)
                file << key << '=' << value << '\n';
        }
        file.flush();
        if (!file)
            throw platform::EProfileWriteError(path.string());
    }
    fs::rename(temporary, path, error);
    if (error) {
        fs::remove(temporary, error);
        throw platform::EProfileWriteError(path.string());
    }
}

std::vector<TSection>::iterator Find(std::vector<TSection>& sections, const std::string& name)
{
    return std::find_if(sections.begin(), sections.end(),
                        [&name](const TSection& section) { return section.Name == name; });
}

std::optional<TPreset> ReadSection(const std::string& name)
{
    std::vector<TSection> sections = ReadFile();
    const auto section = Find(sections, name);
    if (section == sections.end())
        return std::nullopt;
    return section->Lines;
}

// Keys and values come from the window, never from a person; still, a line
// break or "=" in a key would change the file's structure.
TPreset Clean(const TPreset& preset)
{
    TPreset clean;
    for (const auto& [key, value] : preset) {
        const auto unsafe = [](char c) { return c == '\n' || c == '\r'; };
        if (key.empty() || key.find('=') != std::string::npos || std::any_of(key.begin(), key.end(), unsafe) ||
            std::any_of(value.begin(), value.end(), unsafe))
            throw std::invalid_argument("A preset line cannot hold a line break: " + key);
        clean.emplace_back(key, value);
    }
    return clean;
}

void WriteSection(const std::string& name, const TPreset& preset)
{
    const TPreset lines = Clean(preset);
    std::vector<TSection> sections = ReadFile();
    const auto section = Find(sections, name);
    if (section == sections.end())
        sections.push_back({name, lines});
    else
        section->Lines = lines;
    WriteFile(sections);
}

std::string SlotSection(int n)
{
    return SlotPrefix + std::to_string(n);
}

} // namespace

std::string PresetsFilePath()
{
    return (fs::path(uCfg::SettingsFilePath()).parent_path() / "PRESETS.INI").string();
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

std::string TrimmedName(const std::string& name)
{
    return Trim(name);
}

bool IsValidName(const std::string& name)
{
    const std::string trimmed = Trim(name);
    if (trimmed.empty() || trimmed.size() > MaxNameLength)
        return false;
    return std::none_of(trimmed.begin(), trimmed.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F || c == '[' || c == ']';
    });
}

std::vector<std::string> Names()
{
    std::vector<std::string> names;
    const std::string prefix = NamedPrefix;
    for (const TSection& section : ReadFile())
        if (section.Name.rfind(prefix, 0) == 0)
            names.push_back(section.Name.substr(prefix.size()));
    return names;
}

std::optional<TPreset> ReadNamed(const std::string& name)
{
    if (!IsValidName(name))
        return std::nullopt;
    return ReadSection(NamedPrefix + Trim(name));
}

void WriteNamed(const std::string& name, const TPreset& preset)
{
    if (!IsValidName(name))
        throw std::invalid_argument("\"" + name +
                                    "\" cannot name a preset: use 1 to 64 characters, without [ ] or control characters.");
    WriteSection(NamedPrefix + Trim(name), preset);
}

bool DeleteNamed(const std::string& name)
{
    if (!IsValidName(name))
        return false;
    std::vector<TSection> sections = ReadFile();
    const auto section = Find(sections, NamedPrefix + Trim(name));
    if (section == sections.end())
        return false;
    sections.erase(section);
    WriteFile(sections);
    return true;
}

std::optional<std::string> ValueOf(const TPreset& preset, const std::string& key)
{
    const std::string wanted = Upper(key);
    for (const auto& [candidate, value] : preset)
        if (Upper(candidate) == wanted)
            return value;
    return std::nullopt;
}

} // namespace uPresets
