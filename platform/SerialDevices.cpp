/*
 * Lists udev's stable serial-device links, each with the kernel device it resolves to, and
 * resolves a single path the same way. Both use the error_code overloads of canonical(), so
 * nothing here throws.
 */
#include "platform/SerialDevices.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace platform {

std::string SerialByIdFolder = "/dev/serial/by-id";

std::string KernelDeviceName(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    return error ? path : target.string();
}

std::vector<TSerialDevice> StableSerialDevices()
{
    std::vector<TSerialDevice> devices;
    std::error_code error;
    // With the error overload, a missing folder yields an end iterator, so the loop never runs and
    // the list is empty.
    for (const auto& entry : std::filesystem::directory_iterator(SerialByIdFolder, error)) {
        std::error_code targetError;
        const std::filesystem::path target = std::filesystem::canonical(entry.path(), targetError);
        if (!targetError)
            devices.push_back({entry.path().string(), target.string()});
    }
    std::sort(devices.begin(), devices.end(),
              [](const TSerialDevice& a, const TSerialDevice& b) { return a.StableName < b.StableName; });
    return devices;
}

} // namespace platform
