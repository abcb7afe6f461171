// The ad9854 program itself, started as a child process on the offscreen
// platform: it sends nothing at start-up, and a termination signal closes it
// like the user would, with the settings stored.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "platform/ProfileFile.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/TempConfigHome.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(20);

// The bit of a signal in the masks of /proc/<pid>/status.
bool Catches(pid_t pid, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

class PanelProcess {
public:
    PanelProcess()
    {
        const char* program = std::getenv("AD9854_PANEL");
        if (program == nullptr)
            throw std::runtime_error("AD9854_PANEL is not set");
        char* argv[] = {const_cast<char*>(program), nullptr};
        if (posix_spawn(&pid_, program, nullptr, nullptr, argv, environ) != 0)
            throw std::runtime_error(std::string("cannot start ") + program);
    }
    ~PanelProcess()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // True once the program has set up its signal handling, that is after
    // its window was shown.
    bool WaitUntilReady() const
    {
        for (const auto end = Clock::now() + kPatience; Clock::now() < end;) {
            if (Catches(pid_, SIGTERM))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    void Signal(int signal) const { kill(pid_, signal); }

    // The exit status, or nothing if the program did not end in time.
    std::optional<int> WaitForExit()
    {
        for (const auto end = Clock::now() + kPatience; Clock::now() < end;) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }

private:
    pid_t pid_ = -1;
};

} // namespace

TEST(PanelProgram, SendsNothingAtStartAndStoresTheSettingsWhenTerminated)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        TempConfigHome config;
        PseudoTerminal board;
        config.WriteSettingsFile("; bench settings\n[COMPORT]\nCOM=5\nCOM5=" + board.DevicePath() +
                                 "\n[GENERATOR]\nFREKQUENY1=123456\n");
        PanelProcess panel;
        ASSERT_TRUE(panel.WaitUntilReady());
        EXPECT_TRUE(board.ReadAll(300).empty());

        panel.Signal(signal);
        EXPECT_EQ(panel.WaitForExit(), 0);
        EXPECT_TRUE(board.ReadAll(50).empty());
        const std::string file = config.SettingsFile();
        EXPECT_EQ(platform::ReadProfileString(file, "GENERATOR", "FREKQUENY1", ""), "123456");
        EXPECT_EQ(platform::ReadProfileString(file, "SWEEP", "STOP_FEQ", ""), "1000000");
        EXPECT_EQ(platform::ReadProfileString(file, "COMPORT", "COM5", ""), board.DevicePath());
        EXPECT_EQ(config.ReadSettingsFile().rfind("; bench settings\n", 0), 0u);
    }
}
