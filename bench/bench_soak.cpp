// Soak run of the whole output path against the real virtual board program:
// a sweep with no dwell through uFnc::RunSweep and the real serial transport,
// with a relay frame before every FTW1 as the window's auto-switch sends it,
// for tens of thousands of frames. Every frame the panel sent must reach the
// board whole, in order and with a good CRC. The resident memory of both
// processes is sampled after a warm-up and at the end to show any growth.
//
// Usage: bench_soak [BOARD] [FRAMES]
//   BOARD   the ad9854-board program (default: $AD9854_BOARD, else the one in
//           the build folder this program belongs to)
//   FRAMES  frames to send, at least 10000 (default 20000)
// An argument of digits only is the frame count, any other the board program.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "logic/uAD9854.h"
#include "logic/uCfg.h"
#include "logic/uFnc.h"
#include "platform/MessageLoop.h"
#include "platform/StrToInt.h"
#include "tests/support/TempConfigHome.h"
#include "tools/board/FrameDecoder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using uAD9854::CommandFrame;

constexpr std::size_t kMinimumFrames = 10000;
constexpr std::size_t kDefaultFrames = 20000;
constexpr std::size_t kWarmUpFrames = 1000;
// The sweep ends on a relay frame and FTW1 = 0, and a pass may end on the stop
// frequency: a few frames past the count the run state was asked against.
constexpr std::size_t kClosingFrames = 8;
constexpr std::uint32_t kPortEntry = uCfg::ComPortEntry;
constexpr auto kStartPatience = std::chrono::seconds(10);
// The board is done once it printed every frame, or fell silent this long.
constexpr auto kSilencePatience = std::chrono::seconds(5);
constexpr auto kExitPatience = std::chrono::seconds(5);
constexpr std::size_t kProblemsShown = 5;

// ---- Options ---------------------------------------------------------------

struct Options {
    std::string BoardProgram;
    std::size_t Frames = kDefaultFrames;
};

bool IsCount(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The board beside this program's build: <build>/bench/bench_soak -> <build>/ad9854-board.
std::string DefaultBoardProgram()
{
    if (const char* path = std::getenv("AD9854_BOARD"))
        return path;
    const fs::path self = fs::read_symlink("/proc/self/exe");
    return (self.parent_path().parent_path() / "ad9854-board").string();
}

Options ParseOptions(int argc, char** argv)
{
    Options options;
    options.BoardProgram = DefaultBoardProgram();
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (IsCount(argument))
            options.Frames = std::stoull(argument);
        else
            options.BoardProgram = argument;
    }
    if (options.Frames < kMinimumFrames)
        throw std::invalid_argument("a soak run needs at least " + std::to_string(kMinimumFrames) + " frames");
    if (access(options.BoardProgram.c_str(), X_OK) != 0)
        throw std::invalid_argument("no board program at " + options.BoardProgram
                                    + " (build ad9854-board, or name it as the first argument)");
    return options;
}

// ---- Memory ----------------------------------------------------------------

