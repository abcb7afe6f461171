// The frame trace: off unless the logging rules turn it on, then one line per
// frame with its meaning and what became of it.
#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QString>
#include <string>
#include <vector>

#include "logic/uAD9854.h"
#include "logic/uFnc.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/SharedState.h"
#include "tests/support/TempConfigHome.h"

namespace {

// Holds the trace lines caught by the handler; a function-local static, so the free handler
// function can reach it, and cleared in SetUp so each test starts empty.
std::vector<std::string>& TraceLines()
{
    static std::vector<std::string> lines;
    return lines;
}

// Keeps only messages of the frame trace category and passes nothing on, so every other message is
// dropped and the expected list below holds trace lines alone.
void KeepTraceLine(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (context.category && std::string(context.category) == "ad9854.frames")
        TraceLines().push_back(message.toStdString());
}

class FrameTraceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedState();
        TraceLines().clear();
        previousHandler_ = qInstallMessageHandler(KeepTraceLine);
    }
    // The message handler and the filter rules are global to the process; both are put back so a
    // trace turned on here does not reach later tests.
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler_);
        QLoggingCategory::setFilterRules({});
        ResetSharedState();
    }

    static void TurnTraceOn() { QLoggingCategory::setFilterRules("ad9854.frames.debug=true"); }

    // Routes port number 5 to the given device path and opens it, so frames go to that device.
    void UsePort(const std::string& device)
    {
        RouteComPortTo(5, device);
        uFnc::OpenPort(5);
    }

    TempConfigHome home_;
    PseudoTerminal board_;
    QtMessageHandler previousHandler_ = nullptr;
};

TEST_F(FrameTraceTest, SilentByDefault)
{
    UsePort(board_.DevicePath());
    uAD9854::SetFrequency1(1000000);
    uAD9854::SetAmplitudeI(4096);
    // Only the frequency frame reaches the board; amplitude 4096 gives no frame at all.
    EXPECT_EQ(board_.ReadFrames(1).size(), 1u);
    EXPECT_TRUE(TraceLines().empty());
}

TEST_F(FrameTraceTest, EachFrameWithItsMeaningAndFate)
{
    TurnTraceOn();
    // The relay is set before any port is opened, so its frame is traced and dropped.
    uAD9854::SetRelay(1); // no port set up yet
    UsePort(board_.DevicePath());
    uAD9854::SetFrequency1(1000000);
    uAD9854::SetAmplitudeI(4096);
    UsePort(home_.Path() + "/no-such-tty");
    uAD9854::ResetDevice();
    // With no transport, the phase frame is still built and traced, then dropped.
    uAD9854::SendFrame = nullptr;
    uAD9854::SetPhase1(16383);

    const std::vector<std::string> expected{
        "frame 0E 01 00 00 00 00 00 48  RELAY 0x01 = relay ON -> dropped: no port set up",
        "frame 02 00 DA 74 0D A7 41 B7  FTW1 0x00DA740DA741 = 1000000.000 Hz -> sent to " + board_.DevicePath(),
        "no frame  AmplitudeI 4096: above 4095, not sent",
        "frame 0D 00 00 00 00 00 00 38  RESET AD9854 master reset -> dropped: " + home_.Path()
            + "/no-such-tty: No such file or directory",
        "frame 00 3F FF 00 00 00 00 00  Phase1 0x3FFF = 359.978 deg -> dropped: no transport installed",
    };
    EXPECT_EQ(TraceLines(), expected);
    // Of all the frames above, only the frequency frame arrived at the board.
    EXPECT_EQ(board_.ReadAvailableFrames().size(), 1u);
}

} // namespace
