/*
 * Gives the board its end of a serial link. VirtualPort opens a pseudo-terminal master, then opens
 * its slave device itself and sets it raw. Both descriptors sit in OwnedFd members and are closed
 * when the port is destroyed. DeviceLink puts a symbolic link at a chosen path that leads to the
 * slave device. Failed system calls throw std::system_error carrying errno.
 */
#include "tools/board/VirtualPort.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace board {

namespace {

// Reads errno, so it must be called directly after the failing call, before anything else can
// change it.
[[noreturn]] void ThrowErrno(const std::string& what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

void MakeRaw(int fd)
{
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        ThrowErrno("cannot read the terminal settings");
    // Raw mode turns off echo, line editing and newline translation, so binary frame bytes reach
    // the master unchanged.
    cfmakeraw(&tio);
    if (tcsetattr(fd, TCSANOW, &tio) != 0)
        ThrowErrno("cannot set the terminal raw");
}

std::string LinkTarget(const std::string& path)
{
    char buffer[4096];
    // readlink adds no terminating NUL, so the string is built from the returned length. A path
    // that is missing or is not a link gives an empty string.
    const ssize_t length = readlink(path.c_str(), buffer, sizeof buffer);
    return length < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(length));
}

} // namespace

OwnedFd::~OwnedFd()
{
    Reset(-1);
}

void OwnedFd::Reset(int fd)
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = fd;
}

// O_NOCTTY keeps the pseudo-terminal from becoming the board's controlling terminal. grantpt and
// unlockpt must succeed before the slave device can be opened.
VirtualPort::VirtualPort() : master_(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC))
{
    if (master_.Get() < 0 || grantpt(master_.Get()) != 0 || unlockpt(master_.Get()) != 0)
        ThrowErrno("cannot create a pseudo-terminal");
    const char* name = ptsname(master_.Get());
    if (!name)
        ThrowErrno("cannot name the pseudo-terminal");
    devicePath_ = name;
    slaveKeeper_.Reset(open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (slaveKeeper_.Get() < 0)
        ThrowErrno("cannot open " + devicePath_);
    MakeRaw(slaveKeeper_.Get());
}

DeviceLink::DeviceLink(std::string path, std::string target)
    : path_(std::move(path)), target_(std::move(target))
{
    struct stat info{};
    // lstat rather than stat, so that a link left from an earlier run is recognised even when its
    // target no longer exists.
    if (lstat(path_.c_str(), &info) == 0) {
        if (!S_ISLNK(info.st_mode))
            throw std::runtime_error("will not replace " + path_ + ": it is not a symbolic link");
        if (unlink(path_.c_str()) != 0)
            ThrowErrno("cannot remove the old link " + path_);
    }
    if (symlink(target_.c_str(), path_.c_str()) != 0)
        ThrowErrno("cannot create the link " + path_);
}

DeviceLink::~DeviceLink()
{
    // Another board started meanwhile may have taken the name over.
    if (LinkTarget(path_) == target_)
        unlink(path_.c_str());
}

} // namespace board