// VmRSS of /proc/<pid>/status in kB; -1 when the process is gone.
long ResidentKb(const std::string& process)
{
    std::ifstream status("/proc/" + process + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

struct MemorySample {
    long BenchKb = -1;
    long BoardKb = -1;
};

// ---- The board program -----------------------------------------------------

// The board with its standard output on a pipe. A reader thread copies the
// output into a log file, so the board never blocks on a full pipe and the
// output does not count towards this program's own memory.
class BoardProcess {
public:
    BoardProcess(const std::string& program, const std::vector<std::string>& options, const fs::path& log)
        : log_(std::fopen(log.c_str(), "w"))
    {
        if (!log_)
            throw std::runtime_error("cannot write " + log.string());
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0)
            throw std::runtime_error("cannot make a pipe");
        Spawn(program, options, pipeFds[1]);
        close(pipeFds[1]);
        output_ = pipeFds[0];
        reader_ = std::thread([this] { CopyOutput(); });
    }

    ~BoardProcess()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (reader_.joinable())
            reader_.join();
        if (output_ >= 0)
            close(output_);
        std::fclose(log_);
    }

    BoardProcess(const BoardProcess&) = delete;
    BoardProcess& operator=(const BoardProcess&) = delete;

    pid_t Pid() const { return pid_; }

    // True once the board routed the settings file and waits for frames.
    bool WaitReady()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kStartPatience, [this] { return ready_ || ended_; }) && ready_;
    }

    // Waits until the board printed count frame lines or stopped making progress.
    void WaitForFrames(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        while (frameLines_ < count && !ended_) {
            const std::size_t before = frameLines_;
            if (!changed_.wait_for(lock, kSilencePatience, [&] { return frameLines_ != before || ended_; }))
                return;
        }
    }

    // SIGTERM, then the register report and the end of the output; true when
    // the board ended by itself with exit code 0.
    bool Stop()
    {
        kill(pid_, SIGTERM);
        const bool clean = AwaitExit();
        reader_.join();
        std::fflush(log_);
        return clean;
    }

private:
    void Spawn(const std::string& program, const std::vector<std::string>& options, int stdoutFd)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
        std::vector<std::string> args{program};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        const int failed = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0) {
            pid_ = -1;
            throw std::runtime_error("cannot start " + program);
        }
    }

    bool AwaitExit()
    {
        const auto deadline = Clock::now() + kExitPatience;
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() >= deadline) {
                std::fprintf(stderr, "board did not end on SIGTERM; killed\n");
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid_ = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    void CopyOutput()
    {
        char buffer[4096];
        ssize_t count = 0;
        while ((count = read(output_, buffer, sizeof buffer)) != 0) {
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                break;
            std::fwrite(buffer, 1, static_cast<std::size_t>(count), log_);
            NoteLines(buffer, static_cast<std::size_t>(count));
        }
        const std::lock_guard lock(mutex_);
        ended_ = true;
        changed_.notify_all();
    }

    // Counts frame lines and spots the ready line as the output streams by.
    void NoteLines(const char* bytes, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            if (bytes[i] != '\n') {
                line_ += bytes[i];
                continue;
            }
            const std::lock_guard lock(mutex_);
            frameLines_ += line_.rfind('#', 0) == 0 ? 1 : 0;
            ready_ = ready_ || line_.rfind("waiting for frames", 0) == 0;
            changed_.notify_all();
            line_.clear();
        }
    }

    std::FILE* log_;
    pid_t pid_ = -1;
    int output_ = -1;
    std::thread reader_;
    std::string line_;  // reader thread only
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t frameLines_ = 0;
    bool ready_ = false;
    bool ended_ = false;
};

// ---- The panel's side ------------------------------------------------------

// Every frame the panel hands to the transport, with the check byte the
// transport adds, so it can be compared byte for byte with what the board got.
class FrameRecorder {
public:
    FrameRecorder(std::size_t capacity, pid_t board) : board_(std::to_string(board))
    {
        // Touch the whole store now, so recording adds nothing to the memory
        // measured after the warm-up.
        frames_.resize(capacity);
        frames_.clear();
    }

    void Record(const CommandFrame& frame)
    {
        if (frames_.size() == frames_.capacity())
            throw std::logic_error("more frames than the run was sized for");
        CommandFrame sent = frame;
        sent[7] = uFnc::Crc8(sent.data(), 7);
        frames_.push_back(sent);
        if (frames_.size() == kWarmUpFrames)
            warmUp_ = {ResidentKb("self"), ResidentKb(board_)};
    }

    std::size_t Count() const { return frames_.size(); }
    const std::vector<CommandFrame>& Frames() const { return frames_; }
    const MemorySample& WarmUp() const { return warmUp_; }

private:
    std::string board_;
    std::vector<CommandFrame> frames_;
    MemorySample warmUp_;
};

