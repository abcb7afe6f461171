#include "logic/uCfg.h"

#include <array>
#include <string_view>

#include "logic/uInstance.h"
#include "platform/ProfileFile.h"

namespace uCfg {

namespace {

struct TSettingEntry {
    std::uint32_t Number;
    std::string_view Section;
    std::string_view Key;
    std::string_view Default;
};

// Numbers 5-9 and above 23 have no entry. Entries 2 and 10 are never
// loaded or stored by the window but stay readable and writable here. Entries
// 14-19 keep the sweep kinds and 20-23 the Generator tab's boxes; their
// defaults are the designed states, so a file without them loads as before.
constexpr std::array<TSettingEntry, 19> SettingEntries{{
    {0, "GENERATOR", "FREKQUENY1", "500000"},
    {1, "COMPORT", "COM", "5"},
    {2, "GENERATOR", "FREKQUENY2", "500000"},
    {3, "GENERATOR", "AMPLITUDEI", "4096"},
    {4, "GENERATOR", "AMPLITUDEQ", "4096"},
    {10, "SWEEP", "START_FEQ", "500000"},
    {11, "SWEEP", "STOP_FEQ", "1000000"},
    {12, "SWEEP", "STEP", "1000"},
    {13, "SWEEP", "SLEEP", "0"},
    // Sweep kinds and the relay option; the defaults are the linear sweep upwards.
    {14, "SWEEP", "KIND", "LINEAR"},
    {15, "SWEEP", "POINTS", "101"},
    {16, "SWEEP", "DIRECTION", "UP"},
    {17, "SWEEP", "LIST_FILE", ""},
    {18, "SWEEP", "RELAY_ON_CHANGE", "0"},
    {19, "SWEEP", "RAMP_TIME_US", "1000"},
    {20, "GENERATOR", "SWEEPMODE", "0"},
    {21, "GENERATOR", "AMPLITUDECONTROL", "0"},
    {22, "GENERATOR", "OUTPUT", "QUADRATURE"},
    {23, "GENERATOR", "RELAY", "0"},
}};

const TSettingEntry* FindEntry(std::uint32_t number)
{
    for (const TSettingEntry& entry : SettingEntries)
        if (entry.Number == number)
            return &entry;
    return nullptr;
}

} // namespace

std::string SettingsFilePath()
{
    return uInstance::SettingsFileOf(uInstance::Name());
}

std::string SettingDefault(std::uint32_t number)
{
    const TSettingEntry* entry = FindEntry(number);
    return entry ? std::string(entry->Default) : std::string();
}

std::string SettingKey(std::uint32_t number)
{
    const TSettingEntry* entry = FindEntry(number);
    return entry ? std::string(entry->Key) : std::string();
}

void ReadSetting(std::uint32_t number, std::string& text)
{
    ReadSettingFrom(SettingsFilePath(), number, text);
}

void ReadSettingFrom(const std::string& file, std::uint32_t number, std::string& text)
{
    if (const TSettingEntry* entry = FindEntry(number))
        text = platform::ReadProfileString(file, std::string(entry->Section), std::string(entry->Key),
                                           std::string(entry->Default));
}

void WriteSetting(std::uint32_t number, const std::string& text)
{
    if (const TSettingEntry* entry = FindEntry(number))
        platform::WriteProfileString(SettingsFilePath(), std::string(entry->Section),
                                     std::string(entry->Key), text);
}

} // namespace uCfg
