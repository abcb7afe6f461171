/*
 * Reads the port number the panel's settings file selects and writes that port's mapping to the
 * given device path into the same file.
 */
#include "tools/board/PortSettings.h"

#include "logic/uCfg.h"

namespace board {

unsigned ConfiguredComPort(const std::string& settingsFile)
{
    return uCfg::ConfiguredComNumber(settingsFile);
}

std::string RouteConfiguredPort(const std::string& settingsFile, const std::string& devicePath)
{
    return uCfg::MapComDevice(ConfiguredComPort(settingsFile), devicePath, settingsFile);
}

} // namespace board
