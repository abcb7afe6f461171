// ad9854-board: a virtual AD9854 generator board on a pseudo-terminal. It
// prints every frame the panel sends, decoded, and keeps the register
// contents those frames set.
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "logic/uCfg.h"
#include "tools/board/FrameAssembler.h"
#include "tools/board/FrameDecoder.h"
#include "tools/board/PortSettings.h"
#include "tools/board/RampModel.h"
#include "tools/board/VirtualPort.h"

namespace {

using Clock = std::chrono::steady_clock;

// Command-line settings. The optional fields stay empty unless their option is given.
struct Options {
    std::optional<std::string> LinkPath;
    std::optional<std::string> SettingsFile;
    std::optional<std::string> RampOutput;
    std::size_t ExitAfter = 0;  // frames; 0: run until a signal
    bool Help = false;
};

// stdout is line-buffered in main, so each printed line is flushed as soon as its newline is
// written.
void PrintLine(const std::string& line)
{
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
}

void PrintHelp()
{
    PrintLine("Usage: ad9854-board [--link PATH] [--settings FILE] [--exit-after N]\n"
              "                    [--ramp-output FILE]\n"
              "\n"
              "A virtual AD9854 generator board on a pseudo-terminal. It prints the device\n"
              "path, then one line per 8-byte frame it receives: frame number, command,\n"
              "bytes, register value and meaning, or the CRC error. A partial frame followed\n"
              "by a pause is discarded. The register state is printed on SIGUSR1 and at exit.\n"
              "\n"
              "  --link PATH      also make PATH a symbolic link to the device (replacing a\n"
              "                   link left there); removed at exit\n"
              "  --settings FILE  point the panel's COM port at the board: write\n"
              "                   [COMPORT] COM<n>=<device> into FILE (the link path when\n"
              "                   --link is given), where n is the port FILE's [COMPORT] COM\n"
              "                   entry selects (5 when there is none)\n"
              "  --exit-after N   end after N frames\n"
              "  --ramp-output FILE\n"
              "                   each time a control register frame starts a ramp (ramped\n"
              "                   FSK mode), write one pass of it to FILE as the chip makes\n"
              "                   it: lines 'clocks seconds hz', one per step (at most\n"
              "                   200000, spread evenly), the turn and the pass's end included\n"
              "  --help           this text\n"
              "\n"
              "Pointing the panel at the board: the panel opens COM<n> through the\n"
              "[COMPORT] COM<n> entry of its settings file, here\n"
              "  "
              + uCfg::SettingsFilePath()
              + "\n"
                "Start the board before the panel with, for example,\n"
                "  ad9854-board --link /tmp/ad9854-board --settings "
              + uCfg::SettingsFilePath()
              + "\n"
                "or write COM<n>=<device path> under [COMPORT] by hand.\n"
                "Ctrl-C or SIGTERM ends the board with exit code 0.");
}

// Zero is rejected because ExitAfter uses 0 to mean no limit. A number too large for unsigned long
// long makes stoull throw, and ParseOptions turns that into the same error message.
std::size_t ParseCount(const std::string& text)
{
    // stoull would take blanks and a minus sign; only plain digits are a count.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        throw std::invalid_argument(text);
    const unsigned long long count = std::stoull(text);
    if (count == 0)
        throw std::invalid_argument("");
    return static_cast<std::size_t>(count);
}

// Every option except --help takes the next argument as its value, so an option in last place
// without a value is reported as unknown or missing. An option given twice keeps its last value.
Options ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            options.Help = true;
            continue;
        }
        if (i + 1 >= argc)
            throw std::runtime_error("unknown option or missing value: " + option + " (see --help)");
        // The value is consumed before the option name is checked, so an unknown option also uses
        // up the argument after it.
        const std::string value = argv[++i];
        if (option == "--link")
            options.LinkPath = value;
        else if (option == "--settings")
            options.SettingsFile = value;
        else if (option == "--ramp-output")
            options.RampOutput = value;
        else if (option == "--exit-after") {
            try {
                options.ExitAfter = ParseCount(value);
            } catch (const std::exception&) {
                throw std::runtime_error("--exit-after needs a positive number, not " + value);
            }
        } else
            throw std::runtime_error("unknown option " + option + " (see --help)");
    }
    return options;
}

