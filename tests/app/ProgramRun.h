#pragma once
// The project's programs started as real child processes: the panel (without
// any display, or headless), the command-line client.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/TempConfigHome.h"

struct Finished {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// The path of a program the test build names in an environment variable
// (AD9854_PANEL, AD9854_CTL).
std::string ProgramPath(const char* variable);

// Runs the program to its end with no display at all: no X, no Wayland, no Qt
// platform chosen. Its output goes through files in folder's root.
Finished RunWithoutDisplay(const char* variable, const std::vector<std::string>& arguments,
                           const TempConfigHome& folder);
// The same for the panel.
Finished RunWithoutDisplay(const std::vector<std::string>& arguments, const TempConfigHome& folder);

// The panel running beside the test; killed when the object goes.
class PanelProcess {
public:
    explicit PanelProcess(const std::vector<std::string>& arguments = {});
    ~PanelProcess();
    PanelProcess(const PanelProcess&) = delete;
    PanelProcess& operator=(const PanelProcess&) = delete;

    pid_t Pid() const { return pid_; }
    // True once the program has set up its signal handling, that is after
    // its window was shown (headless: once it listens).
    bool WaitUntilReady() const;
    void Signal(int signal) const;
    // The exit status, or nothing if the program did not end in time.
    std::optional<int> WaitForExit();

private:
    pid_t pid_ = -1;
};
