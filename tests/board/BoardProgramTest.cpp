// The ad9854-board program itself: started as a child process, fed through
// its pseudo-terminal (by the panel's own transport where possible) and read
// through its standard output.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "logic/uAD9854.h"
#include "logic/uFnc.h"
#include "logic/uRamp.h"
#include "platform/ProfileFile.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/TempConfigHome.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(10);

// The board program with its standard output on a pipe. Every wait is bounded;
// a board still running at the end is killed.
class BoardProcess {
public:
    explicit BoardProcess(const std::vector<std::string>& options)
    {
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        output_ = pipeFds[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        std::vector<std::string> args{Program()};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        const int failed = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        if (failed != 0)
            throw std::runtime_error("cannot start " + args[0]);
    }

    ~BoardProcess()
    {
        if (!exitCode_ && pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(output_);
    }

    static std::string Program()
    {
        const char* path = std::getenv("AD9854_BOARD");
        return path ? path : "";
    }

    // Reads output until a line holds text; false when none did within the patience.
    bool WaitForLine(const std::string& text)
    {
        const auto deadline = Clock::now() + kPatience;
        for (;;) {
            for (; scanned_ < lines_.size(); ++scanned_) {
                if (lines_[scanned_].find(text) != std::string::npos) {
                    ++scanned_;
                    return true;
                }
            }
            if (!ReadMore(deadline))
                return false;
        }
    }

    // The line that starts with prefix, or "" when none has arrived.
    std::string LineStartingWith(const std::string& prefix) const
    {
        for (const std::string& line : lines_) {
            if (line.rfind(prefix, 0) == 0)
                return line;
        }
        return "";
    }

    bool HasLine(const std::string& line) const
    {
        return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
    }

    void Signal(int signal) { kill(pid_, signal); }

    // The exit code once the program has ended and its output is read, or
    // nothing when it is still running after the patience.
    std::optional<int> WaitForExit()
    {
        const auto deadline = Clock::now() + kPatience;
        while (ReadMore(deadline)) {
        }
        while (!exitCode_ && Clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_)
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return exitCode_;
    }

    const std::vector<std::string>& Lines() const { return lines_; }

private:
    // Takes in what the program wrote; false at end of output or the deadline.
    bool ReadMore(Clock::time_point deadline)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd pfd{output_, POLLIN, 0};
        if (left.count() <= 0 || poll(&pfd, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char buffer[4096];
        const ssize_t count = read(output_, buffer, sizeof buffer);
        if (count <= 0)
            return false;
        partial_.append(buffer, static_cast<std::size_t>(count));
        for (std::size_t end; (end = partial_.find('\n')) != std::string::npos; partial_.erase(0, end + 1))
            lines_.push_back(partial_.substr(0, end));
        return true;
    }

    pid_t pid_ = -1;
    int output_ = -1;
    std::optional<int> exitCode_;
    std::vector<std::string> lines_;
    std::size_t scanned_ = 0;
    std::string partial_;
};

std::string Dump(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The device path the board announces in its first line.
std::string AnnouncedDevice(const BoardProcess& board)
{
    const std::string prefix = "AD9854 virtual board on ";
    const std::string line = board.LineStartingWith(prefix);
    return line.empty() ? "" : line.substr(prefix.size());
}

bool LinkExists(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::is_symlink(std::filesystem::symlink_status(path, ignored));
}

class BoardProgram : public testing::Test {
protected:
    void SetUp() override
    {
        if (BoardProcess::Program().empty())
            GTEST_SKIP() << "AD9854_BOARD does not name the board program";
        ResetPanelTransport();
        CapturedErrors().clear();
    }
    void TearDown() override { ResetPanelTransport(); }

    static void ResetPanelTransport()
    {
        uFnc::PortDriver.reset();
        uFnc::OnNeedPort = nullptr;
        uAD9854::OnFreq1Write = nullptr;
    }

    TempConfigHome home_;
    const std::string link_ = home_.Path() + "/board-tty";
};

TEST_F(BoardProgram, DecodesThePanelsFramesAndEndsCleanlyOnSigterm)
{
    home_.WriteSettingsFile("[COMPORT]\nCOM=7\n");
    BoardProcess board({"--link", link_, "--settings", home_.SettingsFile()});
    ASSERT_TRUE(board.WaitForLine("waiting for frames")) << Dump(board.Lines());
    EXPECT_EQ(platform::ReadProfileString(home_.SettingsFile(), "COMPORT", "COM7", ""), link_);
    EXPECT_EQ(std::filesystem::read_symlink(link_).string(), AnnouncedDevice(board));

    // The panel's transport, as the window sets it up for the port its settings name.
    uFnc::Initialize();
    uFnc::PortDriver.reset();
    uFnc::OnNeedPort = [] { uFnc::OpenPort(7); };
    uAD9854::ResetDevice();
    uAD9854::SetFrequency1(1000000);
    uAD9854::SetRelay(1);

    ASSERT_TRUE(board.WaitForLine("#3 ")) << Dump(board.Lines());
    EXPECT_EQ(board.LineStartingWith("#1 "), "#1 RESET         0D 00 00 00 00 00 00 38  AD9854 master reset");
    EXPECT_EQ(board.LineStartingWith("#2 "),
              "#2 FTW1          02 00 DA 74 0D A7 41 B7  0x00DA740DA741 = 1000000.000 Hz");
    EXPECT_EQ(board.LineStartingWith("#3 "), "#3 RELAY         0E 01 00 00 00 00 00 48  0x01 = relay ON");
    EXPECT_TRUE(CapturedErrors().empty());

    board.Signal(SIGTERM);
    EXPECT_EQ(board.WaitForExit(), 0) << Dump(board.Lines());
    EXPECT_FALSE(LinkExists(link_));
    EXPECT_TRUE(board.HasLine("register state after 3 frames (3 applied):")) << Dump(board.Lines());
    EXPECT_TRUE(board.HasLine("  0x04 FTW1          0x00DA740DA741 = 1000000.000 Hz"));
    EXPECT_TRUE(board.HasLine("  relay ON"));
}

TEST_F(BoardProgram, DiscardsAPartialFrameAfterAPauseAndStopsAfterTheFrameLimit)
{
    BoardProcess board({"--link", link_, "--exit-after", "1"});
    ASSERT_TRUE(board.WaitForLine("waiting for frames")) << Dump(board.Lines());
    const int device = open(link_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(device, 0);

    const std::uint8_t lostByte[] = {0x0E, 0x01, 0x00};
    ASSERT_EQ(write(device, lostByte, sizeof lostByte), 3);
    // The board reports the partial frame only after the line has fallen silent.
    EXPECT_TRUE(board.WaitForLine("incomplete frame, 3 bytes discarded: 0E 01 00")) << Dump(board.Lines());
    const std::uint8_t relayOff[] = {0x0E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7F};
    ASSERT_EQ(write(device, relayOff, sizeof relayOff), 8);
    close(device);

    EXPECT_EQ(board.WaitForExit(), 0) << Dump(board.Lines());
    EXPECT_EQ(board.LineStartingWith("#1 "), "#1 RELAY         0E 00 00 00 00 00 00 7F  0x00 = relay OFF");
    EXPECT_TRUE(board.HasLine("register state after 1 frames (1 applied):")) << Dump(board.Lines());
    EXPECT_FALSE(LinkExists(link_));
}

// The board stops reading (SIGSTOP) until a write times out with the line
// full and a frame possibly cut; a frame sent while it still sleeps is lost.
// Once it goes on (SIGCONT), the next frames must arrive whole, with good CRC.
TEST_F(BoardProgram, AfterAWriteStallTheNextFramesArriveWhole)
{
    home_.WriteSettingsFile("[COMPORT]\nCOM=7\n");
    BoardProcess board({"--link", link_, "--settings", home_.SettingsFile()});
    ASSERT_TRUE(board.WaitForLine("waiting for frames")) << Dump(board.Lines());
    uFnc::Initialize();
    uFnc::TransportStatus = {};
    uFnc::OnNeedPort = [] { uFnc::OpenPort(7); };
    uAD9854::ResetDevice();
    ASSERT_NE(uFnc::PortDriver, nullptr);
    uFnc::PortDriver->OutputTimeout = 1000;  // the board sleeps on purpose; no need to wait 4 s

    // The board's output is read all along, so it never blocks on it.
    // Until the last frame of the test (no ASSERT may leave before the join).
    const auto readDeadline = Clock::now() + std::chrono::seconds(60);
    std::thread reader([&] {
        while (!board.WaitForLine("= 1000000.000 Hz") && Clock::now() < readDeadline) {
        }
    });
    board.Signal(SIGSTOP);
    for (std::int32_t i = 0; uFnc::TransportStatus.WriteStalls == 0 && i < 1000000; ++i)
        uAD9854::SetFrequency1(1000 + i % 1000);
    EXPECT_EQ(uFnc::TransportStatus.WriteStalls, 1u);
    EXPECT_EQ(uFnc::TransportStatus.FramesDropped, 1u);
    uAD9854::SetRelay(0);  // STOP while the board still sleeps: the line stays stuck
    EXPECT_EQ(uFnc::TransportStatus.FramesDropped, 2u);
    EXPECT_TRUE(uFnc::TransportStatus.LineCut);

    board.Signal(SIGCONT);
    // Until the board has read its backlog the line still takes nothing and
    // frames are dropped at once; the next frames go when it takes data again.
    {
        const int line = open(link_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        pollfd room{line, POLLOUT, 0};
        EXPECT_EQ(poll(&room, 1, 30000), 1);  // guards a hang only
        close(line);
    }
    uAD9854::SetRelay(1);
    uAD9854::ResetDevice();
    uAD9854::SetFrequency1(1000000);  // the sweep above stays below 2000 Hz
    EXPECT_EQ(uFnc::TransportStatus.FramesDropped, 2u);
    EXPECT_FALSE(uFnc::TransportStatus.LineCut);
    reader.join();

    std::vector<std::string> frames;
    for (const std::string& line : board.Lines()) {
        if (line.rfind("#", 0) == 0)
            frames.push_back(line.substr(line.find(' ') + 1));
        EXPECT_EQ(line.find("CRC error"), std::string::npos) << line;
    }
    ASSERT_GE(frames.size(), 3u) << Dump(board.Lines());
    const std::vector<std::string> last(frames.end() - 3, frames.end());
    EXPECT_EQ(last, (std::vector<std::string>{
                        "RELAY         0E 01 00 00 00 00 00 48  0x01 = relay ON",
                        "RESET         0D 00 00 00 00 00 00 38  AD9854 master reset",
                        "FTW1          02 00 DA 74 0D A7 41 B7  0x00DA740DA741 = 1000000.000 Hz"}))
        << Dump(board.Lines());
}

TEST_F(BoardProgram, ReplacesAStaleLinkReportsStateOnSigusr1AndEndsOnSigint)
{
    std::filesystem::create_symlink("/dev/ad9854-board-gone", link_);
    BoardProcess board({"--link", link_});
    ASSERT_TRUE(board.WaitForLine("waiting for frames")) << Dump(board.Lines());
    EXPECT_EQ(std::filesystem::read_symlink(link_).string(), AnnouncedDevice(board));

    board.Signal(SIGUSR1);
    EXPECT_TRUE(board.WaitForLine("register state after 0 frames (0 applied):")) << Dump(board.Lines());
    board.Signal(SIGINT);
    EXPECT_EQ(board.WaitForExit(), 0) << Dump(board.Lines());
    EXPECT_FALSE(LinkExists(link_));
}

TEST_F(BoardProgram, RefusesToReplaceAFileThatIsNoLink)
{
    std::ofstream(link_) << "keep me";
    BoardProcess board({"--link", link_});
    EXPECT_EQ(board.WaitForExit(), 1);
    std::ifstream kept(link_);
    std::string content;
    std::getline(kept, content);
    EXPECT_EQ(content, "keep me");
}

} // namespace

// The ramp a RUN of the ramp in the chip writes, through the panel's register
// module and transport: the board names it and its model gives one pass.
struct RampCase {
    std::int32_t Start, Stop, Step;
    std::uint32_t RateClock;
    std::int64_t Steps; // up
    const char* Line;
    std::vector<std::string> Ends; // first point, the turn, the pass's end: "clocks hz"
};

TEST_F(BoardProgram, NamesTheRampItWasGivenAndItsModelGivesThePassTimeAndEndPoints)
{
    const std::vector<RampCase> cases = {
        {1000,
         1000000,
         1000,
         299,
         1000,
         "ramp 1000 Hz .. 1000000 Hz, step 1000 Hz every 300 clocks = 1.000 us, up 1.000 ms, triangle",
         {"0 1000.000", "300000 1000000.000", "600000 1000.000"}},
        // The tuning words leave FTW2 a fraction of a step above 1000 steps: the chip takes one more.
        {1000,
         1001000,
         1000,
         299,
         1001,
         "ramp 1000 Hz .. 1001000 Hz, step 1000 Hz every 300 clocks = 1.000 us, up 1.001 ms, triangle",
         {"0 1000.000", "300300 1001000.000", "600600 1000.000"}},
        // The last step up stops on the stop frequency, the last step down on the start.
        {1000,
         2500,
         1000,
         149,
         2,
         "ramp 1000 Hz .. 2500 Hz, step 1000 Hz every 150 clocks = 500.0 ns, up 1.000 us, triangle",
         {"0 1000.000", "300 2500.000", "600 1000.000"}},
    };
    home_.WriteSettingsFile("[COMPORT]\nCOM=7\n");
    const std::string pass = home_.Path() + "/pass.txt";
    BoardProcess board({"--link", link_, "--settings", home_.SettingsFile(), "--ramp-output", pass});
    ASSERT_TRUE(board.WaitForLine("waiting for frames")) << Dump(board.Lines());
    uFnc::Initialize();
    uFnc::PortDriver.reset();
    uFnc::OnNeedPort = [] { uFnc::OpenPort(7); };
    for (const RampCase& ramp : cases) {
        std::filesystem::remove(pass);
        uAD9854::SetFrequency1(ramp.Start);
        uAD9854::SetFrequency2(ramp.Stop);
        uAD9854::SetDeltaFrequency(ramp.Step);
        uAD9854::SetRampRateClock(ramp.RateClock);
        // Ramped FSK with the triangle: first held by CLR ACC1, then let go.
        for (std::uint8_t mode : {0xA4, 0x24}) {
            uAD9854::RegisterImage[0x1F] = mode;
            uAD9854::WriteRegister(uAD9854::cmdControl);
        }
        ASSERT_TRUE(board.WaitForLine(std::string(ramp.Line) + ", held at FTW1 (CLR ACC1)")) << Dump(board.Lines());
        ASSERT_TRUE(board.WaitForLine(ramp.Line)) << Dump(board.Lines());
        EXPECT_TRUE(board.HasLine(ramp.Line)) << Dump(board.Lines());

        // Written before the line: every step, "clocks seconds hz".
        std::ifstream file(pass);
        std::vector<std::string> points;
        for (std::string line; std::getline(file, line);)
            if (!line.empty() && line[0] != '#') {
                std::istringstream fields(line);
                std::string clocks, seconds, hz;
                fields >> clocks >> seconds >> hz;
                points.push_back(clocks + " " + hz);
            }
        ASSERT_FALSE(points.empty()) << ramp.Line;
        const std::int64_t steps = ramp.Steps;
        // The panel's own plan counts the steps the chip takes.
        EXPECT_EQ(uRamp::PlanRamp(ramp.Start, ramp.Stop, ramp.Step, 1).Ramp.Steps, steps);
        EXPECT_EQ(points.size(), static_cast<std::size_t>(2 * steps + 1)) << ramp.Line;
        EXPECT_EQ((std::vector<std::string>{points.front(), points[static_cast<std::size_t>(steps)], points.back()}),
                  ramp.Ends);
    }
    EXPECT_TRUE(CapturedErrors().empty());
}
