// The input an output loop holds back during its waits, with real clicks: Qt's
// synthetic events do not pass the hold as the window system's do. The test
// program starts itself again under Xvfb (platform xcb) and clicks with
// xdotool at the controls' places on the screen; it is skipped only when
// those programs are missing.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QPoint>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "logic/uFnc.h"
#include "platform/MessageLoop.h"
#include "platform/ProfileFile.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/SharedState.h"
#include "tests/support/TempConfigHome.h"
#include "ui/fAD9854.h"
#include "tests/support/SignalMask.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

const char* const ChildMark = "AD9854_HELD_INPUT_UNDER_XVFB";

bool InChild()
{
    const char* mark = std::getenv(ChildMark);
    return mark != nullptr && std::string(mark) == "1";
}

std::string FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

pid_t Spawn(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

// The exit status, or nothing when the process is still running at the deadline.
std::optional<int> WaitForExit(pid_t pid, Clock::duration patience)
{
    for (const auto end = Clock::now() + patience; Clock::now() < end;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return std::nullopt;
}

// Where a click at the middle of the widget lands on the screen.
QPoint ScreenCentre(const QWidget* widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

// xdotool arguments that move to the widget and click it.
std::vector<std::string> ClickAt(const QWidget* widget)
{
    const QPoint at = ScreenCentre(widget);
    return {"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "1"};
}

// Runs the clicks (an xdotool command line) while the event loop is served,
// until they have ended and done() holds, at most timeoutMs. A clicker still
// running then is killed. Whether done() held.
bool ClickAndWait(const std::vector<std::string>& clicks, const std::function<bool()>& done, int timeoutMs)
{
    const pid_t clicker = Spawn(clicks);
    if (clicker <= 0)
        return false;
    bool clickerDone = false;
    const bool settled = QTest::qWaitFor(
        [&] {
            if (!clickerDone) {
                int status = 0;
                clickerDone = waitpid(clicker, &status, WNOHANG) == clicker;
            }
            return clickerDone && done();
        },
        timeoutMs);
    if (!clickerDone) {
        kill(clicker, SIGKILL);
        waitpid(clicker, nullptr, 0);
    }
    return settled;
}

// The panel shown on the X server, its settings in a fresh folder and its
// COM5 routed to a pseudo-terminal board.
class HeldInputUnderX : public testing::Test {
protected:
    void SetUp() override
    {
        if (!InChild())
            GTEST_SKIP() << "runs in a child under Xvfb";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        ResetSharedState();
        RouteComPortTo(5, board.DevicePath());
        window = std::make_unique<TfrmAD9854>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QTest::qWait(200);
    }

    void TearDown() override
    {
        window.reset();
        ResetSharedState();
    }

    TempConfigHome config;
    PseudoTerminal board;
    std::unique_ptr<TfrmAD9854> window;
};

} // namespace

TEST(HeldInput, RealClicksUnderXvfb)
{
    if (InChild())
        GTEST_SKIP() << "this is the run under Xvfb";
    for (const char* tool : {"xvfb-run", "Xvfb", "xauth", "xdotool"})
        if (FindProgram(tool).empty())
            GTEST_SKIP() << tool << " is not installed";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // Under X, Qt opens a session bus connection whose buffer libdbus keeps to
    // the end; in a sanitizer build that is no leak of the panel's.
    const TempConfigHome scratch;
    const std::string suppressions = scratch.Path() + "/lsan.supp";
    std::ofstream(suppressions) << "leak:libdbus-1.so\n";
    setenv("LSAN_OPTIONS", ("suppressions=" + suppressions).c_str(), 1);
    const pid_t child = Spawn({FindProgram("xvfb-run"), "-a", "-s", "-screen 0 1600x1200x24 -nolisten tcp", "env",
                               "QT_QPA_PLATFORM=xcb", std::string(ChildMark) + "=1", self,
                               "--gtest_filter=HeldInputUnderX.*:SignalUnderX.*"});
    unsetenv("LSAN_OPTIONS");
    ASSERT_GT(child, 0);
    EXPECT_EQ(WaitForExit(child, std::chrono::minutes(5)), 0);
}

// RUN a single tone, then a burst of real clicks 20 ms apart: a digit while
// the tone runs, STOP, two more digits and the unit key. Whatever wait or
// message step each click meets, every one is handled once, in order, and
// none is left for the next RUN.
TEST_F(HeldInputUnderX, ClicksAroundStopAreHandledOnceInOrder)
{
    ASSERT_EQ(uFnc::GeneratorValues.FreqStart, 500000);

    std::vector<std::string> burst{FindProgram("xdotool")};
    const auto add = [&burst](std::vector<std::string> part) { burst.insert(burst.end(), part.begin(), part.end()); };
    const auto pause = [&burst](const char* seconds) {
        burst.push_back("sleep");
        burst.push_back(seconds);
    };
    add(ClickAt(window->rbRun));
    pause("0.6");
    add(ClickAt(window->btn1));
    pause("0.02");
    add(ClickAt(window->rbStop));
    for (QWidget* key : std::initializer_list<QWidget*>{window->btn2, window->btn3, window->btnKHZ}) {
        pause("0.02");
        add(ClickAt(key));
    }
    // The RUN click starts the loop inside this wait; the rest comes in during it.
    const bool settled = ClickAndWait(
        burst, [] { return uFnc::GeneratorValues.FreqStart == 123000; }, 60000);
    EXPECT_TRUE(settled) << "start frequency " << uFnc::GeneratorValues.FreqStart;
    QTest::qWait(300);
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, 123000);
    EXPECT_TRUE(window->rbStop->isChecked());
    EXPECT_FALSE(window->rbRun->isChecked());
    const std::string entryAfterStop = uFnc::EntryText;

    // The next RUN replays nothing: its single tone goes out at 123000 Hz and
    // STOP (handled as input, like a click) ends it.
    board.ReadAll(300);
    QTimer::singleShot(400, window.get(), [&] { platform::PostAsInput([&] { window->rbStop->setChecked(true); }); });
    window->rbRun->setChecked(true);
    QTest::qWait(300);
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, 123000);
    EXPECT_EQ(uFnc::EntryText, entryAfterStop);
    EXPECT_TRUE(window->rbStop->isChecked());
    std::vector<std::int64_t> tones;
    for (const uAD9854::CommandFrame& frame : board.ReadAvailableFrames(300)) {
        std::int64_t word = 0;
        for (std::size_t i = 1; i <= 6; ++i)
            word = (word << 8) | frame[i];
        if (frame[0] == uAD9854::cmdFrequency1 && word != 0)
            tones.push_back(word);
    }
    // The tone of the RUN, and that of the STOP's own single tone.
    const std::int64_t tone = uAD9854::FrequencyToWord(123000);
    EXPECT_EQ(tones, (std::vector<std::int64_t>{tone, tone}));
}

namespace {

std::int64_t WordOf(const uAD9854::CommandFrame& frame)
{
    std::int64_t word = 0;
    for (std::size_t i = 1; i <= 6; ++i)
        word = (word << 8) | frame[i];
    return word;
}

// "7", "2:<word>" per frame, for readable comparisons.
std::vector<std::string> Commands(const std::vector<uAD9854::CommandFrame>& frames)
{
    std::vector<std::string> commands;
    for (const uAD9854::CommandFrame& frame : frames)
        commands.push_back(frame[0] == uAD9854::cmdFrequency1
                               ? "2:" + std::to_string(WordOf(frame))
                               : std::to_string(frame[0]));
    return commands;
}

} // namespace

// The real panel program, RUN clicked for real: a termination signal during
// the single tone acts as STOP (the STOP frames go out), then the program
// ends with its settings stored.
TEST(SignalUnderX, SignalDuringRunActsAsStopAndEndsTheProgram)
{
    if (!InChild())
        GTEST_SKIP() << "runs in a child under Xvfb";
    const char* program = std::getenv("AD9854_PANEL");
    ASSERT_NE(program, nullptr);
    const std::string tone = std::to_string(uAD9854::FrequencyToWord(500000));
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        TempConfigHome config;
        PseudoTerminal board;
        RouteComPortTo(5, board.DevicePath());
        // The panel lays itself out as this window does, at the same place.
        QPoint runAt;
        {
            ResetSharedState();
            TfrmAD9854 measure;
            measure.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&measure));
            runAt = ScreenCentre(measure.rbRun);
        }
        QTest::qWait(100);
        ResetSharedState();

        const pid_t panel = Spawn({program});  // with the leak suppressions this run was given
        ASSERT_GT(panel, 0);
        bool ready = false;
        for (const auto end = Clock::now() + std::chrono::seconds(30); !ready && Clock::now() < end;) {
            ready = CatchesSignal(panel, SIGTERM);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_TRUE(ready);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // mapped and painted
        const pid_t click = Spawn({FindProgram("xdotool"), "mousemove", std::to_string(runAt.x()),
                                   std::to_string(runAt.y()), "click", "1"});
        EXPECT_EQ(WaitForExit(click, std::chrono::seconds(30)), 0);

        // RUN: power up, relay, then the tone.
        std::vector<uAD9854::CommandFrame> running;
        for (const auto end = Clock::now() + std::chrono::seconds(30);
             Clock::now() < end && (running.empty() || Commands(running).back() != "2:" + tone);) {
            const auto more = board.ReadAvailableFrames(200);
            running.insert(running.end(), more.begin(), more.end());
        }
        ASSERT_FALSE(running.empty());
        EXPECT_EQ(Commands(running).front(), "7");
        EXPECT_EQ(Commands(running).back(), "2:" + tone);

        kill(panel, signal);
        EXPECT_EQ(WaitForExit(panel, std::chrono::seconds(30)), 0);
        EXPECT_EQ(Commands(board.ReadAvailableFrames(500)),
                  (std::vector<std::string>{"7", "2:" + tone, "2:0", "7", "2:0", "7"}));
        EXPECT_EQ(platform::ReadProfileString(config.SettingsFile(), "GENERATOR", "FREKQUENY1", ""), "500000");
    }
}

