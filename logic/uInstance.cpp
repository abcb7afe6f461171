#include "logic/uInstance.h"

#include <fcntl.h>
#include <netdb.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "logic/uRemoteCfg.h"
#include "platform/FolderLock.h"
#include "platform/ProfileFile.h"

namespace uInstance {

namespace {

namespace fs = std::filesystem;

std::string selected;

// Value of an environment variable, empty when it is unset.
std::string EnvironmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string HomeFolder()
{
    std::string home = EnvironmentValue("HOME");
    if (!home.empty())
        return home;
    // A service or a stripped-down session may run without HOME.
    if (const passwd* user = getpwuid(getuid()); user && user->pw_dir)
        return user->pw_dir;
    return {};
}

// The XDG rules ignore a relative XDG_CONFIG_HOME.
std::string ConfigFolder()
{
    std::string xdg = EnvironmentValue("XDG_CONFIG_HOME");
    if (!xdg.empty() && xdg.front() == '/')
        return xdg;
    return HomeFolder() + "/.config";
}

bool IsNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// An instance has a folder with settings or a hold in it.
bool HasInstance(const fs::path& folder)
{
    std::error_code ignored;
    return fs::exists(folder / "AD9854.INI", ignored) || fs::exists(folder / platform::FolderLockFileName, ignored);
}

// True when nothing on this machine listens on the port at the address; a
// bind that succeeds is the test (SO_REUSEADDR, as the remote server binds,
// so connections in TIME_WAIT do not count).
bool PortIsFree(const std::string& address, std::uint16_t port)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    if (getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return true; // the server will report the address itself
    bool free = true;
    for (addrinfo* at = found; at != nullptr && free; at = at->ai_next) {
        const int fd = socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC, at->ai_protocol);
        if (fd < 0)
            continue;
        const int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        free = bind(fd, at->ai_addr, at->ai_addrlen) == 0;
        close(fd);
    }
    freeaddrinfo(found);
    return free;
}

// Instances starting at the same moment choose their ports one after the
// other, each seeing the ports the earlier ones stored.
class TPortChoiceLock {
public:
    TPortChoiceLock()
    {
        std::error_code ignored;
        fs::create_directories(BaseFolder(), ignored);
        fd_ = open((BaseFolder() + "/PORTS.LOCK").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        // Without the lock file the choice is still made, only not in turn.
        while (fd_ >= 0 && fcntl(fd_, F_SETLKW, &lock) != 0 && errno == EINTR) {
        }
    }
    ~TPortChoiceLock()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    TPortChoiceLock(const TPortChoiceLock&) = delete;
    TPortChoiceLock& operator=(const TPortChoiceLock&) = delete;

private:
    int fd_ = -1;
};

} // namespace

std::string NameProblem(const std::string& name)
{
    if (name.empty())
        return "an instance name cannot be empty";
    if (name.size() > MaxNameLength)
        return "an instance name has at most " + std::to_string(MaxNameLength) + " characters";
    if (!std::all_of(name.begin(), name.end(), IsNameCharacter))
        return "an instance name has letters, digits, '-' and '_' only";
    return {};
}

void Select(const std::string& name)
{
    selected = name;
}

const std::string& Name()
{
    return selected;
}

std::string BaseFolder()
{
    return ConfigFolder() + "/ad9854";
}

std::string SettingsFolderOf(const std::string& name)
{
    return name.empty() ? BaseFolder() : BaseFolder() + "/" + name;
}

std::string SettingsFolder()
{
    return SettingsFolderOf(selected);
}

std::string SettingsFileOf(const std::string& name)
{
    return SettingsFolderOf(name) + "/AD9854.INI";
}

std::vector<std::string> Names()
{
    std::vector<std::string> names;
    const fs::path base = BaseFolder();
    if (HasInstance(base))
        names.push_back("");
    std::set<std::string> named;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(base, error)) {
        const std::string name = entry.path().filename().string();
        if (NameProblem(name).empty() && entry.is_directory(error) && HasInstance(entry.path()))
            named.insert(name);
    }
    names.insert(names.end(), named.begin(), named.end());
    return names;
}

std::string SerialField()
{
    return selected.empty() ? "0" : selected;
}

std::string WindowTitle(const std::string& designed)
{
    return selected.empty() ? designed : designed + "- " + selected;
}

std::optional<std::uint16_t> AssignRemotePort()
{
    const std::string file = SettingsFileOf(selected);
    if (selected.empty() || !platform::ReadProfileString(file, "REMOTE", "PORT", "").empty())
        return std::nullopt;
    TPortChoiceLock inTurn;
    std::set<std::uint16_t> taken;
    for (const std::string& other : Names())
        if (other != selected)
            taken.insert(uRemoteCfg::ReadRemoteSettingsFrom(SettingsFileOf(other)).Port);
    const std::string address = uRemoteCfg::ReadRemoteSettingsFrom(file).Address;
    for (std::uint32_t number = FirstNamedPort; number <= 65535; ++number) {
        const auto port = static_cast<std::uint16_t>(number);
        if (taken.count(port) == 0 && PortIsFree(address, port)) {
            platform::WriteProfileString(file, "REMOTE", "PORT", std::to_string(port));
            return port;
        }
    }
    return std::nullopt;
}

} // namespace uInstance
