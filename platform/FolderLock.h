#pragma once
// One panel per settings folder. Two panels on the same settings would each
// store their own values when they close, the last one silently overwriting
// the other's. The hold is a write lock (fcntl) on the file LOCK in the
// folder: the kernel drops it when the process ends, however it ends, so a
// killed panel never leaves a stale hold behind. The holder's process id is
// written into the file for a person who looks.
#include <sys/types.h>

#include <string>

namespace platform {

// The file in a settings folder that carries the hold.
extern const char* const FolderLockFileName;

class TFolderLock {
public:
    TFolderLock() = default;
    ~TFolderLock();
    TFolderLock(const TFolderLock&) = delete;
    TFolderLock& operator=(const TFolderLock&) = delete;

    // Takes the hold of the folder for this process, creating the folder when
    // it is missing. Returns 0 when this process holds it now, else the process
    // id of the process that holds it (-1 when the system does not tell);
    // then nothing was changed. Throws
    // std::system_error when the lock file cannot be opened or locked.
    pid_t Take(const std::string& folder);

private:
    int fd_ = -1;
};

// The process id of the process that holds the folder, 0 when none does, -1
// when one does that the system does not name.
// Opens and closes the lock file, which would end a hold of this very process
// (fcntl locks belong to the process): ask about folders other processes hold.
pid_t FolderHolder(const std::string& folder);

} // namespace platform
