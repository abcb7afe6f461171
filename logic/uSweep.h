#pragma once
// Sweep kinds beside the linear one: the points of one pass for logarithmic
// and list sweeps, the three directions, the checks before RUN and the
// progress a running sweep reports. The loop itself lives in uFnc; the ramp
// the chip runs by itself is planned in uRamp.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logic/uFnc.h"

namespace uSweep {

enum TSweepKind : std::int32_t { skLinear, skLog, skList, skRamp };
enum TSweepDirection : std::int32_t { sdUp, sdDown, sdUpDown };

// One point of a list: a frequency in Hz and, when the list gives one, its own
// dwell in ms (negative: the sweep's StepSleep applies).
struct TSweepPoint {
    std::int32_t Frequency = 0;
    std::int32_t DwellMs = -1;
    bool operator==(const TSweepPoint&) const = default;
};

constexpr std::int32_t MinLogPoints = 2;
constexpr std::int32_t MaxPoints = 10000;  // for log sweeps and lists alike

struct TSweepSettings {
    TSweepKind Kind = skLinear;
    std::int32_t Points = 101;  // per pass of a log sweep
    TSweepDirection Direction = sdUp;
    std::vector<TSweepPoint> List;
    std::string ListFile;  // where the list was last loaded from or saved to
    std::int64_t RampTimeUs = 1000; // one ramp up of the ramp in the chip
};
extern TSweepSettings SweepSettings;

// The points of one pass in rising order (before the direction applies),
// computed from the values at the start of the pass. Points are made on demand:
// a linear pass in 1 Hz steps has up to 10^8 of them.
class TSweepPlan {
public:
    static TSweepPlan Linear(std::int32_t start, std::int32_t stop, std::int32_t step);
    // f_i = start * (stop / start)^(i / (n - 1)), rounded to whole Hz.
    static TSweepPlan Log(std::int32_t start, std::int32_t stop, std::int32_t points);
    static TSweepPlan List(std::vector<TSweepPoint> points);

    std::int64_t Count() const { return count_; }
    TSweepPoint At(std::int64_t index) const;

private:
    TSweepKind kind_ = skLinear;
    std::int64_t count_ = 0;
    std::int32_t start_ = 0, stop_ = 0, step_ = 0;
    double ratio_ = 1;
    std::vector<TSweepPoint> list_;
};

// One pass of a plan walked in a direction. Up and down write every point
// once; up-and-down turns at both ends without writing an end point twice in
// a row, also where one pass meets the next.
class TSweepPass {
public:
    TSweepPass(TSweepPlan plan, TSweepDirection direction);
    std::int64_t Steps() const;
    TSweepPoint StepAt(std::int64_t step) const;

private:
    TSweepPlan plan_;
    TSweepDirection direction_;
};

// Text forms in the settings file: LINEAR, LOG, LIST, RAMP and UP, DOWN, UPDOWN.
std::string KindText(TSweepKind kind);
std::optional<TSweepKind> KindFromText(std::string_view text);
std::string DirectionText(TSweepDirection direction);
std::optional<TSweepDirection> DirectionFromText(std::string_view text);

// The plan of the current kind from GeneratorValues and SweepSettings; for
// the ramp in the chip the linear points it passes through.
TSweepPlan PlanOf(const uFnc::TGeneratorValues& values, const TSweepSettings& settings);

// Why a sweep of these settings cannot start; empty when it can. The linear
// kind's own conditions stay with the RUN handler.
std::string RefusalOf(const uFnc::TGeneratorValues& values, const TSweepSettings& settings);

// ---- Progress -------------------------------------------------------------

// Written by the running sweep at every step: plain stores only, so a dwell-0
// sweep does not slow down; a display reads it at its own pace.
struct TSweepProgress {
    bool Running = false;
    std::int64_t Step = 0;   // 1-based within the pass
    std::int64_t Steps = 0;  // of this pass; 0 when endless (a linear step of 0)
    std::int32_t Frequency = 0;
    std::uint64_t Pass = 0;  // 1-based
    std::chrono::steady_clock::time_point PassStarted;
    double LastPassSeconds = 0;  // duration of the pass before; 0 until one ended
};
extern TSweepProgress Progress;

void NoteSweepStart();
void NotePassStart(std::int64_t steps);
void NoteStep(std::int32_t frequency);
void NoteSweepEnd();

} // namespace uSweep
