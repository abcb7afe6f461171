#pragma once
// The remote-control entries of the settings file, section [REMOTE]:
// PORT (default 5025), ADDRESS (default 127.0.0.1) and ENABLED (default 1).
#include <cstdint>
#include <string>

namespace uRemoteCfg {

struct TRemoteSettings {
    bool Enabled = true;
    std::string Address = "127.0.0.1";
    std::uint16_t Port = 5025;
};

// Entries that are missing or do not convert give their defaults.
TRemoteSettings ReadRemoteSettings();
// The same from another instance's settings file.
TRemoteSettings ReadRemoteSettingsFrom(const std::string& file);
// Throws platform::EProfileWriteError when the file cannot be written.
void WriteRemoteSettings(const TRemoteSettings& settings);

// True for an address that only this machine reaches (127.x.x.x, ::1).
bool IsLoopback(const std::string& address);

} // namespace uRemoteCfg
