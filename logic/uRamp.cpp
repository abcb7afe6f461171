#include "logic/uRamp.h"

#include <algorithm>
#include <cstdio>

#include "logic/uAD9854.h"

namespace uRamp {

namespace {

constexpr double ClockHz = static_cast<double>(uAd9854Df::SystemClockHz);

std::string FrequencyText(std::int32_t hz)
{
    return std::to_string(hz) + " Hz";
}

} // namespace

double TRamp::StepSeconds() const
{
    return static_cast<double>(ClocksPerStep()) / ClockHz;
}

double TRamp::UpSeconds() const
{
    return static_cast<double>(Steps) * static_cast<double>(ClocksPerStep()) / ClockHz;
}

double FastestUpSeconds(std::int64_t steps)
{
    return static_cast<double>(steps) / ClockHz;
}

double SlowestUpSeconds(std::int64_t steps)
{
    return static_cast<double>(steps) * static_cast<double>(MaxRateClock + 1) / ClockHz;
}

std::int64_t MinTimeUsFor(std::int64_t steps)
{
    // N + 1 = round(t * clocks per µs / steps) >= 1  <=>  2 * t * clocks >= steps
    const std::int64_t twice = 2 * ClocksPerMicrosecond;
    return std::max<std::int64_t>(MinTimeUs, (steps + twice - 1) / twice);
}

std::int64_t MaxTimeUsFor(std::int64_t steps)
{
    // N + 1 <= MaxRateClock + 1  <=>  2 * t * clocks < (2 * (MaxRateClock + 1) + 1) * steps
    const std::int64_t twice = 2 * ClocksPerMicrosecond;
    return std::min(MaxTimeUs, ((2 * (MaxRateClock + 1) + 1) * steps - 1) / twice);
}

TRampPlan PlanRamp(std::int32_t start, std::int32_t stop, std::int32_t step, std::int64_t timeUs)
{
    TRampPlan plan;
    TRamp& ramp = plan.Ramp;
    ramp.Start = start;
    ramp.Stop = stop;
    ramp.Step = step;
    // The chip only ramps up from FTW1 to FTW2 with a positive delta word.
    if (step <= 0) {
        plan.Refusal = "a ramp in the chip needs a step above 0 Hz";
        return plan;
    }
    if (stop <= start) {
        plan.Refusal = "a ramp in the chip needs a stop frequency above the start";
        return plan;
    }
    // The chip counts in tuning words: it adds the delta word until FTW1 plus
    // the additions reaches FTW2. Where rounding leaves FTW2 a fraction of a
    // word above start + n steps, the chip takes one step more, and so do we.
    const std::int64_t span = uAD9854::FrequencyToWord(stop) - uAD9854::FrequencyToWord(start);
    const std::int64_t delta = uAD9854::FrequencyToWord(step);
    ramp.Steps = (span + delta - 1) / delta;
    // Whole clocks of the ramp up, shared out evenly and rounded to the nearest.
    const std::int64_t clocks = timeUs * ClocksPerMicrosecond;
    const std::int64_t perStep = (clocks + ramp.Steps / 2) / ramp.Steps;
    ramp.RateClock = perStep - 1;
    if (timeUs < MinTimeUs || ramp.RateClock < 0 || ramp.RateClock > MaxRateClock) {
        plan.Refusal = "a ramp of " + std::to_string(ramp.Steps) + (ramp.Steps == 1 ? " step" : " steps") + " of "
            + FrequencyText(step) + " takes from " + DurationText(FastestUpSeconds(ramp.Steps)) + " to "
            + DurationText(SlowestUpSeconds(ramp.Steps)) + " up, not " + DurationText(timeUs / 1e6);
        ramp.RateClock = 0;
        plan.TimeOutOfRange = true;
    }
    return plan;
}

std::string DurationText(double seconds, std::string_view micro)
{
    struct TUnit {
        double Scale;
        std::string_view Name;
    };
    const TUnit units[] = {{1e-9, "ns"}, {1e-6, micro}, {1e-3, "ms"}, {1, "s"}};
    const TUnit* unit = &units[0];
    for (const TUnit& candidate : units)
        if (seconds >= candidate.Scale * 0.9995) // 999.96 us reads 1.000 ms, not 1000.0 us
            unit = &candidate;
    const double value = seconds / unit->Scale;
    const int decimals = value >= 99.995 ? 1 : value >= 9.9995 ? 2 : 3;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f ", decimals, value);
    return text + std::string(unit->Name);
}

} // namespace uRamp
