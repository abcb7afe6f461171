// ad9854-ctl: sends SCPI commands to a running AD9854 panel and prints the
// replies of its queries. After each command it reads the panel's error queue;
// errors go to standard error. Exit code 0: all went well; 1: an error (a
// refused command, a timeout, a lost connection, a bad option); 2: no panel
// listens at the address. --instance finds a named instance's port in its
// settings, --list shows the instances of this user.
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "logic/uCfg.h"
#include "logic/uInstance.h"
#include "logic/uRemoteCfg.h"
#include "platform/FolderLock.h"
#include "platform/ProfileFile.h"

namespace {

// Exit codes besides 0: 1 for a failed command, a timeout, a lost connection or a bad option; 2
// when no panel can be reached or named.
constexpr int ExitError = 1;
constexpr int ExitNoPanel = 2;

// PortGiven tells an explicit --port apart from the default, so that it can be refused together
// with --instance.
struct TOptions {
    std::string Host = "127.0.0.1";
    std::string Port = "5025";
    bool PortGiven = false;
    std::optional<std::string> Instance;
    bool List = false;
    double TimeoutSeconds = 5;
    // The commands, in the order they were given; those read with "-" sit where the "-" stood.
    std::vector<std::string> Commands;
};

const char* const Usage = "Usage: ad9854-ctl [--host H] [--port P | --instance NAME] [--timeout S] COMMAND...\n"
                          "       ad9854-ctl --list\n"
                          "Sends each COMMAND as one SCPI line to the AD9854 panel and prints the replies\n"
                          "of queries. A COMMAND of - reads the commands from standard input, one a line.\n"
                          "  --host H         address of the panel (default 127.0.0.1)\n"
                          "  --port P         its SCPI port (default 5025)\n"
                          "  --instance NAME  the panel started with --instance NAME: its port is read\n"
                          "                   from that instance's settings\n"
                          "  --timeout S      seconds to wait for a reply (default 5)\n"
                          "  --list           show the instances of this user: port, device, panel\n"
                          "Example: ad9854-ctl 'FREQ 125 kHz' 'OUTP ON' 'FREQ?'\n";

// Carries the exit code with the message; main returns Code() after printing what().
class EFailure : public std::runtime_error {
public:
    EFailure(int code, const std::string& text) : std::runtime_error(text), code_(code) {}
    int Code() const { return code_; }

private:
    int code_;
};

// Returns nothing after printing the usage for --help, and main then exits with 0.
std::optional<TOptions> ParseOptions(int argc, char** argv)
{
    TOptions options;
    for (int n = 1; n < argc; ++n) {
        const std::string argument = argv[n];
        // Takes the value from "--name=value" or from the next argument: "--port=5026" and "--port
        // 5026" both give "5026".
        const auto value = [&](const char* name) -> std::string {
            const std::string prefix = std::string(name) + "=";
            if (argument.rfind(prefix, 0) == 0)
                return argument.substr(prefix.size());
            if (n + 1 >= argc)
                throw EFailure(ExitError, std::string(name) + " needs a value");
            return argv[++n];
        };
        if (argument == "--help" || argument == "-h") {
            std::cout << Usage;
            return std::nullopt;
        } else if (argument == "--host" || argument.rfind("--host=", 0) == 0) {
            options.Host = value("--host");
        } else if (argument == "--port" || argument.rfind("--port=", 0) == 0) {
            options.Port = value("--port");
            options.PortGiven = true;
        } else if (argument == "--instance" || argument.rfind("--instance=", 0) == 0) {
            options.Instance = value("--instance");
            if (const std::string problem = uInstance::NameProblem(*options.Instance); !problem.empty())
                throw EFailure(ExitError, "invalid instance name '" + *options.Instance + "': " + problem);
        } else if (argument == "--list") {
            options.List = true;
        } else if (argument == "--timeout" || argument.rfind("--timeout=", 0) == 0) {
            const std::string text = value("--timeout");
            char* end = nullptr;
            // The whole text must parse as a number above 0; a NaN fails !(x > 0) as well.
            options.TimeoutSeconds = std::strtod(text.c_str(), &end);
            if (end == text.c_str() || *end != '\0' || !(options.TimeoutSeconds > 0))
                throw EFailure(ExitError, "--timeout needs a number of seconds above 0, not '" + text + "'");
        } else if (argument == "-") {
            // Reads standard input to its end, strips a trailing CR from each line and skips lines
            // made only of blanks and tabs.
            for (std::string line; std::getline(std::cin, line);) {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                if (line.find_first_not_of(" \t") != std::string::npos)
                    options.Commands.push_back(line);
            }
        } else if (argument.size() > 1 && argument[0] == '-' && argument[1] == '-') {
            throw EFailure(ExitError, "unknown option " + argument + "\n" + Usage);
        } else {
            options.Commands.push_back(argument);
        }
    }
    if (options.Instance && options.PortGiven)
        throw EFailure(ExitError, "--instance and --port name the panel twice: give one of them");
    // --list alone is allowed; any other run needs at least one command.
    if (options.Commands.empty() && !options.List)
        throw EFailure(ExitError, std::string("no command given\n") + Usage);
    return options;
}

// How to start the panel the options name.
std::string StartHint(const TOptions& options)
{
    const std::string instance = options.Instance ? " --instance " + *options.Instance : "";
    return "Start one with 'ad9854" + instance + "' or, without a display, 'ad9854 --headless" + instance + "'";
}

// The remote port a named instance stored when it first started.
std::string InstancePort(const TOptions& options)
{
    // An absent PORT entry is reported as a first start that has not happened yet, before the
    // remote settings are parsed. All three failures here exit with code 2.
    const std::string& name = *options.Instance;
    const std::string file = uInstance::SettingsFileOf(name);
    if (platform::ReadProfileString(file, "REMOTE", "PORT", "").empty())
        throw EFailure(ExitNoPanel,
                       "the instance " + name + " has no remote port in " + file
                           + " yet: it gets one when it first starts. " + StartHint(options) + ".");
    const uRemoteCfg::TRemoteSettings remote = uRemoteCfg::ReadRemoteSettingsFrom(file);
    if (!remote.Problem.empty())
        throw EFailure(ExitNoPanel, "the instance " + name + " does not listen: " + remote.Problem);
    if (!remote.Enabled)
        throw EFailure(ExitNoPanel,
                       "remote control of the instance " + name + " is switched off ([REMOTE] ENABLED=0 in " + file
                           + ")");
    return std::to_string(remote.Port);
}

// One line per instance: name, remote port, the device of its COM port and
// whether a panel holds it.
void ListInstances()
{
    const std::vector<std::string> names = uInstance::Names();
    if (names.empty()) {
        std::cout << "no instances in " << uInstance::BaseFolder() << '\n';
        return;
    }
    // At least 9 wide, the length of "(unnamed)", so the table's columns line up.
    int width = 9;
    for (const std::string& name : names)
        width = std::max(width, static_cast<int>(name.size()));
    std::printf("%-*s  %-5s  %-7s  %s\n", width, "INSTANCE", "PORT", "PANEL", "DEVICE");
    for (const std::string& name : names) {
        const std::string file = uInstance::SettingsFileOf(name);
        const uRemoteCfg::TRemoteSettings remote = uRemoteCfg::ReadRemoteSettingsFrom(file);
        // The unnamed instance is treated as having a port even without a PORT entry.
        const bool hasPort = name.empty() || !platform::ReadProfileString(file, "REMOTE", "PORT", "").empty();
        const std::string port = !remote.Enabled ? "off" : hasPort ? std::to_string(remote.Port) : "-";
        const pid_t holder = platform::FolderHolder(uInstance::SettingsFolderOf(name));
        // A positive holder is printed as its process number, a negative one as "running", and 0
        // as "-".
        const std::string panel = holder > 0 ? std::to_string(holder) : holder < 0 ? "running" : "-";
        const unsigned com = uCfg::ConfiguredComNumber(file);
        const std::string device = "COM" + std::to_string(com) + " = " + uCfg::ComDevice(com, file);
        std::printf("%-*s  %-5s  %-7s  %s\n", width, name.empty() ? "(unnamed)" : name.c_str(), port.c_str(),
                    panel.c_str(), device.c_str());
    }
    // Flushes the table before any commands given together with --list are sent.
    std::fflush(stdout);
}

// Owns the socket to the panel. It resolves the host, tries each address in turn until one
// connects, and keeps bytes received after a line's newline for the next ReadLine.
class TConnection {
public:
    // Seconds become milliseconds: 5 gives 5000, and fractions below a millisecond are cut off.
    TConnection(const TOptions& options) : timeoutMs_(static_cast<int>(options.TimeoutSeconds * 1000))
    {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (const int error = getaddrinfo(options.Host.c_str(), options.Port.c_str(), &hints, &found); error != 0)
            throw EFailure(ExitNoPanel, "cannot find " + options.Host + " port " + options.Port + ": " +
                                            gai_strerror(error));
        int lastErrno = 0;
        // The loop stops at the first address that connects. lastErrno keeps the last connect
        // failure for the message below.
        for (addrinfo* address = found; address != nullptr && fd_ < 0; address = address->ai_next) {
            fd_ = socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
            if (fd_ >= 0 && connect(fd_, address->ai_addr, address->ai_addrlen) != 0) {
                lastErrno = errno;
                close(fd_);
                fd_ = -1;
            }
        }
        freeaddrinfo(found);
        if (fd_ < 0)
            throw EFailure(ExitNoPanel,
                           "no AD9854 panel listens on " + options.Host + " port " + options.Port + " ("
                               + std::strerror(lastErrno) + "). " + StartHint(options)
                               + "; remote control must be on in its Config tab.");
    }
    ~TConnection()
    {
        if (fd_ >= 0)
            close(fd_);
    }

