#pragma once
// Stable names of serial devices. The kernel numbers USB adapters in the order
// they appear (/dev/ttyUSB0, /dev/ttyUSB1, ...), so a replug can swap them;
// udev also links each one under a name made of its vendor, model and serial
// number, which stays.
#include <string>
#include <vector>

namespace platform {

// The folder of those links; tests point it at a folder of their own.
extern std::string SerialByIdFolder;  // "/dev/serial/by-id"

struct TSerialDevice {
    std::string StableName;  // the link, e.g. /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1ABC-if00-port0
    std::string KernelName;  // the device it points at, e.g. /dev/ttyUSB0
};

// The links of SerialByIdFolder sorted by name; links that lead nowhere are
// left out. Empty when the folder does not exist (no USB serial device).
std::vector<TSerialDevice> StableSerialDevices();

// The device a path leads to after following links; the path itself when it
// leads nowhere.
std::string KernelDeviceName(const std::string& path);

} // namespace platform
