#include "logic/uRemoteCfg.h"

#include "logic/uCfg.h"
#include "platform/ProfileFile.h"
#include "platform/StrToInt.h"

namespace uRemoteCfg {

namespace {

constexpr const char* Section = "REMOTE";

} // namespace

TRemoteSettings ReadRemoteSettings()
{
    return ReadRemoteSettingsFrom(uCfg::SettingsFilePath());
}

TRemoteSettings ReadRemoteSettingsFrom(const std::string& file)
{
    const auto read = [&file](const char* key, const std::string& defaultValue) {
        return platform::ReadProfileString(file, Section, key, defaultValue);
    };
    TRemoteSettings settings;
    std::int32_t number = 0;
    if (platform::TryStrToInt(read("ENABLED", "1"), number))
        settings.Enabled = number != 0;
    if (platform::TryStrToInt(read("PORT", "5025"), number) && number >= 1 && number <= 65535)
        settings.Port = static_cast<std::uint16_t>(number);
    const std::string address = read("ADDRESS", settings.Address);
    if (!address.empty())
        settings.Address = address;
    return settings;
}

void WriteRemoteSettings(const TRemoteSettings& settings)
{
    const std::string file = uCfg::SettingsFilePath();
    platform::WriteProfileString(file, Section, "ENABLED", settings.Enabled ? "1" : "0");
    platform::WriteProfileString(file, Section, "ADDRESS", settings.Address);
    platform::WriteProfileString(file, Section, "PORT", std::to_string(settings.Port));
}

bool IsLoopback(const std::string& address)
{
    return address.rfind("127.", 0) == 0 || address == "::1" || address == "localhost";
}

} // namespace uRemoteCfg
