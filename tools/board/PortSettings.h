#pragma once
// Points the panel's configured COM port at the virtual board by writing the
// port's device mapping into the panel's settings file.
#include <string>

namespace board {

// The port number the panel will open with this settings file: the [COMPORT]
// COM text taken as the panel takes it (its low 8 bits, 0 meaning 256), or 5
// when there is no entry or it is not a number.
unsigned ConfiguredComPort(const std::string& settingsFile);

// Writes [COMPORT] COM<n>=<devicePath> for that port (creating the file) and
// returns the key written, e.g. "COM5".
std::string RouteConfiguredPort(const std::string& settingsFile, const std::string& devicePath);

} // namespace board
