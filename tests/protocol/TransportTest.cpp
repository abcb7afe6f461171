// The serial transport end to end: setters write through the real driver into
// a pseudo-terminal, and the tests read the bytes that left the port.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "logic/uAD9854.h"
#include "logic/uCfg.h"
#include "logic/uFnc.h"
#include "platform/ProfileFile.h"
#include "platform/StrToInt.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/TempConfigHome.h"

namespace {

// A descriptor that closes itself.
class TFd {
public:
    explicit TFd(int fd) : fd_(fd) {}
    ~TFd()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// True when another program could open the device and take its lock now.
bool PortIsFree(const std::string& device)
{
    // O_NONBLOCK keeps the open from waiting on the tty. LOCK_NB makes flock fail at once while
    // the driver still holds its lock, and the lock goes away when the descriptor closes.
    const TFd fd(open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    return fd.Get() >= 0 && flock(fd.Get(), LOCK_EX | LOCK_NB) == 0;
}

// Counts how often a device file is opened and closed, by anybody.
class TOpenCounter {
public:
    // inotify reports every open and close of the watched path by any process, which includes the
    // driver's own open and close for each frame.
    explicit TOpenCounter(const std::string& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        inotify_add_watch(fd_.Get(), path.c_str(), IN_OPEN | IN_CLOSE);
    }
    struct TCounts {
        int Opens = 0;
        int Closes = 0;
        bool operator==(const TCounts&) const = default;
    };
    // Events since the last call.
    TCounts Take()
    {
        TCounts counts;
        // The buffer is aligned for inotify_event. Each header is still copied out with memcpy
        // before its fields are read.
        alignas(inotify_event) char buffer[4096];
        ssize_t n = 0;
        // IN_NONBLOCK makes read return -1 once the queue is empty, which ends the loop with the
        // counts gathered so far.
        while ((n = read(fd_.Get(), buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < n;) {
                inotify_event event;
                std::memcpy(&event, buffer + at, sizeof event);
                counts.Opens += (event.mask & IN_OPEN) != 0;
                counts.Closes += (event.mask & IN_CLOSE) != 0;
                // Each record is a header followed by len bytes of name, so the next record starts
                // after both.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
            }
        }
        return counts;
    }

private:
    TFd fd_;
};

// Writes into the line from the board's side of the pty until the kernel
// takes nothing more, as a board that never reads would leave it.
void FillLine(const std::string& device)
{
    // The device is opened for writing only and non-blocking, so a full line shows up as EAGAIN
    // instead of a hang.
    const TFd fd(open(device.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_GE(fd.Get(), 0);
    const std::vector<char> block(4096, 0x55);
    // Writing stops once poll sees no room for 50 ms. If room keeps appearing through 4096 rounds,
    // the test fails instead of looping forever.
    for (int round = 0; round < 4096; ++round) {
        while (write(fd.Get(), block.data(), block.size()) > 0) {
        }
        ASSERT_EQ(errno, EAGAIN);
        // Room may still appear while the kernel moves buffered bytes on.
        pollfd pfd{fd.Get(), POLLOUT, 0};
        if (poll(&pfd, 1, 50) == 0)
            return;
    }
    FAIL() << "the line never filled up";
}

class TransportTest : public testing::Test {
protected:
    void SetUp() override
    {
        // COM5 is routed to the pty, and the driver is created lazily. OnNeedPort runs when a
        // frame finds no driver, and portRequests counts how often that happens.
        uFnc::Initialize();
        uAD9854::RelayState = 0;
        uAD9854::OnFreq1Write = nullptr;
        RouteComPortTo(5, board.DevicePath());
        uFnc::OnNeedPort = [this] {
            ++portRequests;
            uFnc::OpenPort(5);
        };
    }
    void TearDown() override
    {
        // The driver is released here, while the pty and the temporary config (members destroyed
        // after TearDown) still exist.
        uFnc::PortDriver.reset();
        uFnc::OnNeedPort = nullptr;
        uAD9854::SendFrame = nullptr;
        uAD9854::OnFreq1Write = nullptr;
        uAD9854::RelayState = 0;
        uAD9854::InitRegisters();
    }

    std::vector<std::string> Arrived(std::size_t count) { return FrameTexts(board.ReadFrames(count)); }
    std::vector<std::string> NothingMore() { return FrameTexts(board.ReadAvailableFrames(100)); }

    TempConfigHome config;
    PseudoTerminal board;
    int portRequests = 0;
};

TEST(Crc8, PublishedCheckValueAndZeros)
{
    const char* check = "123456789";
    // The nine ASCII digits are the check input named in the test; a zero-length input and seven
    // zero bytes both give zero.
    EXPECT_EQ(uFnc::Crc8(reinterpret_cast<const std::uint8_t*>(check), 9), 0xA1);
    const std::uint8_t zeros[7] = {};
    EXPECT_EQ(uFnc::Crc8(zeros, 7), 0x00);
    EXPECT_EQ(uFnc::Crc8(nullptr, 0), 0x00);
}

struct TWireCase {
    const char* Name;
    std::function<void()> Call;
    std::string Frame;
};

// Each frame opens and closes the device exactly once and leaves it free for
// other programs; the port is asked for only once.
TEST_F(TransportTest, WholeFramesAsTheyLeaveThePort)
{
    using namespace uAD9854;
    // At the SendFrame slot the eighth byte is zero. On the wire it holds a value set by the
    // transport.
    const TWireCase cases[] = {
        {"reset", [] { ResetDevice(); }, "0D 00 00 00 00 00 00 38"},
        {"relay on", [] { SetRelay(1); }, "0E 01 00 00 00 00 00 48"},
        {"relay off", [] { SetRelay(0); }, "0E 00 00 00 00 00 00 7F"},
        {"FTW1 1 MHz", [] { SetFrequency1(1000000); }, "02 00 DA 74 0D A7 41 B7"},
        {"amplitude I 4095", [] { SetAmplitudeI(4095); }, "08 0F FF 00 00 00 00 1C"},
        {"control register start values", [] { WriteRegister(cmdControl); }, "07 10 0F 02 41 00 00 1A"},
    };
    TOpenCounter counter(board.DevicePath());
    for (const TWireCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Call();
        EXPECT_EQ(Arrived(1), std::vector<std::string>{c.Frame});
        // One open and one close per frame means the driver reopens the device for each frame
        // instead of keeping it open.
        EXPECT_EQ(counter.Take(), (TOpenCounter::TCounts{1, 1}));
        EXPECT_FALSE(uFnc::PortDriver->Connected());
        EXPECT_TRUE(PortIsFree(board.DevicePath()));
        // PortIsFree opened the device itself, so these events are thrown away to keep the next
        // round's count to the driver alone.
        counter.Take();
    }
    // The driver object outlives each frame, so OnNeedPort runs only for the first frame.
    EXPECT_EQ(portRequests, 1);
    EXPECT_EQ(NothingMore(), std::vector<std::string>{});
}

TEST_F(TransportTest, TheDeviceGetsRaw8N1At9600WithoutFlowControl)
{
    uAD9854::ResetDevice();
    ASSERT_EQ(Arrived(1).size(), 1u);
    // The pty keeps the attributes the driver set, so a fresh descriptor can read them after the
    // frame has gone.
    const TFd fd(open(board.DevicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    termios tio{};
    ASSERT_EQ(tcgetattr(fd.Get(), &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B9600));
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
}

TEST_F(TransportTest, RelayFromOnFreq1WriteReachesTheBoardFirst)
{
    uAD9854::OnFreq1Write = [] { uAD9854::SetRelay(1); };
    uAD9854::SetFrequency1(1000000);
    EXPECT_EQ(Arrived(2), (std::vector<std::string>{"0E 01 00 00 00 00 00 48", "02 00 DA 74 0D A7 41 B7"}));
}

TEST_F(TransportTest, BusyPortDropsTheFrameUntilReleased)
{
    uFnc::OpenPort(5);
    {
        const TFd holder(open(board.DevicePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
        // The lock is held until the end of this block, so every frame sent inside it finds the
        // port busy.
        ASSERT_EQ(flock(holder.Get(), LOCK_EX | LOCK_NB), 0);
        uAD9854::SetRelay(1);
        // The busy frame is dropped, not queued: after the lock is released only the reset frame
        // arrives.
        EXPECT_EQ(NothingMore(), std::vector<std::string>{});
        EXPECT_EQ(uFnc::PortDriver->LastError(), TPortError::Busy);
        EXPECT_EQ(uFnc::PortDriver->LastDevice(), board.DevicePath());
    }
    uAD9854::ResetDevice();
    EXPECT_EQ(Arrived(1), std::vector<std::string>{"0D 00 00 00 00 00 00 38"});
    EXPECT_EQ(uFnc::PortDriver->LastError(), TPortError::None);
}

// A second OpenPort keeps the driver and changes only its port.
TEST_F(TransportTest, MissingDeviceDropsTheFrameAndAnotherPortCanBeChosen)
{
    const std::string missing = config.Path() + "/no-such-tty";
    // COM5 now points at a path that does not exist, so the first frame creates a driver whose
    // open fails with NoDevice.
    platform::WriteProfileString(uCfg::SettingsFilePath(), "COMPORT", "COM5", missing);
    uAD9854::SetRelay(1);
    ASSERT_NE(uFnc::PortDriver, nullptr);
    EXPECT_EQ(uFnc::PortDriver->LastError(), TPortError::NoDevice);
    EXPECT_EQ(uFnc::PortDriver->LastDevice(), missing);

    const TCommPortDriver* driver = uFnc::PortDriver.get();
    platform::WriteProfileString(uCfg::SettingsFilePath(), "COMPORT", "COM7", board.DevicePath());
    // OpenPort reuses the existing driver object. Because a driver now exists, OnNeedPort is not
    // called again and portRequests stays at 1.
    uFnc::OpenPort(7);
    EXPECT_EQ(uFnc::PortDriver.get(), driver);
    uAD9854::SetRelay(0);
    EXPECT_EQ(Arrived(1), std::vector<std::string>{"0E 00 00 00 00 00 00 7F"});
    EXPECT_EQ(portRequests, 1);
}

TEST_F(TransportTest, ReceiverThatNeverReadsCostsOneFrameAndNoHang)
{
    uFnc::OpenPort(5);
    // The short OutputTimeout bounds how long a write may wait on the full line.
    uFnc::PortDriver->OutputTimeout = 300;
    FillLine(board.DevicePath());
    uAD9854::SetRelay(1);
    EXPECT_EQ(uFnc::PortDriver->LastError(), TPortError::WriteTimeout);
    EXPECT_FALSE(uFnc::PortDriver->Connected());

    // The line is drained so the next frame has room. That frame arrives whole, which shows that
    // only the timed-out frame was lost.
    board.ReadAll(200);
    uAD9854::ResetDevice();
    EXPECT_EQ(Arrived(1), std::vector<std::string>{"0D 00 00 00 00 00 00 38"});
}

// A port text that does not convert fails the setter's caller; the image keeps
// the new bytes and the next frame asks for the port again.
TEST_F(TransportTest, PortSetUpErrorReachesTheCaller)
{
    uFnc::OnNeedPort = [this] {
        ++portRequests;
        // StrToInt throws before OpenPort is reached, so no driver is created and the exception
        // travels out of the setter.
        uFnc::OpenPort(static_cast<std::uint8_t>(platform::StrToInt("abc")));
    };
    try {
        uAD9854::SetFrequency1(1000000);
        ADD_FAILURE() << "no error";
    } catch (const platform::EConvertError& error) {
        EXPECT_STREQ(error.what(), "'abc' is not a valid integer value");
    }
    EXPECT_EQ(uFnc::PortDriver, nullptr);
    // With PortDriver still null, the next setter asks for the port again, which brings
    // portRequests to 2.
    EXPECT_THROW(uAD9854::SetAmplitudeI(4095), platform::EConvertError);
    EXPECT_EQ(portRequests, 2);
    // 0xDA is part of the 1 MHz FTW1 word and 0xFF is the low byte of 4095. Both are in the image,
    // so the image is written before the port is requested.
    EXPECT_EQ(uAD9854::RegisterImage[0x05], 0xDA);
    EXPECT_EQ(uAD9854::RegisterImage[0x22], 0xFF);
    EXPECT_EQ(NothingMore(), std::vector<std::string>{});

    uFnc::OnNeedPort = [] { uFnc::OpenPort(5); };
    // Once the port opens, WriteRegister sends the bytes already in the image, and the FTW1 word
    // that failed to go out earlier arrives.
    uAD9854::WriteRegister(uAD9854::cmdFrequency1);
    EXPECT_EQ(Arrived(1), std::vector<std::string>{"02 00 DA 74 0D A7 41 B7"});
}

TEST_F(TransportTest, WithoutPortAndWithoutOnNeedPortFramesAreDropped)
{
    uFnc::OnNeedPort = nullptr;
    // With neither a driver nor a hook, the frame is dropped and no error reaches the caller.
    uAD9854::SetRelay(1);
    EXPECT_EQ(uFnc::PortDriver, nullptr);
    EXPECT_EQ(NothingMore(), std::vector<std::string>{});
}

} // namespace
