#pragma once
// The settings file "AD9854.INI": one entry per number, read or written one at
// a time, the file opened and closed for each.
#include <cstdint>
#include <optional>
#include <string>

namespace uCfg {

// Full path of the settings file: $XDG_CONFIG_HOME/ad9854/AD9854.INI, or
// ~/.config/ad9854/AD9854.INI when XDG_CONFIG_HOME is unset; a named instance's
// is in the folder of its name below (uInstance).
std::string SettingsFilePath();

// The entries by number; a number without a name has no entry.
constexpr std::uint32_t FreqStartEntry = 0;    // [GENERATOR] FREKQUENY1
constexpr std::uint32_t ComPortEntry = 1;      // [COMPORT] COM, the port number text
constexpr std::uint32_t Freq2Entry = 2;        // [GENERATOR] FREKQUENY2, kept but not used by the window
constexpr std::uint32_t AmplIEntry = 3;        // [GENERATOR] AMPLITUDEI
constexpr std::uint32_t AmplQEntry = 4;        // [GENERATOR] AMPLITUDEQ
constexpr std::uint32_t SweepStartEntry = 10;  // [SWEEP] START_FEQ, kept but not used by the window
constexpr std::uint32_t FreqStopEntry = 11;    // [SWEEP] STOP_FEQ
constexpr std::uint32_t FreqStepEntry = 12;    // [SWEEP] STEP
constexpr std::uint32_t StepSleepEntry = 13;   // [SWEEP] SLEEP
constexpr std::uint32_t SweepKindEntry = 14;   // [SWEEP] KIND
constexpr std::uint32_t SweepPointsEntry = 15;  // [SWEEP] POINTS
constexpr std::uint32_t SweepDirectionEntry = 16;  // [SWEEP] DIRECTION
constexpr std::uint32_t SweepListFileEntry = 17;   // [SWEEP] LIST_FILE
constexpr std::uint32_t RelayOnChangeEntry = 18;   // [SWEEP] RELAY_ON_CHANGE
constexpr std::uint32_t RampTimeEntry = 19;        // [SWEEP] RAMP_TIME_US
constexpr std::uint32_t SweepModeEntry = 20;       // [GENERATOR] SWEEPMODE
constexpr std::uint32_t AmplitudeControlEntry = 21;  // [GENERATOR] AMPLITUDECONTROL
constexpr std::uint32_t OutputEntry = 22;            // [GENERATOR] OUTPUT
constexpr std::uint32_t RelayEntry = 23;             // [GENERATOR] RELAY

// Entry numbers with no entry leave text unchanged.
void ReadSetting(std::uint32_t number, std::string& text);
// The text an entry reads as when the file does not hold it; empty for a number without entry.
std::string SettingDefault(std::uint32_t number);
// The same for another settings file (the virtual board writes the panel's).
void ReadSettingFrom(const std::string& file, std::uint32_t number, std::string& text);
// Entry numbers with no entry do nothing; a failed write throws platform::EProfileWriteError.
void WriteSetting(std::uint32_t number, const std::string& text);
// The key an entry has in the file ("AMPLITUDEI"); empty for a number without entry.
std::string SettingKey(std::uint32_t number);

// ---- The COM port and the device behind it -------------------------------

constexpr unsigned ComPortCount = 256;

// The port a number selects: its low byte, where 0 selects port 256.
unsigned ComNumberOf(std::int32_t number);
// The same for a port number text; empty when the text is no integer.
std::optional<unsigned> ComNumberOfText(const std::string& text);
// The port a settings file's COM entry selects; its default when the entry is no integer.
unsigned ConfiguredComNumber(const std::string& file);
// The Windows device name of a port: "COM5", and "\\.\COM10" from 10 up.
std::string WindowsComName(unsigned number);
// The serial driver's 0-based index of a port (port 256 is index 255), and back.
std::uint8_t ComIndexOf(unsigned number);
unsigned ComNumberOfIndex(std::uint8_t index);

// The device a port stands for: the [COMPORT] COM<n> entry of the settings
// file when present, else /dev/ttyS<n-1>. The entry is read again only when
// the file has changed, so asking for every frame costs a stat.
std::string ComDevice(unsigned number);
std::string ComDevice(unsigned number, const std::string& file);
// Stores [COMPORT] COM<n>=device; returns the key written ("COM<n>"). Throws
// platform::EProfileWriteError when the file cannot be written.
std::string MapComDevice(unsigned number, const std::string& device);
std::string MapComDevice(unsigned number, const std::string& device, const std::string& file);

} // namespace uCfg
