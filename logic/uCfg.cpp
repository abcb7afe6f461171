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

// Entries 2 and 10 are never loaded or stored by the window but stay readable
// and writable here. The sweep kinds' entries and the Generator tab's boxes
// default to the designed states, so a file without them loads as before.
constexpr std::array<TSettingEntry, 19> SettingEntries{{
    {FreqStartEntry, "GENERATOR", "FREKQUENY1", "500000"},
    {ComPortEntry, "COMPORT", "COM", "5"},
    {Freq2Entry, "GENERATOR", "FREKQUENY2", "500000"},
    {AmplIEntry, "GENERATOR", "AMPLITUDEI", "4096"},
    {AmplQEntry, "GENERATOR", "AMPLITUDEQ", "4096"},
    {SweepStartEntry, "SWEEP", "START_FEQ", "500000"},
    {FreqStopEntry, "SWEEP", "STOP_FEQ", "1000000"},
    {FreqStepEntry, "SWEEP", "STEP", "1000"},
    {StepSleepEntry, "SWEEP", "SLEEP", "0"},
    // Sweep kinds and the relay option; the defaults are the linear sweep upwards.
    {SweepKindEntry, "SWEEP", "KIND", "LINEAR"},
    {SweepPointsEntry, "SWEEP", "POINTS", "101"},
    {SweepDirectionEntry, "SWEEP", "DIRECTION", "UP"},
    {SweepListFileEntry, "SWEEP", "LIST_FILE", ""},
    {RelayOnChangeEntry, "SWEEP", "RELAY_ON_CHANGE", "0"},
    {RampTimeEntry, "SWEEP", "RAMP_TIME_US", "1000"},
    {SweepModeEntry, "GENERATOR", "SWEEPMODE", "0"},
    {AmplitudeControlEntry, "GENERATOR", "AMPLITUDECONTROL", "0"},
    {OutputEntry, "GENERATOR", "OUTPUT", "QUADRATURE"},
    {RelayEntry, "GENERATOR", "RELAY", "0"},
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
