#pragma once
// The settings file "AD9854.INI": one entry per number, read or written one at
// a time, the file opened and closed for each.
#include <cstdint>
#include <string>

namespace uCfg {

// Full path of the settings file: $XDG_CONFIG_HOME/ad9854/AD9854.INI, or
// ~/.config/ad9854/AD9854.INI when XDG_CONFIG_HOME is unset.
std::string SettingsFilePath();

// Entry numbers with no entry leave text unchanged.
void ReadSetting(std::uint32_t number, std::string& text);
// Entry numbers with no entry do nothing; a failed write throws platform::EProfileWriteError.
void WriteSetting(std::uint32_t number, const std::string& text);

} // namespace uCfg