    // Loops because send may take only part of the data. MSG_NOSIGNAL turns a closed peer into an
    // error return instead of SIGPIPE.
    void SendLine(const std::string& line)
    {
        const std::string data = line + "\n";
        for (std::size_t sent = 0; sent < data.size();) {
            const ssize_t count = send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                throw EFailure(ExitError, std::string("the panel closed the connection: ") + std::strerror(errno));
            sent += static_cast<std::size_t>(count);
        }
    }

    std::string ReadLine()
    {
        // One deadline covers the whole line, so a line arriving in several pieces must still be
        // complete within the timeout.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
        for (;;) {
            if (const std::size_t end = buffer_.find('\n'); end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd wait{fd_, POLLIN, 0};
            // Once the time is used up, poll is not called and the wait counts as a timeout.
            const int ready = left.count() > 0 ? poll(&wait, 1, static_cast<int>(left.count())) : 0;
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready == 0)
                throw EFailure(ExitError, "no reply from the panel within the timeout");
            char chunk[4096];
            const ssize_t count = recv(fd_, chunk, sizeof chunk, 0);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                throw EFailure(ExitError, "the panel closed the connection");
            buffer_.append(chunk, static_cast<std::size_t>(count));
        }
    }

private:
    int fd_ = -1;
    int timeoutMs_;
    std::string buffer_;
};

// <code>,"<text>": the form of an error queue entry.
bool IsErrorEntry(const std::string& line)
{
    std::size_t at = 0;
    if (at < line.size() && (line[at] == '-' || line[at] == '+'))
        ++at;
    const std::size_t digits = at;
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])))
        ++at;
    return at > digits && line.size() >= at + 3 && line[at] == ',' && line[at + 1] == '"' && line.back() == '"';
}

