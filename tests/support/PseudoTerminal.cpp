/*
 * Opens a pseudo-terminal pair and keeps a raw-mode slave descriptor open, so the test reads the
 * master side while the panel opens and writes the device path. Reads from the master are cut into
 * 8-byte command frames. Bytes after the last whole frame go to pending_, and ReadAll and
 * ReadFrames take pending_ back first, so a frame split across two reads is joined again in order.
 * FillOutputBuffer writes from the slave side until the line is full, so that device writes find
 * no room. RouteComPortTo and FrameText/FrameTexts connect the port to the panel's settings and
 * print frames for failure messages.
 */
#include "tests/support/PseudoTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "logic/uCfg.h"
#include "logic/uFnc.h"

PseudoTerminal::PseudoTerminal()
{
    // O_NOCTTY keeps the terminal from becoming the test's controlling terminal, and O_CLOEXEC
    // keeps the descriptor out of started child programs; the slave path can be opened only after
    // grantpt and unlockpt succeed.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
        throw std::runtime_error("cannot create a pseudo-terminal");
    devicePath_ = ptsname(master_);
    slaveKeeper_ = open(devicePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slaveKeeper_ < 0)
        throw std::runtime_error("cannot open " + devicePath_);
    termios tio{};
    tcgetattr(slaveKeeper_, &tio);
    // Raw mode turns off echo, line buffering and character translation, so each byte the panel
    // writes reaches the master unchanged; the attributes belong to the terminal, so they still
    // apply when the panel opens the path later.
    cfmakeraw(&tio);
    tcsetattr(slaveKeeper_, TCSANOW, &tio);
}

PseudoTerminal::~PseudoTerminal()
{
    if (slaveKeeper_ >= 0)
        close(slaveKeeper_);
    if (master_ >= 0)
        close(master_);
}

std::vector<std::uint8_t> PseudoTerminal::ReadAll(int timeoutMs)
{
    std::vector<std::uint8_t> bytes;
    // The swap puts leftover bytes from an earlier frame read in front and empties pending_, so
    // each byte is returned only once.
    bytes.swap(pending_);
    pollfd pfd{master_, POLLIN, 0};
    // Each poll waits up to timeoutMs again, so the loop ends only after a silence that long; a
    // steady stream keeps it reading.
    while (poll(&pfd, 1, timeoutMs) > 0 && (pfd.revents & POLLIN)) {
        std::uint8_t buffer[4096];
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

std::size_t PseudoTerminal::FillOutputBuffer()
{
    // Non-blocking makes a full line answer EAGAIN instead of hanging the test; the old flags are
    // restored before returning.
    const int flags = fcntl(slaveKeeper_, F_GETFL);
    fcntl(slaveKeeper_, F_SETFL, flags | O_NONBLOCK);
    const std::vector<std::uint8_t> filler(4096, 0);
    std::size_t total = 0;
    // The line takes bytes in blocks, so a small write can still fit where a
    // large one does not; and the kernel makes a little room again as it
    // passes bytes on towards the reading side. Full means: not even one byte
    // taken for a few tries in a row.
    std::size_t chunk = filler.size();
    int triesWithoutRoom = 0;
    // Trace: a refused 4096-byte write halves the chunk, 2048, 1024 and so on, down to 1 after
    // twelve refusals; only then does each refusal count as a try, with a 30 ms pause. Any
    // accepted byte resets the count, but the chunk never grows again. EINTR retries without
    // counting, and any other error stops with the total so far.
    while (triesWithoutRoom < 3) {
        const ssize_t n = write(slaveKeeper_, filler.data(), chunk);
        if (n > 0) {
            total += static_cast<std::size_t>(n);
            triesWithoutRoom = 0;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno != EAGAIN) {
            break;
        } else if (chunk > 1) {
            chunk /= 2;
        } else {
            ++triesWithoutRoom;
            poll(nullptr, 0, 30);
        }
    }
    fcntl(slaveKeeper_, F_SETFL, flags);
    return total;
}

std::vector<uAD9854::CommandFrame> PseudoTerminal::ReadFrames(std::size_t count, int timeoutMs)
{
    std::vector<std::uint8_t> bytes;
    bytes.swap(pending_);
    pollfd pfd{master_, POLLIN, 0};
    // The loop stops once count*8 bytes are held, but one read can bring more; with count 2 and 20
    // bytes held, bytes 0–15 become frames and 16–19 are kept.
    while (bytes.size() < count * 8 && poll(&pfd, 1, timeoutMs) > 0 && (pfd.revents & POLLIN)) {
        std::uint8_t buffer[4096];
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    std::vector<uAD9854::CommandFrame> frames;
    std::size_t i = 0;
    // Whole frames beyond count are not returned; they stay in pending_ with any partial tail.
    for (; i + 8 <= bytes.size() && frames.size() < count; i += 8) {
        uAD9854::CommandFrame frame{};
        std::copy(bytes.begin() + i, bytes.begin() + i + 8, frame.begin());
        frames.push_back(frame);
    }
    pending_.assign(bytes.begin() + i, bytes.end());
    return frames;
}

std::vector<uAD9854::CommandFrame> PseudoTerminal::ReadAvailableFrames(int timeoutMs)
{
    // ReadAll has already put any pending bytes in front; with 19 bytes the result is two frames,
    // and 3 bytes go back to pending_.
    std::vector<std::uint8_t> bytes = ReadAll(timeoutMs);
    std::vector<uAD9854::CommandFrame> frames;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uAD9854::CommandFrame frame{};
        std::copy(bytes.begin() + i, bytes.begin() + i + 8, frame.begin());
        frames.push_back(frame);
    }
    pending_.assign(bytes.begin() + i, bytes.end());
    return frames;
}

std::size_t PseudoTerminal::Drain(const std::atomic<bool>& stop)
{
    std::size_t total = 0;
    std::uint8_t buffer[4096];
    while (!stop) {
        pollfd pfd{master_, POLLIN, 0};
        // The 20 ms poll lets the loop check the stop flag regularly even when no bytes arrive;
        // pending_ is not used here.
        if (poll(&pfd, 1, 20) > 0 && (pfd.revents & POLLIN)) {
            const ssize_t n = read(master_, buffer, sizeof buffer);
            // A failed or empty read adds nothing to the count.
            total += n > 0 ? static_cast<std::size_t>(n) : 0;
        }
    }
    return total;
}

void RouteComPortTo(unsigned number, const std::string& devicePath)
{
    uCfg::MapComDevice(number, devicePath);
    uFnc::PortDriver.reset();
}

std::string FrameText(const uAD9854::CommandFrame& frame)
{
    std::string text;
    for (std::uint8_t b : frame) {
        char hex[4];
        // "%02X" writes two uppercase hex digits, so byte 218 becomes "DA"; hex has room for them
        // and the terminator.
        std::snprintf(hex, sizeof hex, "%02X", b);
        // The space goes only between bytes, so the text has no space at either end.
        if (!text.empty())
            text += ' ';
        text += hex;
    }
    return text;
}

std::vector<std::string> FrameTexts(const std::vector<uAD9854::CommandFrame>& frames)
{
    std::vector<std::string> texts;
    for (const auto& frame : frames)
        texts.push_back(FrameText(frame));
    return texts;
}
