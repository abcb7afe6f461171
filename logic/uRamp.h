#pragma once
// The sweep the chip runs by itself: in ramped FSK mode with the triangle bit
// the AD9854 adds the delta frequency word to FTW1 every ramp rate clock
// period until it reaches FTW2, then walks back, with no frame on the line.
// This module turns start, stop, step and the time of one ramp up into those
// registers and says why a ramp cannot be made.
#include <cstdint>
#include <string>
#include <string_view>

#include "logic/uAd9854Df.h"

namespace uRamp {

// The ramp rate clock counts system clocks: a step lasts (N + 1) of them.
constexpr std::int64_t MaxRateClock = uAd9854Df::RegisterMaximum(uAd9854Df::Registers[uAd9854Df::cmdRampRateClock]);
constexpr std::int64_t ClocksPerMicrosecond = uAd9854Df::SystemClockHz / 1000000;
// The time field's bounds: 1 us up to the slowest ramp of the finest range.
constexpr std::int64_t MinTimeUs = 1;
constexpr std::int64_t MaxTimeUs = 999999999999;

// What RUN writes for one ramp, and what it gives.
struct TRamp {
    std::int32_t Start = 0, Stop = 0, Step = 0; // Hz: FTW1, FTW2, delta word
    std::int64_t Steps = 0; // additions from start to stop
    std::int64_t RateClock = 0; // N
    bool operator==(const TRamp&) const = default;

    std::int64_t ClocksPerStep() const { return RateClock + 1; }
    double StepSeconds() const;
    // The time one ramp up actually takes; a pass (up and down) is twice it.
    double UpSeconds() const;
};

struct TRampPlan {
    TRamp Ramp;
    std::string Refusal; // empty when the chip can run Ramp
    bool TimeOutOfRange = false; // the steps are fine, the counter cannot time them
    bool Ok() const { return Refusal.empty(); }
};

// steps = ceil((FTW2 - FTW1) / delta word), in the words the register module
// makes of stop, start and step: ceil((stop - start) / step) but for the
// rounding of the words. N = round(time * clock / steps) - 1.
TRampPlan PlanRamp(std::int32_t start, std::int32_t stop, std::int32_t step, std::int64_t timeUs);

// The ramp up this step allows: its fastest (N = 0) and slowest time, in s.
double FastestUpSeconds(std::int64_t steps);
double SlowestUpSeconds(std::int64_t steps);
// The shortest and longest whole-µs times PlanRamp takes for so many steps.
std::int64_t MinTimeUsFor(std::int64_t steps);
std::int64_t MaxTimeUsFor(std::int64_t steps);

// "3.333 us", "1.000 ms", "2.500 s": four significant figures in the unit
// that keeps the number at or above 1. micro is the sign printed for µ.
std::string DurationText(double seconds, std::string_view micro = "µs");

} // namespace uRamp
