/*
 * Starts the project's programs as child processes with posix_spawn. RunWithoutDisplay runs a
 * program to its end with every display variable taken out of the environment and gathers its
 * standard output and error through files. PanelProcess keeps the panel running beside the test:
 * it polls until the panel catches SIGTERM, reaps it on request, and kills it when the object
 * goes. A program killed by a signal reports 128 plus the signal number, as a shell would.
 */
#include "tests/app/ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/SignalMask.h"

// posix_spawn takes the environment explicitly, so the parent's own is reached through environ.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
// Bounds a hang, not a speed: a loaded machine starts the panel in seconds.
constexpr auto kPatience = std::chrono::seconds(20);

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The pointers point into program and arguments, which must outlive the vector. The const_cast
// only meets posix_spawn's signature, and the closing null ends the list.
std::vector<char*> ArgumentVector(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

} // namespace

std::string ProgramPath(const char* variable)
{
    const char* path = std::getenv(variable);
    if (path == nullptr)
        throw std::runtime_error(std::string(variable) + " is not set");
    return path;
}

Finished RunWithoutDisplay(const char* variable, const std::vector<std::string>& arguments,
                           const TempConfigHome& folder)
{
    const std::string program = ProgramPath(variable);
    std::vector<char*> argv = ArgumentVector(program, arguments);
    std::vector<std::string> environment;
    // DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are dropped so the program finds no display and
    // has no Qt platform chosen. Every other variable is passed on.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (text.rfind("DISPLAY=", 0) != 0 && text.rfind("WAYLAND_DISPLAY=", 0) != 0
            && text.rfind("QT_QPA_PLATFORM=", 0) != 0)
            environment.push_back(text);
    }
    std::vector<char*> envp;
    // envp points into the strings of environment, which live until the function returns.
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    const std::string out = folder.Path() + "/stdout";
    const std::string err = folder.Path() + "/stderr";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // Output goes to files, not pipes, so the child never stalls on a full pipe while the parent
    // blocks in waitpid.
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + program);
    int status = 0;
    waitpid(pid, &status, 0);
    // For example, SIGKILL (9) gives 137, the value the tests expect from a killed holder.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadFile(out), ReadFile(err)};
}

Finished RunWithoutDisplay(const std::vector<std::string>& arguments, const TempConfigHome& folder)
{
    return RunWithoutDisplay("AD9854_PANEL", arguments, folder);
}

PanelProcess::PanelProcess(const std::vector<std::string>& arguments)
{
    const std::string program = ProgramPath("AD9854_PANEL");
    std::vector<char*> argv = ArgumentVector(program, arguments);
    // Unlike RunWithoutDisplay, the panel inherits the test's whole environment and its standard
    // output and error.
    if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + program);
}

PanelProcess::~PanelProcess()
{
    // pid_ is -1 once WaitForExit has reaped the panel, so only a panel that was never reaped is
    // killed and waited for.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool PanelProcess::WaitUntilReady() const
{
    for (const auto end = Clock::now() + kPatience; Clock::now() < end;) {
        // Ready means the panel catches SIGTERM. This is checked every 20 ms until kPatience runs
        // out.
        if (CatchesSignal(pid_, SIGTERM))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void PanelProcess::Signal(int signal) const
{
    kill(pid_, signal);
}

std::optional<int> PanelProcess::WaitForExit()
{
    for (const auto end = Clock::now() + kPatience; Clock::now() < end;) {
        int status = 0;
        // WNOHANG keeps the loop bounded by kPatience. Clearing pid_ keeps the destructor from
        // signalling a process id that may since have been reused.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}