// The window's part, reduced to what the sweep needs: the configured port,
// RUN held until enough frames went out, the relay frame before every FTW1,
// no dwell and no window messages.
void InstallPanel(FrameRecorder& recorder, std::size_t frames)
{
    uFnc::Initialize();
    uFnc::OnNeedPort = [] {
        std::string text;
        uCfg::ReadSetting(kPortEntry, text);
        uFnc::OpenPort(static_cast<std::uint8_t>(platform::StrToInt(text) & 0xFF));
    };
    uAD9854::SendFrame = [&recorder, transport = uAD9854::SendFrame](const CommandFrame& frame) {
        recorder.Record(frame);
        transport(frame);
    };
    uFnc::OnQueryRun = [&recorder, frames](bool& running) { running = recorder.Count() < frames; };
    uAD9854::OnFreq1Write = [] { uAD9854::SetRelay(1); };
    platform::Wait = [](int) {};
    platform::ProcessMessages = [] {};
    uFnc::GeneratorValues = {1000, 0, 0, 1000000, 997, 0};
}

// The hooks point at the recorder: drop them before it goes.
void ReleasePanel()
{
    uFnc::PortDriver.reset();
    uAD9854::SendFrame = uFnc::SendFrame;
    uFnc::OnQueryRun = nullptr;
    uAD9854::OnFreq1Write = nullptr;
}

// ---- Checking the board's output -----------------------------------------------

// The command name the board prints for a frame.
std::string ExpectedName(const CommandFrame& frame)
{
    const board::CommandInfo* command = board::FindCommand(frame[0]);
    return command ? command->Name : "unknown";
}

// The frequency the board should show for an FTW1 frame: 48-bit word at 300 MHz.
double ExpectedHz(const CommandFrame& frame)
{
    long double word = 0;
    for (std::size_t i = 1; i <= 6; ++i)
        word = word * 256 + frame[i];
    return static_cast<double>(word * 300000000.0L / 281474976710656.0L);
}

// "#12 FTW1          02 00 DA 74 0D A7 41 B7  0x00DA740DA741 = 1000000.000 Hz"
struct FrameLine {
    std::size_t Number = 0;
    std::string Name;
    CommandFrame Bytes{};
    std::string Outcome;
};

std::optional<FrameLine> ParseFrameLine(const std::string& line)
{
    std::istringstream in(line.substr(1));
    FrameLine parsed;
    if (!(in >> parsed.Number >> parsed.Name))
        return std::nullopt;
    for (std::uint8_t& byte : parsed.Bytes) {
        unsigned value = 0;
        if (!(in >> std::hex >> value) || value > 0xFF)
            return std::nullopt;
        byte = static_cast<std::uint8_t>(value);
    }
    std::getline(in >> std::ws, parsed.Outcome);
    return parsed;
}

// The Hz figure of "0x... = 1000000.000 Hz"; NaN when the outcome has none.
double ShownHz(const std::string& outcome)
{
    const std::size_t equals = outcome.find(" = ");
    if (equals == std::string::npos || outcome.size() < 3 || outcome.compare(outcome.size() - 3, 3, " Hz") != 0)
        return std::nan("");
    return std::strtod(outcome.c_str() + equals + 3, nullptr);
}

struct Verdict {
    std::size_t FramesReceived = 0;
    std::size_t Mismatches = 0;
    std::size_t CrcErrors = 0;
    std::size_t UnknownCommands = 0;
    std::size_t IncompleteFrames = 0;
    std::size_t OtherLines = 0;
    std::optional<std::size_t> ReportedFrames;
    std::optional<std::size_t> ReportedApplied;
    std::vector<std::string> Problems;

    void Note(std::size_t& counter, const std::string& what)
    {
        ++counter;
        if (Problems.size() < kProblemsShown)
            Problems.push_back(what);
    }
};

