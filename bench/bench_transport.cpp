// Cost of one command frame through the real serial transport (open,
// configure, write 8 bytes, close) against the time the frame needs on the
// line at 9600 baud. A pseudo-terminal stands in for the board; a reader
// thread drains it so the writer never waits for room.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "logic/uAD9854.h"
#include "logic/uFnc.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/TempConfigHome.h"

namespace {

constexpr int Frames = 5000;
constexpr double LineTimeMs = 80.0 * 1000.0 / 9600.0; // 8 bytes of 10 bits each

double Percentile(const std::vector<double>& sorted, double fraction)
{
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[index];
}

} // namespace

int main()
{
    TempConfigHome config;
    PseudoTerminal board;
    uFnc::Initialize();
    RouteComPortTo(5, board.DevicePath());
    uFnc::OnNeedPort = [] { uFnc::OpenPort(5); };

    std::atomic<bool> stop{false};
    std::size_t received = 0;
    std::thread reader([&] { received = board.Drain(stop); });

    std::vector<double> costs;
    costs.reserve(Frames);
    for (int i = 0; i < Frames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        uAD9854::SetFrequency1(1000000 + i);
        costs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    // Let the last frames reach the reader before it stops.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop = true;
    reader.join();

    std::sort(costs.begin(), costs.end());
    const double median = Percentile(costs, 0.5);
    std::printf("frames sent             %d through %s (%zu of %d bytes arrived)\n", Frames,
                board.DevicePath().c_str(), received, Frames * 8);
    std::printf("cost of one frame       median %.4f ms, p99 %.4f ms, max %.4f ms\n", median,
                Percentile(costs, 0.99), costs.back());
    std::printf("line time of one frame  %.2f ms (80 bits at 9600 baud)\n", LineTimeMs);
    std::printf("software share          %.2f %% of the line time (median)\n", 100.0 * median / LineTimeMs);
    uFnc::PortDriver.reset();
    return received == static_cast<std::size_t>(Frames) * 8 ? 0 : 1;
}
