// Sweep steps per second through the real serial transport, with no dwell:
// each step is a relay frame (as the window's auto-switch sends it before
// every FTW1 write) and the FTW1 frame. A pseudo-terminal stands in for the
// board, drained by a reader thread so the writer never waits for room.
// At 9600 baud two 8-byte frames take 16.7 ms, which limits a real line to 60
// steps per second; the figure here shows how far below that limit the
// software's own cost per step stays.
//
// The same run also sweeps with the progress display following the sweep (its
// widget shown, refreshed at its own pace), in alternating rounds so drift of
// the machine hits both alike, and reports what the display costs.
// Runs on the offscreen platform unless a display is given.

#include <QApplication>
#include <QTimer>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "logic/uAD9854.h"
#include "logic/uFnc.h"
#include "logic/uSweep.h"
#include "platform/ErrorDisplay.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/TempConfigHome.h"
#include "ui/SweepProgressView.h"

namespace {

// Rounds of about a second, so the display refreshes several times in each.
constexpr int StepsPerRound = 60000;
constexpr int Rounds = 4;  // of each kind, alternating
constexpr int FramesPerStep = 2;
constexpr double LineStepsPerSecond = 9600.0 / (10.0 * 8.0 * FramesPerStep);

// The window's side, reduced to what the sweep needs: the port, the run state
// (running until the round's FTW1 writes are done) and the relay frame before each.
void FillHooks(int& stepsDone, int& roundEnd)
{
    uFnc::OnNeedPort = [] { uFnc::OpenPort(5); };
    uFnc::OnQueryRun = [&](bool& running) { running = stepsDone < roundEnd; };
    uAD9854::OnFreq1Write = [&stepsDone] {
        ++stepsDone;
        uAD9854::RelayState = 1;
        uAD9854::SetRelay(uAD9854::RelayState);
    };
}

// Processor time of the sweeping thread, system calls included: other
// programs on a busy machine stretch the wall time of a round but hardly this.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

struct TRate {
    int Steps = 0;
    double Seconds = 0;     // processor time of the sweeping thread
    double WallSeconds = 0;
    double PerSecond() const { return Steps / Seconds; }
    double PerWallSecond() const { return Steps / WallSeconds; }
    void Add(int steps, double seconds, double wallSeconds)
    {
        Steps += steps;
        Seconds += seconds;
        WallSeconds += wallSeconds;
    }
};

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TempConfigHome config;
    platform::TApplication app(argc, argv);
    PseudoTerminal board;
    uFnc::Initialize();
    RouteComPortTo(5, board.DevicePath());
    int stepsDone = 0;
    int roundEnd = 0;
    FillHooks(stepsDone, roundEnd);
    // One long pass: the sweep never reaches its stop frequency during the run.
    uFnc::GeneratorValues = {1000, 0, 0, 99999999, 1000, 0};

    TSweepProgressView view;
    view.resize(400, 60);
    view.show();
    QApplication::processEvents();
    int refreshes = 0;
    QObject::connect(view.refresh, &QTimer::timeout, [&refreshes] { ++refreshes; });

    std::atomic<bool> stop{false};
    std::size_t received = 0;
    std::thread reader([&] { received = board.Drain(stop); });

    TRate plain;
    TRate shown;
    // A first round warms caches and the line up and is not counted; then
    // plain, shown, shown, plain, ... so neither kind always goes first.
    for (int round = -1; round < 2 * Rounds; ++round) {
        const bool withDisplay = round >= 0 && (round % 4 == 1 || round % 4 == 2);
        const int before = stepsDone;
        roundEnd = stepsDone + StepsPerRound;
        if (withDisplay)
            view.Follow();
        const auto start = std::chrono::steady_clock::now();
        const double startCpu = ThreadSeconds();
        uFnc::RunSweep();
        const double seconds = ThreadSeconds() - startCpu;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (withDisplay)
            view.Unfollow();
        if (round >= 0)
            (withDisplay ? shown : plain).Add(stepsDone - before, seconds, wall);
    }

    // What one refresh costs on its own (text, bar and their paint), which the
    // machine's load hardly blurs: at ten a second, this share of each second.
    constexpr int Refreshes = 500;
    uSweep::Progress.Running = true;
    uSweep::Progress.Steps = 100000;
    const double refreshStart = ThreadSeconds();
    for (int i = 0; i < Refreshes; ++i) {
        uSweep::Progress.Step = i * 199;
        uSweep::Progress.Frequency = 1000 + i * 1000;
        view.ShowProgress();
        QApplication::processEvents();
    }
    const double refreshSeconds = (ThreadSeconds() - refreshStart) / Refreshes;

    // Let the last frames reach the reader before it stops.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop = true;
    reader.join();

    // Each sweep's closing FTW1 = 0 is one step more (with its relay frame).
    const std::size_t expectedBytes = static_cast<std::size_t>(stepsDone) * FramesPerStep * 8;
    std::printf("sweep steps          %d (%d frames each) through %s, %zu of %zu bytes arrived\n", stepsDone,
                FramesPerStep, board.DevicePath().c_str(), received, expectedBytes);
    std::printf("software rate        %.0f steps/s of processor time (%.4f ms per step) without the "
                "progress display\n",
                plain.PerSecond(), 1000.0 * plain.Seconds / plain.Steps);
    std::printf("                     %.0f steps/s of processor time (%.4f ms per step) with it, "
                "%d alternating rounds each\n",
                shown.PerSecond(), 1000.0 * shown.Seconds / shown.Steps, Rounds);
    std::printf("display              %d refreshes in %.1f s of sweeping\n", refreshes, shown.WallSeconds);
    std::printf("display cost         %+.2f %% of the step rate measured (at most 1 %% allowed)\n",
                100.0 * (plain.PerSecond() - shown.PerSecond()) / plain.PerSecond());
    std::printf("                     one refresh %.3f ms of processor time: %.2f %% at ten a second\n",
                1000.0 * refreshSeconds, 100.0 * refreshSeconds * 10);
    std::printf("wall clock           %.0f steps/s without, %.0f steps/s with (other programs count here)\n",
                plain.PerWallSecond(), shown.PerWallSecond());
    std::printf("line limit           %.0f steps/s at 9600 baud\n", LineStepsPerSecond);
    std::printf("headroom             %.1f x the line limit\n", plain.PerWallSecond() / LineStepsPerSecond);
    uFnc::PortDriver.reset();
    return received == expectedBytes ? 0 : 1;
}
