#pragma once
// The board's end of the serial link: a pseudo-terminal, and optionally a
// symbolic link with a stable name that leads to it.
#include <string>

namespace board {

// Closes the descriptor it holds.
class OwnedFd {
public:
    explicit OwnedFd(int fd = -1) : fd_(fd) {}
    ~OwnedFd();
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    int Get() const { return fd_; }
    // Takes fd over, closing the one held before.
    void Reset(int fd);

private:
    int fd_;
};

class VirtualPort {
public:
    // Throws std::system_error when no pseudo-terminal can be had.
    VirtualPort();
    // The side the board reads the sender's bytes from.
    int MasterFd() const { return master_.Get(); }
    // The device the sender opens.
    const std::string& DevicePath() const { return devicePath_; }

private:
    OwnedFd master_;
    // Held open for the board's whole life: while some process has the device
    // open, a sender that opens and closes it for every frame never leaves the
    // master in the hung-up state (reads failing with EIO).
    OwnedFd slaveKeeper_;
    std::string devicePath_;
};

// A symbolic link at path leading to target, made at construction and removed
// at destruction unless it has been replaced meanwhile.
class DeviceLink {
public:
    // Replaces a symbolic link already at path (left behind by an earlier run);
    // refuses, with std::runtime_error, to replace anything else.
    DeviceLink(std::string path, std::string target);
    ~DeviceLink();
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

private:
    std::string path_;
    std::string target_;
};

} // namespace board