// Why the board's line differs from the frame sent at the same place, or empty.
std::string FrameDifference(const FrameLine& got, const CommandFrame& sent, std::size_t index)
{
    if (got.Number != index + 1)
        return "frame number " + std::to_string(got.Number) + ", expected " + std::to_string(index + 1);
    if (got.Name != ExpectedName(sent))
        return "command " + got.Name + ", expected " + ExpectedName(sent);
    if (got.Bytes != sent)
        return "bytes differ from the frame sent";
    if (sent[0] == uAD9854::cmdFrequency1 && !(std::fabs(ShownHz(got.Outcome) - ExpectedHz(sent)) <= 0.001))
        return "frequency differs, expected " + std::to_string(ExpectedHz(sent)) + " Hz";
    return {};
}

void CheckFrameLine(const std::string& line, const std::vector<CommandFrame>& sent, Verdict& verdict)
{
    const std::size_t index = verdict.FramesReceived++;
    const std::optional<FrameLine> got = ParseFrameLine(line);
    if (!got)
        return verdict.Note(verdict.OtherLines, "unreadable frame line: " + line);
    if (got->Outcome.rfind("CRC error", 0) == 0)
        return verdict.Note(verdict.CrcErrors, line);
    if (got->Outcome.rfind("unknown command", 0) == 0)
        return verdict.Note(verdict.UnknownCommands, line);
    if (index >= sent.size())
        return verdict.Note(verdict.Mismatches, "frame never sent: " + line);
    const std::string difference = FrameDifference(*got, sent[index], index);
    if (!difference.empty())
        verdict.Note(verdict.Mismatches, difference + ": " + line);
}

// "register state after 20002 frames (20002 applied):"
void ReadReportHead(const std::string& line, Verdict& verdict)
{
    std::size_t frames = 0;
    std::size_t applied = 0;
    if (std::sscanf(line.c_str(), "register state after %zu frames (%zu applied)", &frames, &applied) == 2) {
        verdict.ReportedFrames = frames;
        verdict.ReportedApplied = applied;
    }
}

// Lines that say nothing about single frames: the start-up lines and the register report.
bool IsSurroundingLine(const std::string& line)
{
    static const char* const prefixes[] = {"AD9854 virtual board on ", "settings ", "link ",
                                           "waiting for frames",      "  "};
    for (const char* prefix : prefixes) {
        if (line.rfind(prefix, 0) == 0)
            return true;
    }
    return false;
}

Verdict CheckBoardOutput(const fs::path& log, const std::vector<CommandFrame>& sent)
{
    Verdict verdict;
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind('#', 0) == 0)
            CheckFrameLine(line, sent, verdict);
        else if (line.rfind("incomplete frame", 0) == 0)
            verdict.Note(verdict.IncompleteFrames, line);
        else if (line.rfind("register state after ", 0) == 0)
            ReadReportHead(line, verdict);
        else if (!IsSurroundingLine(line))
            verdict.Note(verdict.OtherLines, "unexpected line: " + line);
    }
    if (verdict.FramesReceived != sent.size())
        verdict.Note(verdict.Mismatches, "board received " + std::to_string(verdict.FramesReceived)
                                             + " frames, " + std::to_string(sent.size()) + " were sent");
    return verdict;
}

bool Passed(const Verdict& verdict, std::size_t sent, bool boardEndedCleanly)
{
    return boardEndedCleanly && verdict.FramesReceived == sent && verdict.Mismatches == 0 && verdict.CrcErrors == 0
        && verdict.UnknownCommands == 0 && verdict.IncompleteFrames == 0 && verdict.OtherLines == 0
        && verdict.ReportedFrames == sent && verdict.ReportedApplied == sent
        && uFnc::TransportStatus.FramesDropped == 0 && uFnc::TransportStatus.FramesSent == sent;
}

// ---- Report --------------------------------------------------------------------

std::size_t CountCommand(const std::vector<CommandFrame>& frames, std::uint8_t command)
{
    std::size_t count = 0;
    for (const CommandFrame& frame : frames)
        count += frame[0] == command ? 1 : 0;
    return count;
}

std::string ReportedText(const std::optional<std::size_t>& value)
{
    return value ? std::to_string(*value) : "missing";
}

void PrintMemory(const char* who, long warmUpKb, long endKb)
{
    std::printf("RSS %-17s warm-up %ld kB, end %ld kB, growth %+ld kB\n", who, warmUpKb, endKb, endKb - warmUpKb);
}

