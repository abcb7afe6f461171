#pragma once
// The panel's command line, read before any application object exists, so
// that --help, --version and mistakes are answered without a display.
#include <functional>
#include <optional>
#include <string>

namespace platform {

struct TStartOptions {
    // Remote control only, no window.
    bool Headless = false;
    // The named instance (--instance NAME); empty for the unnamed one.
    std::string Instance;
};

struct TCommandLine {
    TStartOptions Options;
    // Set when the program is to end at once with this code: --help and
    // --version (0, text on standard output), a mistake (2, on standard error).
    std::optional<int> ExitCode;
};

// Qt's own options (-platform, -style, ...) are accepted and left in argv for
// the application object. nameProblem tells why a text cannot name an
// instance (empty when it can); such a name is a mistake.
TCommandLine ParseCommandLine(int argc, char** argv, const std::string& version,
                              const std::function<std::string(const std::string&)>& nameProblem);

} // namespace platform
