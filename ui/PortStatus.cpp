/*
 * Builds the texts of the port status line and the Config tab's device line from the COM text, the
 * mapped device and the transport's counters. StatusText joins PortText, the frame counts and,
 * after a dropped frame, DropCause, which turns the port error into a cause and a remedy. For a
 * permission error it reads the device's owning group and mode with stat and getgrgid. Each
 * function returns a fresh string and keeps no state between calls.
 */
#include "ui/PortStatus.h"

#include <grp.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "logic/uCfg.h"
#include "platform/CommPortDriver.h"

namespace portstatus {

namespace {

const std::string Separator = " · ";

// Declared ahead because FramesText uses it before its definition.
std::string OutputTimeoutText();

std::string FramesText(const uFnc::TTransportStatus& status)
{
    std::string text;
    // For example, 1 sent and 2 dropped gives "1 frame sent, 2 dropped"; 0 sent gives "no frame
    // sent yet", followed by the drop count if there is one.
    if (status.FramesSent == 0)
        text = "no frame sent yet";
    else
        text = std::to_string(status.FramesSent) + (status.FramesSent == 1 ? " frame sent" : " frames sent");
    if (status.FramesDropped > 0)
        text += ", " + std::to_string(status.FramesDropped) + " dropped";
    // The stall part is added only when stalls happened: one gives "a write stall", three give "3
    // write stalls".
    if (status.WriteStalls > 0)
        text += Separator + "frames lost in " +
                (status.WriteStalls == 1 ? std::string("a write stall")
                                         : std::to_string(status.WriteStalls) + " write stalls") +
                ": the line took no data for " + OutputTimeoutText() +
                ", so the frames after it were dropped until it took data again";
    return text;
}

// How long a write waits for room before its frame is dropped: the driver's
// default, which the transport keeps.
std::string OutputTimeoutText()
{
    // A driver is constructed here only to read its timeout; 2000 ms reads "2 s", 1500 ms reads
    // "1500 ms".
    const std::uint32_t ms = TCommPortDriver().OutputTimeout;
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// Whether only root may write the device: owned by the group root, or without
// a group write bit, so no group membership helps.
bool AdmitsOnlyRoot(const std::string& device)
{
    struct stat info {};
    // A device that stat cannot read is not called root-only, so the group remedy is given
    // instead.
    if (::stat(device.c_str(), &info) != 0)
        return false;
    // Group id 0 is root; a device without the group write bit refuses every group member alike.
    return info.st_gid == 0 || (info.st_mode & S_IWGRP) == 0;
}

std::string PermissionRemedy(const std::string& device)
{
    if (AdmitsOnlyRoot(device))
        return device + " admits only root; a udev rule can give it a group of yours (see Permissions in README.md)";
    const std::string group = OwningGroup(device);
    // Empty when stat or the group lookup fails, so the remedy then names no group.
    if (group.empty())
        return "your user may not open " + device + "; add it to the group that owns the device, then log in again";
    return "add your user to the group '" + group + "' that owns " + device + " (sudo adduser $USER " + group +
           "), then log in again";
}

// Why the last frame was dropped and what the user can do about it.
std::string DropCause(const uFnc::TTransportStatus& status, const std::string& device)
{
    switch (status.LastError) {
    case TPortError::NoDevice:
        return "no such device — check the cable, or choose the device on the Config tab";
    case TPortError::PermissionDenied:
        return "permission denied — " + PermissionRemedy(device);
    case TPortError::Busy:
        return "port busy — another program holds " + device + "; close it";
    case TPortError::WriteTimeout:
        return "write timed out — the device took no data for " + OutputTimeoutText() +
               "; check the adapter and its flow control";
    case TPortError::NoPort:
        return "no port set up";
    // Other errors fall back on the errno the transport kept.
    default:
        // A path that opens but takes no terminal settings: /dev/null, a file, a folder.
        if (status.LastErrno == ENOTTY || status.LastErrno == EISDIR)
            return "not a serial device — " + device + " is no serial port; choose one on the Config tab";
        // With no errno kept, the cause cannot be told.
        return status.LastErrno != 0 ? std::strerror(status.LastErrno) : "unknown error";
    }
}

} // namespace

std::string PortText(const std::string& comText, const std::string& device)
{
    const std::optional<unsigned> number = uCfg::ComNumberOfText(comText);
    if (!number)
        return "COM '" + comText + "' is not a valid number";
    const std::string port = "COM" + std::to_string(*number);
    return device.empty() ? port : port + " = " + device;
}

std::string StatusText(const std::string& comText, const std::string& device,
                       const uFnc::TTransportStatus& status)
{
    std::string text = PortText(comText, device) + Separator + FramesText(status);
    if (status.LastError != TPortError::None) {
        // The device the frame really tried: the mapping may have changed since.
        const std::string& tried = status.Device.empty() ? device : status.Device;
        text += Separator + "last frame dropped: " + DropCause(status, tried);
    }
    return text;
}

std::string ComTextError(const std::string& comText)
{
    return "COM PORT on the Config tab: '" + comText +
           "' is not a valid integer value; enter the number of the port, for example 5";
}

std::string RunRefusedText(std::int32_t freqStart, bool sweepMode, std::int32_t freqStop)
{
    const auto hz = [](std::int32_t value) { return std::to_string(value) + " Hz"; };
    // The start is checked before the sweep mode, so a start of 0 refuses RUN even without a
    // sweep.
    if (freqStart == 0)
        return "RUN refused, nothing is output: the start frequency is 0 Hz; enter a start frequency";
    if (!sweepMode)
        return {};
    if (freqStop == 0)
        return "RUN refused, nothing is output: the sweep stop frequency is 0 Hz; enter a stop frequency "
               "of at least the start (" + hz(freqStart) + ") or turn Sweep mode off";
    // A stop equal to the start passes; for example, start 1000 and stop 500 give "(500 Hz) is
    // below the start (1000 Hz)".
    if (freqStop < freqStart)
        return "RUN refused, nothing is output: the sweep stop frequency (" + hz(freqStop) +
               ") is below the start (" + hz(freqStart) + "); raise the stop, lower the start or turn Sweep mode off";
    return {};
}

std::string RunArmedText()
{
    return "RUN armed on the DDS Control tab, no output loop runs: choose STOP, then RUN on the Generator tab";
}

std::string ComDeviceText(const std::string& comText, const std::string& device,
                          std::optional<unsigned> numberInUse)
{
    std::string text = PortText(comText, device);
    const std::optional<unsigned> number = uCfg::ComNumberOfText(comText);
    // Added only when both numbers are known and differ: typed 5 while 3 is open gives "COM5 = …,
    // used from the next start (frames go to COM3 until then)".
    if (number && numberInUse && *numberInUse != *number)
        text += ", used from the next start (frames go to COM" + std::to_string(*numberInUse) + " until then)";
    return text;
}

std::string OwningGroup(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {};
    const group* entry = ::getgrgid(info.st_gid);
    // getgrgid returns null for a group id with no entry, which also yields the empty name.
    return entry != nullptr && entry->gr_name != nullptr ? std::string(entry->gr_name) : std::string();
}

} // namespace portstatus
