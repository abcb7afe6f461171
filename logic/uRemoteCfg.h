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
    // Why the entries cannot be used, empty when they can. Instruments have no
    // login, so an entry that does not say clearly what it means keeps the
    // port closed: Enabled is then false.
    std::string Problem;
};

// Missing entries give their defaults. ENABLED takes 1/0, yes/no, true/false
// and on/off in any case; PORT a decimal 1 ... 65535. Anything else, or a
// settings file that cannot be read, sets Problem.
TRemoteSettings ReadRemoteSettings();
// The same from another instance's settings file.
TRemoteSettings ReadRemoteSettingsFrom(const std::string& file);
// Throws platform::EProfileWriteError when the file cannot be written.
void WriteRemoteSettings(const TRemoteSettings& settings);

// True for an address that only this machine reaches (127.x.x.x, ::1).
bool IsLoopback(const std::string& address);

} // namespace uRemoteCfg
