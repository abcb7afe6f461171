#pragma once
// The texts that tell the user where the frames go and what became of them:
// the port status line at the bottom of the window and the device line beside
// the COM number on the Config tab. Pure formatting; the window gathers the
// inputs.
#include <cstdint>
#include <optional>
#include <string>

#include "logic/uFnc.h"

namespace portstatus {

// "COM5 = /dev/ttyUSB0", or "COM 'abc' is not a valid number".
std::string PortText(const std::string& comText, const std::string& device);

// The status line: the port, the frames sent (and dropped), and while the last
// frame was dropped, why and what to do about it, e.g.
// "COM5 = /dev/ttyUSB0 · 12 frames sent, 1 dropped · last frame dropped: port
// busy — another program holds /dev/ttyUSB0; close it".
std::string StatusText(const std::string& comText, const std::string& device,
                       const uFnc::TTransportStatus& status);

// The error of a COM PORT text that is no number: it names the field, its tab
// and what to enter.
std::string ComTextError(const std::string& comText);

// Why RUN outputs nothing and what to change, for the front of the status
// line; empty when RUN can go.
std::string RunRefusedText(std::int32_t freqStart, bool sweepMode, std::int32_t freqStop);
// RUN chosen off the Generator tab: armed, but no output loop runs.
std::string RunArmedText();

// The line beside the COM number: the device it stands for, and when a port
// is already in use under another number (it stays until restart), that the
// typed one is used from the next start.
std::string ComDeviceText(const std::string& comText, const std::string& device,
                          std::optional<unsigned> numberInUse);

// Name of the group that owns a file, or empty when it cannot be told.
std::string OwningGroup(const std::string& path);

} // namespace portstatus
