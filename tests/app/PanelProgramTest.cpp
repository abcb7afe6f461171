// The ad9854 program itself, started as a child process on the offscreen
// platform: it sends nothing at start-up, and a termination signal closes it
// like the user would, with the settings stored.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ProfileFile.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/TempConfigHome.h"
#include "tests/support/SignalMask.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(20);

struct Finished {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs the panel with the arguments and no display at all: no X, no Wayland,
// no Qt platform chosen.
Finished RunWithoutDisplay(const std::vector<std::string>& arguments, const TempConfigHome& folder)
{
    const char* program = std::getenv("AD9854_PANEL");
    if (program == nullptr)
        throw std::runtime_error("AD9854_PANEL is not set");
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string entry = *variable;
        if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
            entry.rfind("QT_QPA_PLATFORM=", 0) != 0)
            environment.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    const std::string out = folder.Path() + "/stdout";
    const std::string err = folder.Path() + "/stderr";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program, &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0)
        throw std::runtime_error(std::string("cannot start ") + program);
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadFile(out), ReadFile(err)};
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
            if (CatchesSignal(pid_, SIGTERM))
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

TEST(PanelProgram, AnswersItsCommandLineWithoutADisplay)
{
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        const char* out;  // the start of standard output
        const char* err;  // the start of standard error
    } cases[] = {
        {{"--help"}, 0, "Usage: ad9854 [options]\n", ""},
        {{"-h"}, 0, "Usage: ad9854 [options]\n", ""},
        {{"--version"}, 0, "ad9854 " AD9854_VERSION "\n", ""},
        // Qt's own options are taken and left to Qt.
        {{"-platform", "offscreen", "--version"}, 0, "ad9854 " AD9854_VERSION "\n", ""},
        {{"--bogus"}, 2, "", "ad9854: Unknown option 'bogus'.\nTry 'ad9854 --help' for more information.\n"},
        {{"settings.ini"}, 2, "", "ad9854: unexpected argument 'settings.ini'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        TempConfigHome config;
        const Finished run = RunWithoutDisplay(c.arguments, config);
        EXPECT_EQ(run.ExitCode, c.exitCode);
        EXPECT_EQ(run.Out.rfind(c.out, 0), 0u) << run.Out;
        EXPECT_EQ(run.Err.rfind(c.err, 0), 0u) << run.Err;
        if (c.exitCode != 0)
            EXPECT_TRUE(run.Out.empty()) << run.Out;
        else
            EXPECT_TRUE(run.Err.empty()) << run.Err;
        // Nothing was started: no settings were written.
        EXPECT_FALSE(std::ifstream(config.SettingsFile()).good());
    }
    // The help names every option of the panel.
    TempConfigHome config;
    const std::string help = RunWithoutDisplay({"--help"}, config).Out;
    for (const char* option : {"--help", "--version", "--headless"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}
