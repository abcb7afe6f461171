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
//
// Beside it: the ramp in the chip for the same kind of sweep (1 kHz to 1 MHz
// in 1 kHz steps, 1 ms up), its steps per second taken from the virtual
// board's model of the chip, and the line time RUN spends writing it.

#include <QApplication>
#include <QTimer>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "logic/uAD9854.h"
#include "logic/uFnc.h"
#include "logic/uRamp.h"
#include "logic/uSweep.h"
#include "platform/ErrorDisplay.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/TempConfigHome.h"
#include "tools/board/RampModel.h"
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

// The ramp RUN writes, as the board decodes it from the register image the
// panel's setters fill; its model gives the clocks of one ramp up.
struct TRampFigures {
    std::int64_t Steps = 0;
    double UpSeconds = 0;
    double StepsPerSecond() const { return Steps / UpSeconds; }
};

TRampFigures MeasureRamp(std::int32_t start, std::int32_t stop, std::int32_t step, std::int64_t timeUs)
{
    const uRamp::TRampPlan plan = uRamp::PlanRamp(start, stop, step, timeUs);
    if (!plan.Ok()) {
        std::printf("ramp refused: %s\n", plan.Refusal.c_str());
        return {};
    }
    uAD9854::SetFrequency1(start);
    uAD9854::SetFrequency2(stop);
    uAD9854::SetDeltaFrequency(step);
    uAD9854::SetRampRateClock(static_cast<std::uint32_t>(plan.Ramp.RateClock));
    board::RegisterBytes image{};
    std::copy(uAD9854::RegisterImage.begin(), uAD9854::RegisterImage.end(), image.begin());
    image[0x1F] = 0x24; // ramped FSK with the triangle bit
    const board::RampSetting ramp = *board::RampOf(image);
    const std::vector<board::RampPoint> pass = board::RampPass(ramp);
    const std::int64_t up = board::StepsUp(ramp);
    const auto turn =
        std::find_if(pass.begin(), pass.end(), [&](const board::RampPoint& p) { return p.Word == ramp.Ftw2; });
    return {up, static_cast<double>(turn->Clock) / static_cast<double>(uAd9854Df::SystemClockHz)};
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

    // The ramp in the chip: RUN writes FTW1 (after its relay frame), FTW2, the
    // delta word, the ramp rate clock and the control register twice.
    constexpr int RampFrames = 7;
    const std::size_t sentBeforeRamp = static_cast<std::size_t>(stepsDone) * FramesPerStep * 8;
    uAD9854::OnFreq1Write = nullptr;
    const TRampFigures ramp = MeasureRamp(1000, 1000000, 1000, 1000);

    // Let the last frames reach the reader before it stops.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop = true;
    reader.join();

    // Each sweep's closing FTW1 = 0 is one step more (with its relay frame).
    const std::size_t expectedBytes = sentBeforeRamp + 4 * 8; // the ramp's four register frames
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
    std::printf("ramp in the chip     1 kHz .. 1 MHz in 1 kHz steps, 1 ms up: %lld steps in %s up\n",
                static_cast<long long>(ramp.Steps), uRamp::DurationText(ramp.UpSeconds, "us").c_str());
    std::printf("                     %.0f steps/s, %.0f x the stepped sweep's line limit of %.0f steps/s\n",
                ramp.StepsPerSecond(), ramp.StepsPerSecond() / LineStepsPerSecond, LineStepsPerSecond);
    std::printf("                     the same sweep stepped over the line: %.1f s a pass up; RUN writes the ramp "
                "in %d frames, %.1f ms of line, then sends nothing\n",
                ramp.Steps / LineStepsPerSecond, RampFrames, RampFrames * 80 / 9.6);
    uFnc::PortDriver.reset();
    return received == expectedBytes ? 0 : 1;
}
