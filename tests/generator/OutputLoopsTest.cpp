// The single-tone and sweep loops driven by a fake clock and a scripted message
// pump: every frame, wait and hook call is recorded in order.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "logic/uAD9854.h"
#include "logic/uFnc.h"
#include "platform/MessageLoop.h"
#include "platform/StrToInt.h"
#include "tests/generator/GeneratorTest.h"

namespace {

using Events = std::vector<std::string>;

// Reads the data bytes that follow the command byte at index 0 as one big-endian number, so with
// bytes 2 the result is frame[1] << 8 | frame[2].
std::uint64_t DataOf(const uAD9854::CommandFrame& frame, std::size_t bytes)
{
    std::uint64_t value = 0;
    for (std::size_t i = 1; i <= bytes; ++i)
        value = (value << 8) | frame[i];
    return value;
}

// The frequency whose tuning word the frame carries, checked to be exact.
std::string FrequencyText(std::uint64_t word)
{
    using uint128 = unsigned __int128;
    // Computes word × 300000000 / 2^48 rounded to the nearest Hz by adding 2^47 before the shift;
    // the 128-bit product is needed because a 48-bit word times 300000000 overflows 64 bits.
    const auto hz = static_cast<std::int32_t>((uint128(word) * 300000000u + (uint128(1) << 47)) >> 48);
    // When the rounded Hz does not give back the same word, the raw word is shown, so an expected
    // text built from a frequency matches a frame only if the word is exactly that frequency's.
    if (uAD9854::FrequencyToWord(hz) != static_cast<std::int64_t>(word))
        return "word " + std::to_string(word);
    return std::to_string(hz);
}

// Turns a frame into the event text compared by the tests: FTW1 carries six data bytes, each
// amplitude two, and any other command shows only its number.
std::string Describe(const uAD9854::CommandFrame& frame)
{
    switch (frame[0]) {
    case uAD9854::cmdFrequency1:
        return "FTW1 " + FrequencyText(DataOf(frame, 6));
    case uAD9854::cmdAmplitudeI:
        return "AmplI " + std::to_string(DataOf(frame, 2));
    case uAD9854::cmdAmplitudeQ:
        return "AmplQ " + std::to_string(DataOf(frame, 2));
    default:
        return "command " + std::to_string(frame[0]);
    }
}

// FTW1 holds 48 bits; frequencies beyond the clock alias, as on the chip.
std::string Ftw1(std::int32_t hz)
{
    // The mask keeps the 48 bits a six-byte FTW1 frame carries, so the expected text equals what
    // Describe reads back from the frame the loop sent.
    return "FTW1 " + FrequencyText(static_cast<std::uint64_t>(uAD9854::FrequencyToWord(hz)) & 0xFFFFFFFFFFFFu);
}
std::string AmplI(int value) { return "AmplI " + std::to_string(value); }
std::string AmplQ(int value) { return "AmplQ " + std::to_string(value); }
std::string WaitMs(int ms) { return "wait " + std::to_string(ms); }
std::string RunFrequency(std::int64_t hz) { return "OnRunFrequency " + std::to_string(hz); }

// A loop that never stops would hang the test run; a runaway ends it instead.
constexpr int MaxPumps = 10000;

// Replaces the frame sender, the wait, the message pump and the run hooks with recorders, so each
// loop call leaves an ordered list of texts in events.
class OutputLoopsTest : public GeneratorTest {
protected:
    void SetUp() override
    {
        GeneratorTest::SetUp();
        // The recorders go in after the base set-up so they are the hooks the loops call.
        InstallRecorders();
    }

    // A fresh start for one case of a table.
    void StartCase()
    {
        // Recorders are installed again after the reset because a case may have replaced SendFrame
        // or cleared a hook.
        ResetToStartState();
        events.clear();
        script.clear();
        pumps = 0;
        runSelected = true;
        InstallRecorders();
    }

    void InstallRecorders()
    {
        // Every recorder appends to the one events list, so the tests check the order of frames,
        // waits and run-frequency calls, not just their counts.
        uAD9854::SendFrame = [this](const uAD9854::CommandFrame& frame) { events.push_back(Describe(frame)); };
        platform::Wait = [this](int ms) { events.push_back(WaitMs(ms)); };
        platform::ProcessMessages = [this] { Pump(); };
        // The run state the loop polls is runSelected, which a scripted pump action can switch
        // off.
        uFnc::OnQueryRun = [this](bool& running) { running = runSelected; };
        uFnc::OnRunFrequency = [this](std::int64_t hz) { events.push_back(RunFrequency(hz)); };
    }