struct RunFigures {
    std::size_t Requested = 0;
    double Seconds = 0;
    MemorySample WarmUp;
    MemorySample End;
    bool BoardEndedCleanly = false;
};

void PrintReport(const RunFigures& run, const std::vector<CommandFrame>& sent, const Verdict& verdict, bool passed)
{
    const std::size_t steps = CountCommand(sent, uAD9854::cmdFrequency1);
    std::printf("frames requested      %zu (sweep 1000..1000000 Hz step 997, dwell 0, relay before each FTW1)\n",
                run.Requested);
    std::printf("frames sent           %zu (FTW1 %zu, relay %zu)\n", sent.size(), steps,
                CountCommand(sent, uAD9854::cmdRelay));
    std::printf("transport             %llu delivered, %llu dropped\n",
                static_cast<unsigned long long>(uFnc::TransportStatus.FramesSent),
                static_cast<unsigned long long>(uFnc::TransportStatus.FramesDropped));
    std::printf("frames received       %zu (board's report: %s received, %s applied)\n", verdict.FramesReceived,
                ReportedText(verdict.ReportedFrames).c_str(), ReportedText(verdict.ReportedApplied).c_str());
    std::printf("mismatches            %zu\n", verdict.Mismatches);
    std::printf("bad lines             CRC errors %zu, unknown commands %zu, incomplete frames %zu, other %zu\n",
                verdict.CrcErrors, verdict.UnknownCommands, verdict.IncompleteFrames, verdict.OtherLines);
    std::printf("board exit            %s\n", run.BoardEndedCleanly ? "clean (code 0 on SIGTERM)" : "NOT clean");
    std::printf("elapsed               %.3f s\n", run.Seconds);
    std::printf("frames/s              %.0f\n", static_cast<double>(sent.size()) / run.Seconds);
    std::printf("sweep steps/s         %.0f\n", static_cast<double>(steps) / run.Seconds);
    PrintMemory("bench", run.WarmUp.BenchKb, run.End.BenchKb);
    PrintMemory("board", run.WarmUp.BoardKb, run.End.BoardKb);
    for (const std::string& problem : verdict.Problems)
        std::printf("problem: %s\n", problem.c_str());
    std::printf("%s\n", passed ? "PASS" : "FAIL");
}

std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int RunSoak(const Options& options)
{
    TempConfigHome config;
    config.WriteSettingsFile("[COMPORT]\nCOM=5\n");
    const fs::path log = fs::path(config.Path()) / "board-output.txt";
    const std::string link = (fs::path(config.Path()) / "board-link").string();
    BoardProcess board(options.BoardProgram, {"--link", link, "--settings", config.SettingsFile()}, log);
    if (!board.WaitReady()) {
        board.Stop();
        throw std::runtime_error("the board did not come up; it printed:\n" + ReadFile(log));
    }

    FrameRecorder recorder(options.Frames + kClosingFrames, board.Pid());
    InstallPanel(recorder, options.Frames);
    RunFigures run;
    run.Requested = options.Frames;
    const auto start = Clock::now();
    uFnc::RunSweep();
    run.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ReleasePanel();

    board.WaitForFrames(recorder.Count());
    run.WarmUp = recorder.WarmUp();
    run.End = {ResidentKb("self"), ResidentKb(std::to_string(board.Pid()))};
    run.BoardEndedCleanly = board.Stop();

    const Verdict verdict = CheckBoardOutput(log, recorder.Frames());
    const bool passed = Passed(verdict, recorder.Count(), run.BoardEndedCleanly);
    std::printf("board                 %s\n", options.BoardProgram.c_str());
    PrintReport(run, recorder.Frames(), verdict, passed);
    return passed ? EXIT_SUCCESS : EXIT_FAILURE;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return RunSoak(ParseOptions(argc, argv));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_soak: %s\nFAIL\n", error.what());
        return EXIT_FAILURE;
    }
}
