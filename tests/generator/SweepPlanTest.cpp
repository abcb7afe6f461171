// The points of one sweep pass (linear, log, list), the three directions, the
// checks before RUN, and the text form of a sweep list.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "logic/uSweep.h"
#include "logic/uSweepList.h"

namespace {

using uSweep::TSweepPass;
using uSweep::TSweepPlan;
using uSweep::TSweepPoint;

// Collects the Frequency of each step of the pass in walking order, from step 0 up to Steps()
// minus one; the dwell of each step is dropped, so the tests below compare frequencies only.
std::vector<std::int32_t> Frequencies(const TSweepPass& pass)
{
    std::vector<std::int32_t> frequencies;
    for (std::int64_t step = 0; step < pass.Steps(); ++step)
        frequencies.push_back(pass.StepAt(step).Frequency);
    return frequencies;
}

// Walks a plan upward, so the result is the plan's own point order.
std::vector<std::int32_t> Up(const TSweepPlan& plan)
{
    return Frequencies(TSweepPass(plan, uSweep::sdUp));
}

TEST(SweepPlan, LogPointsAreRoundedPowersWithExactEnds)
{
    // Point i is start times (stop/start) raised to i/(Count-1), rounded: from 1000 to 100000 in 5
    // points the ratio is 100, so i = 1 gives 1000 * 100^0.25 = 3162.28, taken as 3162, and i = 3
    // gives 31622.8, taken as 31623.
    EXPECT_EQ(Up(TSweepPlan::Log(1000, 100000, 5)), (std::vector<std::int32_t>{1000, 3162, 10000, 31623, 100000}));
    EXPECT_EQ(Up(TSweepPlan::Log(10, 20, 2)), (std::vector<std::int32_t>{10, 20}));
    // Points closer than 1 Hz round onto each other and are still written.
    EXPECT_EQ(Up(TSweepPlan::Log(1, 2, 5)), (std::vector<std::int32_t>{1, 1, 1, 2, 2}));
    // Stop below start: a falling log pass.
    EXPECT_EQ(Up(TSweepPlan::Log(8000, 1000, 4)), (std::vector<std::int32_t>{8000, 4000, 2000, 1000}));
    // Every point of a long pass follows the formula.
    const TSweepPlan decades = TSweepPlan::Log(10, 99999999, 10000);
    ASSERT_EQ(decades.Count(), 10000);
    for (std::int64_t i : {1, 17, 5000, 9998}) {
        // The reference is computed in double precision and rounded half away from zero by
        // llround; the sampled indices cover both ends and the middle, while the last point is
        // checked on its own because it must be the stop itself.
        const double exact = 10.0 * std::pow(99999999.0 / 10.0, static_cast<double>(i) / 9999.0);
        EXPECT_EQ(decades.At(i).Frequency, std::llround(exact)) << i;
    }
    EXPECT_EQ(decades.At(9999).Frequency, 99999999);
}

TEST(SweepPlan, LogWithoutAPositiveRangeOrTwoPointsHasNoPoints)
{
    // A start or stop of 0, or fewer than two points, gives an empty plan rather than an error;
    // RefusalOf below is where such settings are turned away before RUN.
    EXPECT_EQ(TSweepPlan::Log(0, 1000, 10).Count(), 0);
    EXPECT_EQ(TSweepPlan::Log(1000, 0, 10).Count(), 0);
    EXPECT_EQ(TSweepPlan::Log(1000, 2000, 1).Count(), 0);
}

TEST(SweepPlan, LinearPointsEndOnTheStopWhetherTheStepLandsOnItOrPassesIt)
{
    // Steps of 300 from 1000 reach 1900; the next one, 2200, would pass 2000, so the stop itself
    // becomes the last point, giving five points instead of four.
    EXPECT_EQ(Up(TSweepPlan::Linear(1000, 2000, 300)), (std::vector<std::int32_t>{1000, 1300, 1600, 1900, 2000}));
    EXPECT_EQ(Up(TSweepPlan::Linear(1000, 2000, 500)), (std::vector<std::int32_t>{1000, 1500, 2000}));
    // A range of zero width still gives one point.
    EXPECT_EQ(Up(TSweepPlan::Linear(1000, 1000, 100)), (std::vector<std::int32_t>{1000}));
    EXPECT_EQ(TSweepPlan::Linear(1000, 2000, 0).Count(), 0);  // endless
    // With a 1 Hz step the range holds 99999999 points; point i is start + i * step, so index
    // 99999997 is 1 + 99999997 = 99999998, checked without walking the list.
    EXPECT_EQ(TSweepPlan::Linear(1, 99999999, 1).Count(), 99999999);
    EXPECT_EQ(TSweepPlan::Linear(1, 99999999, 1).At(99999997).Frequency, 99999998);
}

// One row of the direction table: the list points fed in and the frequencies the pass should give.
struct DirectionCase {
    uSweep::TSweepDirection Direction;
    std::vector<std::int32_t> Points;
    std::vector<std::int32_t> Expected;
};

TEST(SweepPlan, DirectionsWalkThePointsAndUpDownNeverRepeatsAnEnd)
{
    // An up-down pass over n points has 2n - 2 steps, leaving out both ends on the way back, so
    // four points give six steps; a single point still gives one step and an empty list none.
    const std::vector<DirectionCase> cases = {
        {uSweep::sdUp, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {uSweep::sdDown, {1, 2, 3, 4}, {4, 3, 2, 1}},
        // The next pass starts at 1 again: 1 2 3 4 3 2 | 1 2 3 4 3 2 | ...
        {uSweep::sdUpDown, {1, 2, 3, 4}, {1, 2, 3, 4, 3, 2}},
        {uSweep::sdUpDown, {1, 2}, {1, 2}},
        {uSweep::sdUpDown, {7}, {7}},
        {uSweep::sdDown, {7}, {7}},
        {uSweep::sdUpDown, {}, {}},
    };
    for (const DirectionCase& c : cases) {
        std::vector<TSweepPoint> points;
        for (std::int32_t f : c.Points)
            points.push_back({f, -1});
        EXPECT_EQ(Frequencies(TSweepPass(TSweepPlan::List(points), c.Direction)), c.Expected)
            << "direction " << c.Direction << ", " << c.Points.size() << " points";
    }
}

TEST(SweepPlan, ListPointsKeepTheirOwnDwell)
{
    // Walking down reverses the order, and each point keeps the dwell it was given: 5, -1 and 0
    // come back unchanged.
    const TSweepPass pass(TSweepPlan::List({{1000, 5}, {2000, -1}, {3000, 0}}), uSweep::sdDown);
    EXPECT_EQ(pass.StepAt(0), (TSweepPoint{3000, 0}));
    EXPECT_EQ(pass.StepAt(1), (TSweepPoint{2000, -1}));
    EXPECT_EQ(pass.StepAt(2), (TSweepPoint{1000, 5}));
}

TEST(SweepPlan, RefusalsNameWhatToChange)
{
    // These values are accepted with default settings; the checks below change one field at a time
    // and look for the text that names what to change.
    uFnc::TGeneratorValues values{1000, 0, 0, 100000, 100, 0};
    uSweep::TSweepSettings settings;
    EXPECT_EQ(uSweep::RefusalOf(values, settings), "");
    settings.Direction = uSweep::sdDown;
    values.FreqStep = 0;
    EXPECT_NE(uSweep::RefusalOf(values, settings).find("step above 0"), std::string::npos);

    // A log sweep is accepted although the step is still 0 from above, so the step plays no part
    // in its checks.
    settings.Kind = uSweep::skLog;
    EXPECT_EQ(uSweep::RefusalOf(values, settings), "");
    values.FreqStart = 0;
    EXPECT_NE(uSweep::RefusalOf(values, settings).find("above 0 Hz"), std::string::npos);
    values.FreqStart = 1000;
    // One point gives no log plan at all (see the Log test above), so it is refused with the
    // allowed range.
    settings.Points = 1;
    EXPECT_NE(uSweep::RefusalOf(values, settings).find("2 to 10000 points"), std::string::npos);

    // A list sweep needs at least one point; the Points = 1 left from above does not stop it, and
    // one point is enough.
    settings.Kind = uSweep::skList;
    EXPECT_NE(uSweep::RefusalOf(values, settings).find("list is empty"), std::string::npos);
    settings.List = {{1000, -1}};
    EXPECT_EQ(uSweep::RefusalOf(values, settings), "");
}

// ---- List text ------------------------------------------------------------------

TEST(SweepList, ReadsPointsWithUnitsCommentsAndEverySeparator)
{
    // Fields may be split by comma, semicolon, tab or blanks alone; frequency units are taken in
    // any case (MHZ), 2e3 is read as 2000, a bare dwell keeps its number in milliseconds, 0.5 s
    // becomes 500, and a missing dwell becomes -1. Blank lines, comment lines and text after # are
    // skipped, as is a trailing CR.
    const std::string text =
        "# frequency, dwell\n"
        "1000\n"
        "\n"
        "125 kHz, 20\n"
        "1.5MHZ;0.5 s   # half a second\n"
        "2e3\t7 ms\r\n"
        "   3000 15\n"
        "4 kHz 2 ms\n"
        "99999999 , 10000\n";
    const uSweepList::TListParse parse = uSweepList::ParseList(text);
    ASSERT_TRUE(parse.Errors.empty()) << uSweepList::ErrorSummary(parse.Errors);
    const std::vector<TSweepPoint> expected = {
        {1000, -1}, {125000, 20}, {1500000, 500}, {2000, 7}, {3000, 15}, {4000, 2}, {99999999, 10000},
    };
    EXPECT_EQ(parse.Points, expected);
    // Writing the points back as text and reading that text again must give the same points.
    EXPECT_EQ(uSweepList::ParseList(uSweepList::ListText(expected)).Points, expected);
}

TEST(SweepList, BadLinesAreReportedWithTheirNumbersAndNothingIsTaken)
{
    const std::string text =
        "1000\n"
        "abc\n"
        "2000, 5 kHz\n"
        "100000000\n"
        "3000, 20000\n"
        "-5\n"
        "4000, 1, 2\n"
        "5 ms\n"
        "6000,\n"
        "7000\n";
    const uSweepList::TListParse parse = uSweepList::ParseList(text);
    EXPECT_TRUE(parse.Points.empty());
    std::vector<std::size_t> lines;
    for (const uSweepList::TListError& error : parse.Errors)
        lines.push_back(error.Line);
    // Line numbers count from 1 and include every line of the text.
    EXPECT_EQ(lines, (std::vector<std::size_t>{2, 3, 4, 5, 6, 7, 8, 9}));
    const std::string summary = uSweepList::ErrorSummary(parse.Errors, 2);
    // With a limit of 2, the first two errors are written out and the other 8 - 2 = 6 are only
    // counted.
    EXPECT_EQ(summary, "line 2: 'abc' is no frequency\nline 3: '5 kHz' is no dwell time\n… and 6 more bad lines");
}

TEST(SweepList, AtMostTenThousandPointsAndAtLeastOne)
{
    std::string text;
    for (int i = 1; i <= 10000; ++i)
        text += std::to_string(i) + "\n";
    EXPECT_EQ(uSweepList::ParseList(text).Points.size(), 10000u);
    const uSweepList::TListParse tooMany = uSweepList::ParseList(text + "# still fine\n10001\n");
    EXPECT_TRUE(tooMany.Points.empty());
    ASSERT_EQ(tooMany.Errors.size(), 1u);
    EXPECT_EQ(tooMany.Errors[0], (uSweepList::TListError{10002, "more than 10000 points"}));

    // A text with only a comment and a blank line gives no points, and the summary then says so
    // instead of listing lines.
    const uSweepList::TListParse empty = uSweepList::ParseList("# nothing\n\n");
    EXPECT_TRUE(empty.Points.empty());
    EXPECT_EQ(uSweepList::ErrorSummary(empty.Errors), "the list has no points");
}

} // namespace
