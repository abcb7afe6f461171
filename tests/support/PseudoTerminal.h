#pragma once
// A pseudo-terminal standing in for the generator board: the panel writes to
// the device path, the test reads from the master side what really left the port.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "logic/uAD9854.h"

class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& DevicePath() const { return devicePath_; }

    // Everything that arrived within timeoutMs of silence (waits at most that
    // long for the first byte).
    std::vector<std::uint8_t> ReadAll(int timeoutMs = 150);
    // Reads until count frames arrived or timeoutMs passed without a byte.
    std::vector<uAD9854::CommandFrame> ReadFrames(std::size_t count, int timeoutMs = 1000);
    // Complete frames of everything that arrived so far (short wait).
    std::vector<uAD9854::CommandFrame> ReadAvailableFrames(int timeoutMs = 150);

    // Reads and discards everything that arrives until stop is set, for a
    // reader thread of a benchmark; returns the byte count.
    std::size_t Drain(const std::atomic<bool>& stop);


    // Writes from the device side until the line takes no more, as if the
    // board stopped reading: a write to the device then finds no room. Read
    // everything (ReadAll) to make room again. Returns the bytes written.
    std::size_t FillOutputBuffer();

private:
    int master_ = -1;
    int slaveKeeper_ = -1;  // keeps the line up while the panel opens and closes it
    std::string devicePath_;
    std::vector<std::uint8_t> pending_;
};

// Maps COM<number> to the pseudo-terminal in the settings file of the current
// XDG_CONFIG_HOME and drops any port object, so the next frame asks afresh.
void RouteComPortTo(unsigned number, const std::string& devicePath);

// Formats frames as "02 00 DA 74 0D A7 41 B7" lines for readable failures.
std::string FrameText(const uAD9854::CommandFrame& frame);
std::vector<std::string> FrameTexts(const std::vector<uAD9854::CommandFrame>& frames);
