#include "ui/PortStatus.h"

#include <grp.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>

#include "logic/uCfg.h"
#include "platform/CommPortDriver.h"

namespace portstatus {

namespace {

const std::string Separator = " · ";

std::string FramesText(const uFnc::TTransportStatus& status)
{
    std::string text;
    if (status.FramesSent == 0)
        text = "no frame sent yet";
    else
        text = std::to_string(status.FramesSent) + (status.FramesSent == 1 ? " frame sent" : " frames sent");
    if (status.FramesDropped > 0)
        text += ", " + std::to_string(status.FramesDropped) + " dropped";
    return text;
}

// How long a write waits for room before its frame is dropped: the driver's
// default, which the transport keeps.
std::string OutputTimeoutText()
{
    const std::uint32_t ms = TCommPortDriver().OutputTimeout;
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

std::string PermissionRemedy(const std::string& device)
{
    const std::string group = OwningGroup(device);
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
    default:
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

std::string ComDeviceText(const std::string& comText, const std::string& device,
                          std::optional<unsigned> numberInUse)
{
    std::string text = PortText(comText, device);
    const std::optional<unsigned> number = uCfg::ComNumberOfText(comText);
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
    return entry != nullptr && entry->gr_name != nullptr ? std::string(entry->gr_name) : std::string();
}

} // namespace portstatus
