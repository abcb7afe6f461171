// The amplifier relay: the auto-switch by start frequency and the two boxes.
#include <QTabWidget>

#include "RunFixture.h"
#include "logic/uAD9854.h"
#include "logic/uFnc.h"

// One row of the auto-switch table. PrintTo makes gtest show the row by its name.
struct AutoSwitchCase {
    const char* name;
    friend void PrintTo(const AutoSwitchCase& c, std::ostream* out) { *out << c.name; }
    std::int32_t freqStart;
    bool boxBefore;
    int relayFramesAtStart;  // two when the box changes: its own handler sends too
    bool relayOn;
};

// Runs the fixture's window and wire once for each AutoSwitchCase.
class RelayAutoSwitchTest : public RunControlTest, public ::testing::WithParamInterface<AutoSwitchCase> {};

TEST_P(RelayAutoSwitchTest, StartFrequencyDecidesTheRelayAtRunAndBeforeEveryFtw1)
{
    const AutoSwitchCase& param = GetParam();
    // The box state before RUN decides whether RUN has to change it, and so whether one or two
    // relay frames are expected.
    window->chkReleOn->setChecked(param.boxBefore);
    uFnc::GeneratorValues = {param.freqStart, 100, 300, 0, 0, 0};
    At(1, [this] { ClickStop(); });

    ClickRun();

    // The relay frame is sent once more right before the FTW1 frame of the start frequency.
    const Timeline expected = Cat({
        {ControlFrame(false)},
        Timeline(static_cast<std::size_t>(param.relayFramesAtStart), RelayFrame(param.relayOn)),
        AmplitudeFrames(100, 300),
        {RelayFrame(param.relayOn), Ftw1Frame(param.freqStart), Poll},
        StopSequence(param.freqStart, 100, 300),
        {Poll, Ftw1Frame(0), ControlFrame(true)},
    });
    EXPECT_EQ(TakeTimeline(), expected);
    EXPECT_EQ(window->chkReleOn->isChecked(), param.relayOn);
    // The box ends in the chosen state, and RelayState records it as 1 or 0.
    EXPECT_EQ(uAD9854::RelayState, param.relayOn ? 1 : 0);
}

// Start frequencies just below 300000 and at it bracket the switch point, each with the box
// starting on and off.
INSTANTIATE_TEST_SUITE_P(Cases, RelayAutoSwitchTest,
                         ::testing::Values(AutoSwitchCase{"BelowThresholdSwitchesBoxOn", 299999, false, 2, true},
                                           AutoSwitchCase{"BelowThresholdBoxAlreadyOn", 299999, true, 1, true},
                                           AutoSwitchCase{"AtThresholdSwitchesBoxOff", 300000, true, 2, false},
                                           AutoSwitchCase{"AtThresholdBoxAlreadyOff", 300000, false, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunControlTest, AutoSwitchBoxSendsNothingWhileStopped)
{
    uAD9854::RelayState = 1;
    window->chkReleOn->setChecked(true);
    window->chkReleOn->setChecked(false);
    EXPECT_TRUE(TakeTimeline().empty());
    // Reading the board directly as well shows that nothing reached the line at all.
    EXPECT_TRUE(board.ReadAll(50).empty());
    EXPECT_EQ(uAD9854::RelayState, 1);
}

TEST_F(RunControlTest, HandRelayBoxSendsOneFrameOnAnyTabAndLeavesTheAutoSwitchBox)
{
    window->chkReleOn2->setChecked(true);
    EXPECT_EQ(TakeTimeline(), Timeline{RelayFrame(true)});
    EXPECT_EQ(uAD9854::RelayState, 1);

    // The hand box still sends while the CFG tab is shown.
    window->pgMain->setCurrentWidget(window->tsCFG);
    window->chkReleOn2->setChecked(false);
    EXPECT_EQ(TakeTimeline(), Timeline{RelayFrame(false)});
    EXPECT_EQ(uAD9854::RelayState, 0);
    // The hand box leaves the auto-switch box unchecked.
    EXPECT_FALSE(window->chkReleOn->isChecked());
}

TEST_F(RunControlTest, HandRelayBoxDuringSingleToneGoesOutBetweenPolls)
{
    uFnc::GeneratorValues = {500000, 100, 300, 0, 0, 0};
    // The hand box is turned on at pump 1, while the single tone runs.
    At(1, [this] { window->chkReleOn2->setChecked(true); });
    At(2, [this] { ClickStop(); });

    ClickRun();

    const Timeline expected = Cat({
        {ControlFrame(false), RelayFrame(false)},
        AmplitudeFrames(100, 300),
        {RelayFrame(false), Ftw1Frame(500000), Poll},
        {RelayFrame(true), Poll},  // pump 1; nothing of the tone changed
        StopSequence(500000, 100, 300),
        {Poll, Ftw1Frame(0), ControlFrame(true)},
    });
    EXPECT_EQ(TakeTimeline(), expected);
    // The relay stays on while the auto-switch box stays unchecked.
    EXPECT_FALSE(window->chkReleOn->isChecked());
    EXPECT_EQ(uAD9854::RelayState, 1);
}
