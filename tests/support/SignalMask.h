#pragma once
// Whether a started program has installed its handler for a signal yet, read
// from the SigCgt mask of /proc/<pid>/status: a signal sent earlier would
// simply kill it.
#include <sys/types.h>

#include <fstream>
#include <string>

inline bool CatchesSignal(pid_t pid, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}
