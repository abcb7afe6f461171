#include "platform/CommPortDriver.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <thread>

namespace {

// Line speeds without a POSIX constant (14400, 56000) cannot be set.
constexpr std::array<speed_t, 13> BaudRates{B110,  B300,  B600,   B1200, B2400, B4800,  B9600,
                                             B0,    B19200, B38400, B0,    B57600, B115200};
constexpr std::array<tcflag_t, 4> CharacterSizes{CS5, CS6, CS7, CS8};

TPortError ErrorOfErrno(int err)
{
    switch (err) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case EIO:  // an adapter unplugged while open
        return TPortError::NoDevice;
    case EACCES:
    case EPERM:
        return TPortError::PermissionDenied;
    case EBUSY:
    case EWOULDBLOCK:
        return TPortError::Busy;
    default:
        return TPortError::Other;
    }
}

tcflag_t ParityFlags(TComPortParity parity)
{
    switch (parity) {
    case ptODD:
        return PARENB | PARODD;
    case ptEVEN:
        return PARENB;
    case ptMARK:
        return PARENB | PARODD | CMSPAR;
    case ptSPACE:
        return PARENB | CMSPAR;
    default:
        return 0;
    }
}

// Raises or lowers one modem line. A device without modem lines (a
// pseudo-terminal, some USB adapters) refuses; that does not matter.
void SetModemLine(int fd, int line, bool raised)
{
    ioctl(fd, raised ? TIOCMBIS : TIOCMBIC, &line);
}

// Raw bytes with the configured speed and framing: no echo, no line editing,
// no output processing. The kernel's own buffers stand in for the in and out
// buffer sizes. Returns 0 or the errno of the failure.
int ApplyLineSettings(int fd, const TCommPortDriver& port)
{
    const speed_t speed = BaudRates[port.ComPortSpeed];
    if (speed == B0)
        return EINVAL;
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return errno;
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    tio.c_cflag |= CLOCAL | CREAD | CharacterSizes[port.ComPortDataBits] | ParityFlags(port.ComPortParity);
    // POSIX has no 1.5 stop bits; like the Windows driver, 5 data bits with
    // "2" stop bits give 1.5 on the wire.
    if (port.ComPortStopBits != sb1BITS)
        tio.c_cflag |= CSTOPB;
    if (port.ComPortHwHandshaking == hhRTSCTS)
        tio.c_cflag |= CRTSCTS;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (port.ComPortSwHandshaking == shXONXOFF)
        tio.c_iflag |= IXON | IXOFF;
    tio.c_oflag &= ~OPOST;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0 || ::tcsetattr(fd, TCSANOW, &tio) != 0)
        return errno;
    return 0;
}

using Clock = std::chrono::steady_clock;

// Waits until the output buffer takes bytes again, at most until the deadline.
// Returns 0 when there is room, ETIMEDOUT, or the errno of a failure.
int AwaitRoom(int fd, Clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd pfd{fd, POLLOUT, 0};
        const int ready = ::poll(&pfd, 1, static_cast<int>(std::max<decltype(left)>(left, 0)));
        if (ready > 0)
            return (pfd.revents & POLLOUT) ? 0 : EIO;
        if (ready < 0 && errno != EINTR)
            return errno;
        if (left <= 0)
            return ETIMEDOUT;
    }
}

// Writes every byte, waiting for room whenever the output buffer is full.
// Returns 0, ETIMEDOUT when no byte was taken for timeoutMs, or the errno of
// a failure.
int WriteAll(int fd, const std::uint8_t* bytes, std::size_t size, std::uint32_t timeoutMs)
{
    const auto stallLimit = std::chrono::milliseconds(timeoutMs);
    auto deadline = Clock::now() + stallLimit;
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written > 0) {
            bytes += written;
            size -= static_cast<std::size_t>(written);
            deadline = Clock::now() + stallLimit;
        } else if (written == 0 || errno == EAGAIN) {
            if (const int err = AwaitRoom(fd, deadline))
                return err;
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

// A pseudo-terminal's close never waits for output, and what it holds shows
// whether the reader takes data: it is kept until the reader is seen again.
bool IsPseudoTerminal(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode))
        return false;
    const unsigned major = ::major(info.st_rdev);
    return major >= 136 && major <= 143;  // UNIX98 pseudo-terminal slaves
}

} // namespace

TCommPortDriver::~TCommPortDriver()
{
    Disconnect();
}

void TCommPortDriver::Fail(TPortError error, int err)
{
    lastError_ = error;
    lastErrno_ = err;
}

bool TCommPortDriver::Connect()
{
    if (Connected())
        return true;
    lastDevice_ = Device;
    // Non-blocking, so neither the open nor a write can hang on a stuck line.
    const int fd = ::open(lastDevice_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        Fail(ErrorOfErrno(errno), errno);
        return false;
    }
    // flock is the lock other serial programs honour; TIOCEXCL keeps out those
    // that only open the device.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0) {
        Fail(ErrorOfErrno(errno), errno);
        ::close(fd);
        return false;
    }
    fd_ = fd;
    if (const int err = ApplyLineSettings(fd_, *this)) {
        Fail(ErrorOfErrno(err), err);
        Disconnect();
        return false;
    }
    SetModemLine(fd_, TIOCM_DTR, EnableDTROnOpen);
    // Without hardware handshaking RTS stays off.
    SetModemLine(fd_, TIOCM_RTS, ComPortHwHandshaking == hhRTSCTS);
    Fail(TPortError::None, 0);
    return true;
}

bool TCommPortDriver::SendData(const void* data, std::size_t size)
{
    const int err = Connected() ? WriteAll(fd_, static_cast<const std::uint8_t*>(data), size, OutputTimeout) : EBADF;
    if (err == ETIMEDOUT) {
        Fail(TPortError::WriteTimeout, err);
        // Closing a serial port waits for queued output; after a stall that
        // wait could last far longer than the timeout, so the rest is dropped.
        discardOnClose_ = !IsPseudoTerminal(fd_);
    } else if (err != 0) {
        Fail(ErrorOfErrno(err), err);
    }
    return err == 0;
}

void TCommPortDriver::Disconnect()
{
    if (!Connected())
        return;
    if (discardOnClose_)
        ::tcflush(fd_, TCOFLUSH);
    // The exclusive flag would outlive this handle while another one keeps the
    // device open, and lock everybody else out.
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
    discardOnClose_ = false;
}

bool TCommPortDriver::AwaitQuietLine(std::uint32_t quietMs)
{
    if (!Connected())
        return false;
    // A line that took no data for a whole timeout is not waited for again:
    // every frame would cost the sender another timeout while nothing moves.
    if (const int err = AwaitRoom(fd_, Clock::now())) {
        Fail(err == ETIMEDOUT ? TPortError::WriteTimeout : ErrorOfErrno(err), err);
        return false;
    }
    // Frames queued behind the cut one are stale by now; dropping them leaves
    // only what the receiver already holds, so the silence below follows the
    // fragment on the line.
    ::tcflush(fd_, TCOFLUSH);
    std::this_thread::sleep_for(std::chrono::milliseconds(quietMs));
    return true;
}
