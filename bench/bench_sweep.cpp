// Sweep steps per second through the real serial transport, with no dwell and
// no window: each step is a relay frame (as the window's auto-switch sends it
// before every FTW1 write) and the FTW1 frame. A pseudo-terminal stands in for
// the board, drained by a reader thread so the writer never waits for room.
// At 9600 baud two 8-byte frames take 16.7 ms, which limits a real line to 60
// steps per second; the figure here shows how far below that limit the
// software's own cost per step stays.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "logic/uAD9854.h"
#include "logic/uFnc.h"
#include "platform/MessageLoop.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/TempConfigHome.h"

namespace {

constexpr int Steps = 5000;
constexpr int FramesPerStep = 2;
constexpr double LineStepsPerSecond = 9600.0 / (10.0 * 8.0 * FramesPerStep);

// The window's side, reduced to what the sweep needs: the port, the run state
// (running until Steps FTW1 writes are done) and the relay frame before each.
void FillHooks(int& stepsDone)
{
    uFnc::OnNeedPort = [] { uFnc::OpenPort(5); };
    uFnc::OnQueryRun = [&stepsDone](bool& running) { running = stepsDone < Steps; };
    uAD9854::OnFreq1Write = [&stepsDone] {
        ++stepsDone;
        uAD9854::RelayState = 1;
        uAD9854::SetRelay(uAD9854::RelayState);
    };
    platform::ProcessMessages = [] {};
}

} // namespace

int main()
{
    TempConfigHome config;
    PseudoTerminal board;
    uFnc::Initialize();
    RouteComPortTo(5, board.DevicePath());
    int stepsDone = 0;
    FillHooks(stepsDone);
    // One long pass: the sweep never reaches its stop frequency during the run.
    uFnc::GeneratorValues = {1000, 0, 0, 99999999, 1000, 0};

    std::atomic<bool> stop{false};
    std::size_t received = 0;
    std::thread reader([&] { received = board.Drain(stop); });

    const auto start = std::chrono::steady_clock::now();
    uFnc::RunSweep();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // Let the last frames reach the reader before it stops.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop = true;
    reader.join();

    // The sweep's closing FTW1 = 0 is one step more (with its relay frame).
    const std::size_t expectedBytes = static_cast<std::size_t>(stepsDone) * FramesPerStep * 8;
    const double stepsPerSecond = stepsDone / seconds;
    std::printf("sweep steps          %d (%d frames each) through %s, %zu of %zu bytes arrived\n", stepsDone,
                FramesPerStep, board.DevicePath().c_str(), received, expectedBytes);
    std::printf("software rate        %.0f steps/s (%.4f ms per step)\n", stepsPerSecond,
                1000.0 * seconds / stepsDone);
    std::printf("line limit           %.0f steps/s at 9600 baud\n", LineStepsPerSecond);
    std::printf("headroom             %.1f x the line limit\n", stepsPerSecond / LineStepsPerSecond);
    uFnc::PortDriver.reset();
    return received == expectedBytes ? 0 : 1;
}
