// The settings module's COM port part: the number rule and the [COMPORT]
// COM<n> mapping of a port to a device path, read and written here only.
#include <sys/stat.h>

#include <map>
#include <utility>

#include "logic/uCfg.h"
#include "platform/ProfileFile.h"
#include "platform/StrToInt.h"

namespace uCfg {

namespace {

const std::string ComPortSection = "COMPORT";

std::string MappingKey(unsigned number)
{
    return "COM" + std::to_string(ComNumberOf(static_cast<std::int32_t>(number)));
}

// What identifies one version of a file: a profile write replaces the file,
// so it gets a new inode; an edit in place changes the time or the size.
struct TFileVersion {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = -1;
    std::int64_t ModifiedNs = -1;

    bool operator==(const TFileVersion&) const = default;
};

TFileVersion VersionOf(const std::string& file)
{
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        return {};
    return {info.st_dev, info.st_ino, info.st_size,
            std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec};
}

struct TCachedDevice {
    TFileVersion Version;
    std::string Device;
};

// By file and port number. A sweep asks for every frame; a large settings
// file read each time would slow it to a few frames per second.
std::map<std::pair<std::string, unsigned>, TCachedDevice>& DeviceCache()
{
    static std::map<std::pair<std::string, unsigned>, TCachedDevice> cache;
    return cache;
}

std::string MappedDevice(unsigned number, const std::string& file)
{
    const TFileVersion version = VersionOf(file);
    TCachedDevice& cached = DeviceCache()[{file, number}];
    if (cached.Version != version || version.Size < 0) {
        cached.Device = platform::ReadProfileString(file, ComPortSection, MappingKey(number), "");
        cached.Version = version;
    }
    return cached.Device;
}

} // namespace

unsigned ComNumberOf(std::int32_t number)
{
    const unsigned low = static_cast<std::uint8_t>(number & 0xFF);
    return low == 0 ? ComPortCount : low;
}

std::optional<unsigned> ComNumberOfText(const std::string& text)
{
    std::int32_t value = 0;
    if (!platform::TryStrToInt(text, value))
        return std::nullopt;
    return ComNumberOf(value);
}

unsigned ConfiguredComNumber(const std::string& file)
{
    std::string text;
    ReadSettingFrom(file, ComPortEntry, text);
    if (const std::optional<unsigned> number = ComNumberOfText(text))
        return *number;
    return ComNumberOfText(SettingDefault(ComPortEntry)).value_or(ComPortCount);
}

std::string WindowsComName(unsigned number)
{
    number = ComNumberOf(static_cast<std::int32_t>(number));
    const std::string name = "COM" + std::to_string(number);
    return number < 10 ? name : "\\\\.\\" + name;
}

std::uint8_t ComIndexOf(unsigned number)
{
    return static_cast<std::uint8_t>(number - 1);
}

unsigned ComNumberOfIndex(std::uint8_t index)
{
    return index + 1u;
}

std::string ComDevice(unsigned number)
{
    return ComDevice(number, SettingsFilePath());
}

std::string ComDevice(unsigned number, const std::string& file)
{
    number = ComNumberOf(static_cast<std::int32_t>(number));
    if (!file.empty()) {
        std::string mapped = MappedDevice(number, file);
        if (!mapped.empty())
            return mapped;
    }
    return "/dev/ttyS" + std::to_string(number - 1);
}

std::string MapComDevice(unsigned number, const std::string& device)
{
    return MapComDevice(number, device, SettingsFilePath());
}

std::string MapComDevice(unsigned number, const std::string& device, const std::string& file)
{
    const std::string key = MappingKey(number);
    platform::WriteProfileString(file, ComPortSection, key, device);
    return key;
}

} // namespace uCfg
