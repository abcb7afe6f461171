#include "platform/FolderLock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace platform {

const char* const FolderLockFileName = "LOCK";

namespace {

std::string LockFile(const std::string& folder)
{
    return folder + "/" + FolderLockFileName;
}

struct flock WholeFile(short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock; // start 0, length 0: the whole file, however long
}

// The pid the holder wrote, for a holder in another pid namespace (a
// container), for which the kernel reports 0.
pid_t WrittenPid(int fd)
{
    char text[32] = {};
    const ssize_t count = pread(fd, text, sizeof text - 1, 0);
    return count > 0 ? static_cast<pid_t>(std::atol(text)) : 0;
}

// The holder of the lock on fd, 0 when it is free.
pid_t Holder(int fd)
{
    struct flock lock = WholeFile(F_WRLCK);
    if (fcntl(fd, F_GETLK, &lock) != 0 || lock.l_type == F_UNLCK)
        return 0;
    if (lock.l_pid > 0)
        return lock.l_pid;
    const pid_t written = WrittenPid(fd);
    return written > 0 ? written : -1;
}

[[noreturn]] void Fail(const std::string& what, const std::string& file)
{
    throw std::system_error(errno, std::generic_category(), what + " " + file);
}

} // namespace

TFolderLock::~TFolderLock()
{
    if (fd_ >= 0)
        close(fd_);
}

pid_t TFolderLock::Take(const std::string& folder)
{
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::string file = LockFile(folder);
    // Opening an existing file changes nothing in it; only the holder writes.
    const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        Fail("cannot open", file);
    // The holder may end between the refused lock and the question who holds
    // it; then the lock is tried again.
    for (;;) {
        struct flock lock = WholeFile(F_WRLCK);
        if (fcntl(fd, F_SETLK, &lock) == 0)
            break;
        if (errno != EACCES && errno != EAGAIN) {
            const int error = errno;
            close(fd);
            errno = error;
            Fail("cannot lock", file);
        }
        if (const pid_t holder = Holder(fd); holder != 0) {
            close(fd);
            return holder;
        }
    }
    if (fd_ >= 0)
        close(fd_);
    fd_ = fd;
    const std::string pid = std::to_string(getpid()) + "\n";
    // The hold stands even when the note for people cannot be written.
    const bool noted =
        ftruncate(fd_, 0) == 0 && pwrite(fd_, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size());
    static_cast<void>(noted);
    return 0;
}

pid_t FolderHolder(const std::string& folder)
{
    const int fd = open(LockFile(folder).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return 0;
    const pid_t holder = Holder(fd);
    close(fd);
    return holder;
}

} // namespace platform