// A sweep with a long dwell; STOP clicked in the middle of a dwell, then the
// pointer moves away (elsewhere in the window or off it) a little later. The
// click is handled as it would be without the wait: the sweep stops, and a
// digit clicked after STOP is not lost either.
TEST_F(HeldInputUnderX, StopClickedDuringADwellStopsWhateverThePointerDoesNext)
{
    struct Case {
        int dwellMs;
        const char* gap;      // seconds between the STOP click and the motion
        bool leaveWindow;     // the motion goes off the window, else to another control
    };
    for (const Case& c : {Case{1000, "0.2", true}, Case{1000, "0.2", false}, Case{400, "0.05", true},
                          Case{400, "0.05", false}, Case{300, "0", true}, Case{700, "0.1", false}}) {
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(testing::Message() << "dwell " << c.dwellMs << " gap " << c.gap << " leave " << c.leaveWindow
                                            << " round " << round);
            uFnc::GeneratorValues.FreqStart = 1000;
            uFnc::GeneratorValues.FreqStop = 100000;
            uFnc::GeneratorValues.FreqStep = 1000;
            uFnc::GeneratorValues.StepSleep = c.dwellMs;
            uFnc::EntryText.clear();
            window->chkSweepMode->setChecked(true);
            const QPoint away = c.leaveWindow ? window->mapToGlobal(QPoint(window->width() + 40, 10))
                                              : ScreenCentre(window->btnKHZ);
            std::vector<std::string> clicks{FindProgram("xdotool")};
            const auto add = [&clicks](std::vector<std::string> part) { clicks.insert(clicks.end(), part.begin(), part.end()); };
            add(ClickAt(window->rbRun));
            add({"sleep", std::to_string(c.dwellMs * 2.5 / 1000.0)});
            add(ClickAt(window->rbStop));
            add({"sleep", c.gap, "mousemove", std::to_string(away.x()), std::to_string(away.y())});
            add({"sleep", "0.3"});
            add(ClickAt(window->btn7));
            add({"mousemove", std::to_string(away.x()), std::to_string(away.y())});
            // A lost STOP leaves the sweep running inside the wait below: a
            // timer, which the sweep's waits still serve, ends it as input.
            bool forced = false;
            QTimer rescue;
            rescue.setSingleShot(true);
            QObject::connect(&rescue, &QTimer::timeout, [&] {
                forced = !window->rbStop->isChecked();
                platform::PostAsInput([&] { window->rbStop->setChecked(true); });
            });
            rescue.start(c.dwellMs * 3 + 4000);
            const bool settled = ClickAndWait(
                clicks, [&] { return window->rbStop->isChecked() && uFnc::EntryText == "7"; }, 30000);
            EXPECT_FALSE(forced) << "the STOP click was lost";
            EXPECT_TRUE(settled) << "stop " << window->rbStop->isChecked() << " entry '" << uFnc::EntryText << "'";
            rescue.stop();
            QTest::qWait(c.dwellMs + 200);
        }
    }
}