// Signals arrive as readable data on a descriptor, so the frame loop handles
// them between reads instead of inside a handler.
class SignalSource {
public:
    // The signals must be blocked before the signalfd is made; otherwise they would take their
    // default action instead of queueing on the descriptor.
    SignalSource()
    {
        sigset_t set;
        sigemptyset(&set);
        for (int signal : kSignals)
            sigaddset(&set, signal);
        if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0)
            throw std::system_error(errno, std::generic_category(), "cannot block signals");
        // A shell script that starts the board in the background has it ignore
        // SIGINT, and an ignored signal never reaches the descriptor; Ctrl-C
        // should still end the board cleanly.
        for (int signal : kSignals)
            std::signal(signal, SIG_DFL);
        fd_.Reset(signalfd(-1, &set, SFD_CLOEXEC));
        if (fd_.Get() < 0)
            throw std::system_error(errno, std::generic_category(), "cannot receive signals");
    }
    int Fd() const { return fd_.Get(); }
    // Returns 0 when a whole signalfd_siginfo could not be read; HandleSignal ignores 0.
    int Take()
    {
        signalfd_siginfo info{};
        return read(fd_.Get(), &info, sizeof info) == sizeof info ? static_cast<int>(info.ssi_signo) : 0;
    }

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGUSR1};
    board::OwnedFd fd_;
};

// Runs the frame loop: it feeds the master's bytes to the frame assembler and applies the finished
// frames to its BoardState. It does not own the master descriptor; the VirtualPort must outlive
// it.
class Board {
public:
    Board(int masterFd, std::size_t exitAfter, std::optional<std::string> rampOutput)
        : masterFd_(masterFd), exitAfter_(exitAfter), rampOutput_(std::move(rampOutput))
    {
    }

    // Reads and reports frames until a stop signal, the frame limit or a dead link.
    void Run(SignalSource& signals)
    {
        while (!done_) {
            pollfd fds[] = {{masterFd_, POLLIN, 0}, {signals.Fd(), POLLIN, 0}};
            // One wait covers the link, signals and the timeout for a partial frame, so all three
            // are handled on one thread.
            if (poll(fds, 2, PollTimeoutMs()) < 0) {
                if (errno == EINTR)
                    continue;
                throw std::system_error(errno, std::generic_category(), "poll");
            }
            // A signal is handled before the link is read in the same round, but a stop signal
            // only sets done_: bytes that are already ready are still read.
            if (fds[1].revents & POLLIN)
                HandleSignal(signals.Take());
            // A hangup or error also leads to a read, so a dead link shows up as a failed read and
            // ends the loop with an exception.
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR))
                ReadLink();
            // Runs every round, including the one where poll timed out, which is how a stale
            // partial frame gets dropped.
            DropStalePartialFrame();
        }
    }

    void PrintState() const
    {
        for (const std::string& line : board::RegisterReport(state_))
            PrintLine(line);
    }

