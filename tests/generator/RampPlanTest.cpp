// The ramp in the chip: steps, ramp rate clock and the time reached from
// start, stop, step and the time of one ramp up; refusals; the time texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logic/uFnc.h"
#include "logic/uRamp.h"
#include "logic/uSweep.h"

namespace {

struct PlanCase {
    std::int32_t Start, Stop, Step;
    std::int64_t TimeUs;
    std::int64_t Steps, RateClock; // RateClock -1: refused
};

TEST(RampPlan, StepsAndRateClockFollowFromTheTimeUpAndRefuseWhatTheCounterCannotHold)
{
    const std::vector<PlanCase> cases = {
        {1000, 1000000, 1000, 1000, 1000, 299}, // a million steps a second
        // Word rounding leaves the chip 369 words short of FTW2 after 1000 steps: one more.
        {1000, 1001000, 1000, 1000, 1001, 299},
        {1000, 2500, 1000, 1, 2, 149}, // the last step passes the stop: counted whole
        {0, 7, 1, 1, 7, 42}, // 300 / 7 clocks rounded to 43
        {0, 300, 1, 1, 300, 0}, // the fastest: one clock a step
        {0, 600, 1, 1, 600, 0}, // half a clock a step rounds up to one
        {0, 601, 1, 1, 601, -1}, // below half a clock: too fast
        {0, 1, 1, 3495, 1, 1048499}, // slowest within the 20-bit counter
        {0, 1, 1, 3496, 1, -1}, // 1048800 clocks: beyond it
        {5000, 5000, 10, 1000, 0, -1}, // no span
        {6000, 5000, 10, 1000, 0, -1}, // falling: the chip ramps up only
        {1000, 2000, 0, 1000, 0, -1}, // no step
    };
    for (const PlanCase& c : cases) {
        const uRamp::TRampPlan plan = uRamp::PlanRamp(c.Start, c.Stop, c.Step, c.TimeUs);
        SCOPED_TRACE(std::to_string(c.Start) + ".." + std::to_string(c.Stop) + " step " + std::to_string(c.Step) + ", "
                     + std::to_string(c.TimeUs) + " us");
        EXPECT_EQ(plan.Ok(), c.RateClock >= 0) << plan.Refusal;
        if (c.Steps > 0) {
            EXPECT_EQ(plan.Ramp.Steps, c.Steps);
        }
        if (plan.Ok()) {
            EXPECT_EQ(plan.Ramp.RateClock, c.RateClock);
            EXPECT_DOUBLE_EQ(plan.Ramp.UpSeconds(), static_cast<double>(c.Steps * (c.RateClock + 1)) / 300e6);
        }
    }
    EXPECT_EQ(uRamp::MaxRateClock, 1048575);
}

TEST(RampPlan, RefusalNamesTheFastestAndSlowestRampOfThisStep)
{
    EXPECT_EQ(uRamp::PlanRamp(0, 601, 1, 1).Refusal,
              "a ramp of 601 steps of 1 Hz takes from 2.003 µs to 2.101 s up, not 1.000 µs");
    EXPECT_EQ(uRamp::PlanRamp(0, 1, 1, 3496).Refusal,
              "a ramp of 1 step of 1 Hz takes from 3.333 ns to 3.495 ms up, not 3.496 ms");
    // The sweep's own refusal is the ramp's.
    uSweep::TSweepSettings settings;
    settings.Kind = uSweep::skRamp;
    settings.RampTimeUs = 1;
    uFnc::TGeneratorValues values;
    values.FreqStart = 0;
    values.FreqStop = 601;
    values.FreqStep = 1;
    EXPECT_EQ(uSweep::RefusalOf(values, settings), uRamp::PlanRamp(0, 601, 1, 1).Refusal);
    settings.RampTimeUs = 2;
    EXPECT_EQ(uSweep::RefusalOf(values, settings), "");
}

TEST(RampPlan, MinAndMaxTimesAreTheEdgesOfWhatPlanRampTakes)
{
    for (std::int32_t stop : {1, 7, 300, 601, 1000, 99999999}) {
        const auto ok = [stop](std::int64_t timeUs) { return uRamp::PlanRamp(0, stop, 1, timeUs).Ok(); };
        const std::int64_t steps = uRamp::PlanRamp(0, stop, 1, 1).Ramp.Steps;
        const std::int64_t min = uRamp::MinTimeUsFor(steps);
        const std::int64_t max = uRamp::MaxTimeUsFor(steps);
        EXPECT_TRUE(ok(min)) << stop;
        EXPECT_TRUE(ok(max)) << stop;
        if (min > uRamp::MinTimeUs) {
            EXPECT_FALSE(ok(min - 1)) << stop;
        }
        EXPECT_FALSE(ok(max + 1)) << stop;
    }
    EXPECT_EQ(uRamp::MinTimeUsFor(601), 2);
    EXPECT_EQ(uRamp::MaxTimeUsFor(1), 3495);
}

TEST(RampPlan, DurationTextKeepsFourFiguresInTheUnitThatFits)
{
    const std::vector<std::pair<double, std::string>> cases = {
        {1 / 300e6, "3.333 ns"}, {1e-6, "1.000 µs"},     {0.99999e-3, "1.000 ms"},  {12.5e-3, "12.50 ms"},
        {0.25, "250.0 ms"},      {3.4952533, "3.495 s"}, {349525.33, "349525.3 s"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(uRamp::DurationText(seconds), text) << seconds;
    EXPECT_EQ(uRamp::DurationText(1e-6, "us"), "1.000 us");
}

TEST(RampPlan, KindTextRoundTrips)
{
    EXPECT_EQ(uSweep::KindText(uSweep::skRamp), "RAMP");
    EXPECT_EQ(uSweep::KindFromText("RAMP"), uSweep::skRamp);
}

} // namespace