    // Runs the action scripted for this call of ProcessMessages (counted from 1).
    void Pump()
    {
        // The count is raised before the script lookup, so script key 1 is the first
        // ProcessMessages call.
        if (++pumps > MaxPumps)
            throw std::runtime_error("the loop did not stop");
        if (const auto action = script.find(pumps); action != script.end())
            action->second();
    }

    void StopAtPump(int pump)
    {
        // Assigning replaces any action already scripted for that pump.
        script[pump] = [this] { runSelected = false; };
    }

    void SetSweep(std::int32_t start, std::int32_t stop, std::int32_t step, std::int32_t dwell)
    {
        uFnc::GeneratorValues.FreqStart = start;
        uFnc::GeneratorValues.FreqStop = stop;
        uFnc::GeneratorValues.FreqStep = step;
        uFnc::GeneratorValues.StepSleep = dwell;
    }

    Events events;
    // Actions keyed by pump number; pumps without a key do nothing.
    std::map<int, std::function<void()>> script;
    int pumps = 0;
    bool runSelected = true;
};

// ---- Sweep ----------------------------------------------------------------

struct SweepCase {
    const char* Name;
    std::int32_t Start, Stop, Step, Dwell;
    std::function<void()> AtFirstPump;  // a value changed while the first step is handled
    // The pump during which run is switched off, and also the pump count the case expects at the
    // end.
    int StopAtPump;
    // Texts in the order the hooks are called, ending with the FTW1 0 the sweep sends once run is
    // off.
    Events Expected;
};

TEST_F(OutputLoopsTest, SweepSendsTheStepsOfEachPassThenFrequencyZero)
{
    using uFnc::GeneratorValues;
    const std::vector<SweepCase> cases = {
        {"last step goes past stop", 1000, 2000, 300, 0, nullptr, 5,
         {Ftw1(1000), Ftw1(1300), Ftw1(1600), Ftw1(1900), Ftw1(2000), Ftw1(1000), Ftw1(0)}},
        {"a step landing on stop writes it like any step", 1000, 2000, 500, 0, nullptr, 4,
         {Ftw1(1000), Ftw1(1500), Ftw1(2000), Ftw1(1000), Ftw1(0)}},
        {"landing on stop: written once, then the next pass", 2000, 10000, 1000, 0, nullptr, 10,
         {Ftw1(2000), Ftw1(3000), Ftw1(4000), Ftw1(5000), Ftw1(6000), Ftw1(7000), Ftw1(8000), Ftw1(9000),
          Ftw1(10000), Ftw1(2000), Ftw1(0)}},
        {"going past stop: stop written once more, without dwell", 2000, 10500, 1000, 0, nullptr, 10,
         {Ftw1(2000), Ftw1(3000), Ftw1(4000), Ftw1(5000), Ftw1(6000), Ftw1(7000), Ftw1(8000), Ftw1(9000),
          Ftw1(10000), Ftw1(10500), Ftw1(2000), Ftw1(0)}},
        {"the step landing on stop dwells like any step", 1000, 1600, 300, 4, nullptr, 4,
         {Ftw1(1000), WaitMs(4), Ftw1(1300), WaitMs(4), Ftw1(1600), WaitMs(4), Ftw1(1000), WaitMs(4), Ftw1(0)}},
        {"step 0 repeats the start", 1000, 2000, 0, 0, nullptr, 3,
         {Ftw1(1000), Ftw1(1000), Ftw1(1000), Ftw1(0)}},
        {"stop equals start: twice per pass, the second without dwell", 1000, 1000, 100, 5, nullptr, 2,
         {Ftw1(1000), WaitMs(5), Ftw1(1000), Ftw1(1000), WaitMs(5), Ftw1(0)}},
        {"stop below start", 2000, 1000, 300, 0, nullptr, 2,
         {Ftw1(2000), Ftw1(1000), Ftw1(2000), Ftw1(0)}},
        {"dwell of 1 ms after every step", 1000, 1700, 300, 1, nullptr, 3,
         {Ftw1(1000), WaitMs(1), Ftw1(1300), WaitMs(1), Ftw1(1600), WaitMs(1), Ftw1(0)}},
        {"longest dwell", 1000, 1300, 300, 10000, nullptr, 2,
         {Ftw1(1000), WaitMs(10000), Ftw1(1300), WaitMs(10000), Ftw1(0)}},
        {"negative dwell means no wait", 1000, 1700, 300, -5, nullptr, 4,
         {Ftw1(1000), Ftw1(1300), Ftw1(1600), Ftw1(1700), Ftw1(1000), Ftw1(0)}},
        {"a huge step saturates instead of wrapping", 2000000000, 2147483647, 2000000000, 0, nullptr, 2,
         {Ftw1(2000000000), Ftw1(2000000000), Ftw1(0)}},
        {"new step takes effect at the addition after the next write", 1000, 10000, 100, 0,
         [] { GeneratorValues.FreqStep = 1000; }, 3,
         {Ftw1(1000), Ftw1(1100), Ftw1(2100), Ftw1(0)}},
        {"new start is used from the next pass on", 1000, 2000, 300, 0,
         [] { GeneratorValues.FreqStart = 1500; }, 5,
         {Ftw1(1000), Ftw1(1300), Ftw1(1600), Ftw1(1900), Ftw1(2000), Ftw1(1500), Ftw1(0)}},
        {"new stop is compared at once", 1000, 2000, 300, 0,
         [] { GeneratorValues.FreqStop = 1200; }, 2,
         {Ftw1(1000), Ftw1(1200), Ftw1(1000), Ftw1(0)}},
        {"new dwell is read after the next write", 1000, 5000, 300, 0,
         [] { GeneratorValues.StepSleep = 7; }, 2,
         {Ftw1(1000), Ftw1(1300), WaitMs(7), Ftw1(0)}},
    };
    for (const SweepCase& c : cases) {
        SCOPED_TRACE(c.Name);
        StartCase();
        SetSweep(c.Start, c.Stop, c.Step, c.Dwell);
        // Set before StopAtPump, so a case using the same pump for both would lose this action.
        if (c.AtFirstPump)
            script[1] = c.AtFirstPump;
        StopAtPump(c.StopAtPump);
        uFnc::RunSweep();
        EXPECT_EQ(events, c.Expected);
        // A count equal to the stop pump shows the sweep makes no further ProcessMessages call
        // once run is off.
        EXPECT_EQ(pumps, c.StopAtPump);
    }
}

// Run off before the call: not even the closing FTW1 0 is sent and no message is pumped.
TEST_F(OutputLoopsTest, SweepWhileRunIsNotSelectedSendsNothing)
{
    SetSweep(1000, 2000, 300, 5);
    runSelected = false;
    uFnc::RunSweep();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(pumps, 0);
}

TEST_F(OutputLoopsTest, SweepWithoutRunStateHookSendsNothing)
{
    SetSweep(1000, 2000, 300, 0);
    // Without OnQueryRun the sweep behaves as if run were off, unlike the single tone below.
    uFnc::OnQueryRun = nullptr;
    uFnc::RunSweep();
    EXPECT_TRUE(events.empty());
}

TEST_F(OutputLoopsTest, SweepAsksForTheRunStateAfterEveryStepAndAtEveryPass)
{
    SetSweep(1000, 1500, 300, 0);  // two steps per pass, the second goes past stop
    int queries = 0;
    // Queries 1 to 4 answer running, the fifth answers stopped.
    uFnc::OnQueryRun = [&](bool& running) { running = ++queries < 5; };
    uFnc::RunSweep();
    // Queries: pass start, step, step (then stop without a query), pass start, step -> stop.
    EXPECT_EQ(events, (Events{Ftw1(1000), Ftw1(1300), Ftw1(1500), Ftw1(1000), Ftw1(0)}));
}

TEST_F(OutputLoopsTest, SweepEndsWithFrequencyZeroWhenRunIsLeftBetweenPasses)
{
    SetSweep(1000, 1300, 300, 0);  // the second step lands on stop and ends the pass
    int queries = 0;
    // The fourth query, at the start of the second pass, answers stopped.
    uFnc::OnQueryRun = [&](bool& running) { running = ++queries < 4; };
    uFnc::RunSweep();
    // Queries: pass start, step, step on stop, pass start -> stop.
    EXPECT_EQ(events, (Events{Ftw1(1000), Ftw1(1300), Ftw1(0)}));
}

// ---- Single tone ----------------------------------------------------------

TEST_F(OutputLoopsTest, SingleToneWhileRunIsNotSelectedSendsOnePassThenZero)
{
    // Fields not named in the initializer keep the values the aggregate gives them.
    uFnc::GeneratorValues = {.FreqStart = 5000, .AmplI = 100, .AmplQ = 300};
    // Recorded only here, to show the hook fires just before each FTW1 frame, including the
    // closing one.
    uAD9854::OnFreq1Write = [this] { events.push_back("OnFreq1Write"); };
    runSelected = false;
    uFnc::RunSingleTone();
    // With run off from the start, one pass still goes out in full and ends with frequency 0,
    // without a pump.
    EXPECT_EQ(events, (Events{AmplI(100), AmplQ(300), "OnFreq1Write", Ftw1(5000), RunFrequency(5000),
                              WaitMs(100), "OnFreq1Write", Ftw1(0)}));
    EXPECT_EQ(pumps, 0);
}

TEST_F(OutputLoopsTest, SingleToneResendsOnlyTheAmplitudeThatChanged)
{
    uFnc::GeneratorValues = {.FreqStart = 5000, .AmplI = 100, .AmplQ = 300};
    // Only AmplI changes at the first pump, so only the AmplI frame is sent again, after a further
    // 100 ms wait.
    script[1] = [] { uFnc::GeneratorValues.AmplI = 200; };
    StopAtPump(2);
    uFnc::RunSingleTone();
    EXPECT_EQ(events, (Events{AmplI(100), AmplQ(300), Ftw1(5000), RunFrequency(5000), WaitMs(100),
                              WaitMs(100), AmplI(200), WaitMs(100), Ftw1(0)}));
}

TEST_F(OutputLoopsTest, SingleToneResendsChangesInTheOrderFrequencyAmplitudeIAmplitudeQ)
{
    uFnc::GeneratorValues = {.FreqStart = 5000, .AmplI = 100, .AmplQ = 300};
    script[1] = [] { uFnc::GeneratorValues = {.FreqStart = 7000, .AmplI = 1, .AmplQ = 2}; };
    StopAtPump(2);
    uFnc::RunSingleTone();
    EXPECT_EQ(events, (Events{AmplI(100), AmplQ(300), Ftw1(5000), RunFrequency(5000), WaitMs(100),
                              WaitMs(100), Ftw1(7000), RunFrequency(7000), AmplI(1), AmplQ(2),
                              WaitMs(100), Ftw1(0)}));
}

TEST_F(OutputLoopsTest, SingleToneNeverSendsAmplitudesAboveTheLimit)
{
    // 4096 for AmplI and 5000 for AmplQ are never sent; AmplI goes out only once pump 2 brings it
    // down to 4095.
    uFnc::GeneratorValues = {.FreqStart = 5000, .AmplI = 4096, .AmplQ = 5000};
    script[2] = [] { uFnc::GeneratorValues.AmplI = 4095; };
    StopAtPump(3);
    uFnc::RunSingleTone();
    EXPECT_EQ(events, (Events{Ftw1(5000), RunFrequency(5000), WaitMs(100), WaitMs(100), WaitMs(100),
                              AmplI(4095), WaitMs(100), Ftw1(0)}));
}

TEST_F(OutputLoopsTest, SingleToneStopsAtTheSecondPollOfAPassWithoutProcessingMessages)
{
    uFnc::GeneratorValues = {.FreqStart = 5000, .AmplI = 100, .AmplQ = 300};
    int queries = 0;
    // The second query answers stopped, which ends the loop before any message is pumped.
    uFnc::OnQueryRun = [&](bool& running) { running = ++queries < 2; };
    uFnc::RunSingleTone();
    EXPECT_EQ(events, (Events{AmplI(100), AmplQ(300), Ftw1(5000), RunFrequency(5000), WaitMs(100), Ftw1(0)}));
    EXPECT_EQ(pumps, 0);
}

TEST_F(OutputLoopsTest, SingleToneWithoutRunStateHookKeepsRunning)
{
    uFnc::GeneratorValues = {.FreqStart = 5000, .AmplI = 100, .AmplQ = 300};
    // Without OnQueryRun the single tone treats run as on, so only the exception thrown at pump 3
    // ends it, and no FTW1 0 follows.
    uFnc::OnQueryRun = nullptr;
    struct EndOfTest {};
    script[3] = [] { throw EndOfTest{}; };
    EXPECT_THROW(uFnc::RunSingleTone(), EndOfTest);
    EXPECT_EQ(events, (Events{AmplI(100), AmplQ(300), Ftw1(5000), RunFrequency(5000), WaitMs(100),
                              WaitMs(100), WaitMs(100)}));
}

TEST_F(OutputLoopsTest, RunChosenAgainInsideTheLoopRunsANestedLoopThatEndsFirst)
{
    uFnc::GeneratorValues = {.FreqStart = 5000, .AmplI = 100, .AmplQ = 300};
    // STOP then RUN handled in the first pump: the RUN handler starts a new loop
    // there, which is stopped at the second pump.
    script[1] = [this] {
        events.push_back("nested start");
        uFnc::GeneratorValues.FreqStart = 7000;
        uFnc::RunSingleTone();
        events.push_back("nested end");
    };
    StopAtPump(2);
    uFnc::RunSingleTone();
    // The nested loop sends its own FTW1 0 before returning; the outer loop then finds run off and
    // ends after one more wait.
    EXPECT_EQ(events, (Events{AmplI(100), AmplQ(300), Ftw1(5000), RunFrequency(5000), WaitMs(100),
                              "nested start", AmplI(100), AmplQ(300), Ftw1(7000), RunFrequency(7000),
                              WaitMs(100), WaitMs(100), Ftw1(0), "nested end",
                              WaitMs(100), Ftw1(0)}));
}

TEST_F(OutputLoopsTest, SweepStartedInsideASingleToneRunsNested)
{
    uFnc::GeneratorValues = {.FreqStart = 1000, .AmplI = 100, .AmplQ = 300, .FreqStop = 1600, .FreqStep = 300};
    // The sweep's own pumps are counts 2 and 3, so it sends two steps and its FTW1 0 before the
    // single tone goes on.
    script[1] = [] { uFnc::RunSweep(); };
    StopAtPump(3);
    uFnc::RunSingleTone();
    EXPECT_EQ(events, (Events{AmplI(100), AmplQ(300), Ftw1(1000), RunFrequency(1000), WaitMs(100),
                              Ftw1(1000), Ftw1(1300), Ftw1(0), WaitMs(100), Ftw1(0)}));
}

// ---- Errors while a frame is written ---------------------------------------

TEST_F(OutputLoopsTest, AnErrorWhileSendingEndsTheLoopAndReachesTheCaller)
{
    struct LoopCase {
        const char* Name;
        void (*Run)();
        // Counted from 1 over SendFrame calls; the frame with this count throws instead of being
        // recorded.
        std::size_t FailingFrame;
        Events SentBefore;
    };
    const std::vector<LoopCase> cases = {
        {"sweep", uFnc::RunSweep, 3, {Ftw1(1000), Ftw1(1300)}},
        {"single tone", uFnc::RunSingleTone, 1, {}},
        {"single tone, resend", uFnc::RunSingleTone, 4,
         {AmplI(100), AmplQ(300), Ftw1(1000), WaitMs(100), WaitMs(100)}},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.Name);
        StartCase();
        uFnc::GeneratorValues = {.FreqStart = 1000, .AmplI = 100, .AmplQ = 300, .FreqStop = 5000, .FreqStep = 300};
        // The AmplQ change at pump 1 gives the single tone a resend: frame 4 is that resent AmplQ,
        // after AmplI, AmplQ and FTW1.
        script[1] = [] { uFnc::GeneratorValues.AmplQ = 301; };
        std::size_t frames = 0;
        uAD9854::SendFrame = [this, &c, &frames](const uAD9854::CommandFrame& frame) {
            if (++frames == c.FailingFrame)
                throw platform::EConvertError("x");
            events.push_back(Describe(frame));
        };
        // Cleared so events hold only frames and waits, as in SentBefore.
        uFnc::OnRunFrequency = nullptr;
        // The exception leaves the loop at once, so no closing FTW1 0 appears after the frames
        // sent before it.
        EXPECT_THROW(c.Run(), platform::EConvertError);
        EXPECT_EQ(events, c.SentBefore);
    }
}

} // namespace
