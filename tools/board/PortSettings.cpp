#include "tools/board/PortSettings.h"

#include <cstdint>

#include "platform/ProfileFile.h"
#include "platform/StrToInt.h"

namespace board {

namespace {
constexpr unsigned kDefaultPort = 5;
}

unsigned ConfiguredComPort(const std::string& settingsFile)
{
    const std::string text =
        platform::ReadProfileString(settingsFile, "COMPORT", "COM", std::to_string(kDefaultPort));
    std::int32_t number = 0;
    if (!platform::TryStrToInt(text, number))
        return kDefaultPort;
    // The panel hands the port driver the low 8 bits; index 0 is port 256.
    const unsigned lowByte = static_cast<std::uint8_t>(number);
    return lowByte == 0 ? 256 : lowByte;
}

std::string RouteConfiguredPort(const std::string& settingsFile, const std::string& devicePath)
{
    const std::string key = "COM" + std::to_string(ConfiguredComPort(settingsFile));
    platform::WriteProfileString(settingsFile, "COMPORT", key, devicePath);
    return key;
}

} // namespace board
