/*
 * Builds the frequency points of a sweep, walks them in a chosen direction, and holds the shared
 * sweep settings and progress. A TSweepPlan computes each point on request from its kind: linear
 * points from start and step, logarithmic points from start times a power of stop/start, or points
 * read from a stored list. TSweepPass maps the step number within one pass onto plan indices for
 * up, down or up and down. PlanOf and RefusalOf turn generator values and settings into a plan and
 * into a reason it cannot run. The Note functions update the global Progress, and NoteSweepStart
 * resets it before passes and steps are noted.
 */
#include "logic/uSweep.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "logic/uRamp.h"

namespace uSweep {

// These are globals; Progress is reset only by NoteSweepStart.
TSweepSettings SweepSettings;
TSweepProgress Progress;

// ---- Plan -------------------------------------------------------------------

TSweepPlan TSweepPlan::Linear(std::int32_t start, std::int32_t stop, std::int32_t step)
{
    TSweepPlan plan;
    plan.kind_ = skLinear;
    plan.start_ = start;
    plan.stop_ = stop;
    plan.step_ = step;
    // Example: start 100, stop 350, step 100 gives (250 + 99) / 100 + 1 = 4 points: 100, 200, 300,
    // 350. The int64 cast keeps stop - start from overflowing.
    if (step <= 0)
        plan.count_ = 0;  // never reaches the stop
    else if (stop <= start)
        plan.count_ = 1;
    else  // start, start + step, ... below stop, then stop itself
        plan.count_ = (static_cast<std::int64_t>(stop) - start + step - 1) / step + 1;
    return plan;
}

TSweepPlan TSweepPlan::Log(std::int32_t start, std::int32_t stop, std::int32_t points)
{
    TSweepPlan plan;
    plan.kind_ = skLog;
    plan.start_ = start;
    plan.stop_ = stop;
    // Fewer than MinLogPoints, or a start or stop of 0 or below, gives an empty plan, and ratio
    // stays 1 so that no division by zero happens.
    plan.count_ = (start > 0 && stop > 0 && points >= MinLogPoints) ? points : 0;
    plan.ratio_ = plan.count_ > 0 ? static_cast<double>(stop) / start : 1;
    return plan;
}

TSweepPlan TSweepPlan::List(std::vector<TSweepPoint> points)
{
    TSweepPlan plan;
    plan.kind_ = skList;
    plan.count_ = static_cast<std::int64_t>(points.size());
    plan.list_ = std::move(points);
    return plan;
}

TSweepPoint TSweepPlan::At(std::int64_t index) const
{
    switch (kind_) {
    case skList:
        return list_[static_cast<std::size_t>(index)];
    case skLog: {
        // The end points are the values themselves, not a rounded power.
        if (index == 0)
            return {start_, -1};
        if (index == count_ - 1)
            return {stop_, -1};
        // Example: start 10, stop 1000 and 3 points give index 1 the exponent 0.5, and 10 *
        // 100^0.5 = 100.
        const double exponent = static_cast<double>(index) / static_cast<double>(count_ - 1);
        return {static_cast<std::int32_t>(std::llround(start_ * std::pow(ratio_, exponent))), -1};
    }
    case skLinear:
    case skRamp: // plans of the ramp are linear
        break;
    }
    // The last point is stop, or start when stop is not above it, so a linear plan never ends
    // beyond its stop, and a plan with stop at or below start gives only start.
    if (index == count_ - 1)
        return {std::max(stop_, start_), -1};
    // The int64 arithmetic keeps start + index * step from overflowing before the cast.
    return {static_cast<std::int32_t>(start_ + index * static_cast<std::int64_t>(step_)), -1};
}

// ---- Direction ----------------------------------------------------------------

TSweepPass::TSweepPass(TSweepPlan plan, TSweepDirection direction) : plan_(std::move(plan)), direction_(direction)
{
}

std::int64_t TSweepPass::Steps() const
{
    const std::int64_t count = plan_.Count();
    // Example: 4 points up and down take 6 steps, at indices 0 1 2 3 2 1, so the bottom is not
    // repeated.
    if (direction_ == sdUpDown && count >= 2)
        return 2 * count - 2;  // up to the top, down to just above the bottom
    return count;
}

TSweepPoint TSweepPass::StepAt(std::int64_t step) const
{
    const std::int64_t count = plan_.Count();
    switch (direction_) {
    case sdDown:
        return plan_.At(count - 1 - step);
    case sdUpDown:
        // Steps at or past count fold back: with count 4, step 4 gives index 2 and step 5 gives
        // index 1.
        return plan_.At(step < count ? step : 2 * count - 2 - step);
    case sdUp:
        break;
    }
    return plan_.At(step);
}

// ---- Text forms --------------------------------------------------------------------

namespace {

// The position in each array is the enum value both ways: FromText returns the index as the enum,
// and the Text functions index by it.
constexpr std::string_view KindTexts[] = {"LINEAR", "LOG", "LIST", "RAMP"};
constexpr std::string_view DirectionTexts[] = {"UP", "DOWN", "UPDOWN"};

template <class Enum, std::size_t N>
std::optional<Enum> FromText(const std::string_view (&texts)[N], std::string_view text)
{
    for (std::size_t i = 0; i < N; ++i)
        if (texts[i] == text)
            return static_cast<Enum>(i);
    return std::nullopt;
}

} // namespace

std::string KindText(TSweepKind kind)
{
    return std::string(KindTexts[kind]);
}

std::optional<TSweepKind> KindFromText(std::string_view text)
{
    return FromText<TSweepKind>(KindTexts, text);
}

std::string DirectionText(TSweepDirection direction)
{
    return std::string(DirectionTexts[direction]);
}

std::optional<TSweepDirection> DirectionFromText(std::string_view text)
{
    return FromText<TSweepDirection>(DirectionTexts, text);
}

// ---- Checks ------------------------------------------------------------------------

TSweepPlan PlanOf(const uFnc::TGeneratorValues& values, const TSweepSettings& settings)
{
    // A ramp uses the linear plan; its time is checked in RefusalOf.
    switch (settings.Kind) {
    case skLog:
        return TSweepPlan::Log(values.FreqStart, values.FreqStop, settings.Points);
    case skList:
        return TSweepPlan::List(settings.List);
    case skLinear:
    case skRamp:
        break;
    }
    return TSweepPlan::Linear(values.FreqStart, values.FreqStop, values.FreqStep);
}

std::string RefusalOf(const uFnc::TGeneratorValues& values, const TSweepSettings& settings)
{
    switch (settings.Kind) {
    case skLog:
        if (values.FreqStart <= 0 || values.FreqStop <= 0)
            return "a log sweep needs start and stop frequencies above 0 Hz";
        if (settings.Points < MinLogPoints || settings.Points > MaxPoints)
            return "a log sweep needs 2 to 10000 points";
        return {};
    case skList:
        if (settings.List.empty())
            return "the sweep list is empty: type or load its points";
        return {};
    case skRamp:
        // A ramp is refused for whatever PlanRamp refuses, including a time that the rate counter
        // cannot make.
        return uRamp::PlanRamp(values.FreqStart, values.FreqStop, values.FreqStep, settings.RampTimeUs).Refusal;
    case skLinear:
        // An upward linear sweep with a step of 0 or below is not refused here; its plan then has
        // no points.
        if (settings.Direction != sdUp && values.FreqStep <= 0)
            return "a linear sweep down or up and down needs a step above 0 Hz";
        return {};
    }
    return {};
}

// ---- Progress ------------------------------------------------------------------------

void NoteSweepStart()
{
    Progress = {};
    Progress.Running = true;
}

void NotePassStart(std::int64_t steps)
{
    const auto now = std::chrono::steady_clock::now();
    // The first pass has no earlier pass to time; from the second pass on, LastPassSeconds is the
    // time between the starts of two passes.
    if (Progress.Pass > 0)
        Progress.LastPassSeconds = std::chrono::duration<double>(now - Progress.PassStarted).count();
    Progress.PassStarted = now;
    ++Progress.Pass;
    Progress.Step = 0;
    Progress.Steps = steps;
}

void NoteStep(std::int32_t frequency)
{
    // Step counts the steps done in the current pass, from 0 at each pass start.
    ++Progress.Step;
    Progress.Frequency = frequency;
}

void NoteSweepEnd()
{
    // Only Running changes, so the last counts and frequency stay readable after the sweep ends.
    Progress.Running = false;
}

} // namespace uSweep