// Case-insensitive search for "ERR" anywhere in the command, so a command that queries the error
// queue itself has its first line printed as a reply rather than taken as the answer to the error
// query.
bool MentionsErrorQueue(const std::string& command)
{
    std::string upper = command;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper.find("ERR") != std::string::npos;
}

// Sends one command, prints its reply, reports its errors. False on an error.
bool RunCommand(TConnection& connection, const std::string& command)
{
    if (command.find('\n') != std::string::npos)
        throw EFailure(ExitError, "a command must be one line");
    // The error query after the command marks where its replies end: a
    // command without a reply (or a query that failed) answers nothing.
    connection.SendLine(command);
    connection.SendLine("SYSTem:ERRor?");
    std::string line = connection.ReadLine();
    if (!IsErrorEntry(line) || MentionsErrorQueue(command)) {
        std::cout << line << '\n' << std::flush;
        line = connection.ReadLine();
    }
    bool ok = true;
    // Each error entry goes to stderr and the queue is asked again until it reports code 0: for an
    // unknown command this prints one entry such as -113,"Undefined header" and then reads 0,"No
    // error".
    while (line.rfind("0,", 0) != 0 && line.rfind("+0,", 0) != 0) {
        std::cerr << "ad9854-ctl: " << command << ": " << line << '\n';
        ok = false;
        connection.SendLine("SYSTem:ERRor?");
        line = connection.ReadLine();
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        std::optional<TOptions> options = ParseOptions(argc, argv);
        if (!options)
            return 0;
        // The list is printed first; the commands given with it still run afterwards.
        if (options->List) {
            ListInstances();
            if (options->Commands.empty())
                return 0;
        }
        // The instance's stored port replaces the default 5025.
        if (options->Instance)
            options->Port = InstancePort(*options);
        TConnection connection(*options);
        bool ok = true;
        for (const std::string& command : options->Commands)
            ok = RunCommand(connection, command) && ok;
        return ok ? 0 : ExitError;
    } catch (const EFailure& failure) {
        std::cerr << "ad9854-ctl: " << failure.what() << '\n';
        return failure.Code();
    }
}