private:
    // Waits without limit while no frame is open, else until the resync pause ends.
    int PollTimeoutMs() const
    {
        if (!assembler_.HasPartialFrame())
            return -1;
        // Rounded up so poll does not wake just before the pause ends and go round again: 12.3 ms
        // left becomes 13. Time already past gives 0.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(lastByte_ + kPause - Clock::now());
        return std::max<int>(0, static_cast<int>(left.count()));
    }

    void DropStalePartialFrame()
    {
        if (assembler_.HasPartialFrame() && Clock::now() >= lastByte_ + kPause)
            PrintLine(board::IncompleteFrameText(assembler_.DropPartialFrame()));
    }

    void HandleSignal(int signal)
    {
        if (signal == SIGUSR1)
            PrintState();
        else if (signal != 0)
            done_ = true;
    }

    // A read of 0 bytes means the link has ended and is reported as EIO. EINTR and EAGAIN only
    // skip this round.
    void ReadLink()
    {
        std::uint8_t buffer[4096];
        const ssize_t count = read(masterFd_, buffer, sizeof buffer);
        if (count < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        if (count <= 0)
            throw std::system_error(count < 0 ? errno : EIO, std::generic_category(), "reading the link");
        // The pause is measured from the last bytes read, so a frame still arriving in slow pieces
        // is not dropped.
        lastByte_ = Clock::now();
        for (const auto& frame : assembler_.Push(buffer, static_cast<std::size_t>(count))) {
            // The applied count from before the frame shows whether DecodeFrame actually applied
            // it. Only an applied control frame can change the ramp.
            const std::size_t applied = state_.FramesApplied;
            PrintLine(board::DecodeFrame(frame, state_));
            if (frame[0] == uAD9854::cmdControl && state_.FramesApplied > applied)
                ReportRamp();
            // The limit is checked after each frame; when it is reached, the frames still waiting
            // from the same read are not decoded.
            if (exitAfter_ != 0 && state_.FramesReceived >= exitAfter_) {
                done_ = true;
                return;
            }
        }
    }

    // A control register frame is what sets the chip ramping (or holds it).
    void ReportRamp()
    {
        const std::optional<board::RampSetting> ramp = board::RampOf(state_.Image);
        if (!ramp)
            return;
        // The pass is on file before the line says so: a reader of the
        // line may go for the file at once.
        if (rampOutput_ && !ramp->Cleared)
            WriteRampPass(*ramp);
        PrintLine(board::RampText(*ramp));
    }

    void WriteRampPass(const board::RampSetting& ramp) const
    {
        // "w" truncates the file, so each new ramp replaces the pass written before.
        std::FILE* file = std::fopen(rampOutput_->c_str(), "w");
        if (!file) {
            PrintLine("cannot write " + *rampOutput_ + ": " + std::strerror(errno));
            return;
        }
        // The header lines start with '#'; after them each line holds clocks, seconds (clocks /
        // SystemClockHz) and hertz.
        std::fprintf(file, "# %s\n# clocks seconds hz\n", board::RampText(ramp).c_str());
        const double clockHz = static_cast<double>(uAd9854Df::SystemClockHz);
        for (const board::RampPoint& point : board::RampPass(ramp))
            std::fprintf(file, "%lld %.12f %.3f\n", static_cast<long long>(point.Clock), point.Clock / clockHz,
                         board::FrequencyOfWord(point.Word, false));
        // A write error on buffered output may only show up when the file is closed, so the result
        // of fclose is reported too.
        if (std::fclose(file) != 0)
            PrintLine("cannot write " + *rampOutput_ + ": " + std::strerror(errno));
    }

    static constexpr auto kPause = std::chrono::milliseconds(board::kResyncPauseMs);

    int masterFd_;
    std::size_t exitAfter_;
    std::optional<std::string> rampOutput_;
    board::FrameAssembler assembler_;
    board::BoardState state_;
    // Read only while a partial frame is open, and that needs bytes, which set this value first.
    Clock::time_point lastByte_{};
    bool done_ = false;
};

// The signals are blocked first, before the port exists. Objects are destroyed in reverse order,
// so the link is removed both on a normal return and when an exception leaves this function.
int RunBoard(const Options& options)
{
    SignalSource signals;
    board::VirtualPort port;
    PrintLine("AD9854 virtual board on " + port.DevicePath());
    // When a link is asked for, the panel is given the link's stable name rather than the
    // pseudo-terminal's own path.
    const std::string deviceForPanel = options.LinkPath.value_or(port.DevicePath());
    // The settings come first: whoever waits for the link to appear may start the panel at once.
    if (options.SettingsFile) {
        const std::string key = board::RouteConfiguredPort(*options.SettingsFile, deviceForPanel);
        PrintLine("settings " + *options.SettingsFile + ": [COMPORT] " + key + "=" + deviceForPanel);
    }
    std::unique_ptr<board::DeviceLink> link;
    if (options.LinkPath) {
        link = std::make_unique<board::DeviceLink>(*options.LinkPath, port.DevicePath());
        PrintLine("link " + *options.LinkPath + " -> " + port.DevicePath());
    }
    PrintLine("waiting for frames (Ctrl-C ends)");
    Board board(port.MasterFd(), options.ExitAfter, options.RampOutput);
    board.Run(signals);
    // Reached only when the loop ends normally; an exception from Run skips the final register
    // report.
    board.PrintState();
    return EXIT_SUCCESS;
}

} // namespace

int main(int argc, char** argv)
{
    // A parent reading the output through a pipe sees every line at once.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // With SIGPIPE ignored, output to a reader that has gone away fails with an error instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        const Options options = ParseOptions(argc, argv);
        if (options.Help) {
            PrintHelp();
            return EXIT_SUCCESS;
        }
        return RunBoard(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ad9854-board: %s\n", error.what());
        return EXIT_FAILURE;
    }
}
