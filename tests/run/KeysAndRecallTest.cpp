// RUN and STOP from the keyboard, and a preset recalled while RUN is on: the
// frames on the wire are those of the clicks and of a keypad change.
#include <QTabWidget>
#include <QTest>

#include "RunFixture.h"
#include "logic/uFnc.h"
#include "logic/uPresets.h"

namespace {

void PressRun(QWidget* target)
{
    QTest::keyClick(target, Qt::Key_R, Qt::ControlModifier);
}

void PressStop(QWidget* target)
{
    QTest::keyClick(target, Qt::Key_Period, Qt::ControlModifier);
}

} // namespace

TEST_F(RunControlTest, CtrlRAndCtrlPeriodSendWhatRunAndStopClicksSend)
{
    uFnc::GeneratorValues = {125000, 100, 300, 0, 0, 0};
    At(2, [this] { ClickStop(); });
    ClickRun();
    const Timeline clicked = TakeTimeline();
    ASSERT_FALSE(clicked.empty());

    window->chkReleOn->setChecked(false);  // as before the first RUN; stopped, nothing is sent
    pumpCalls = 0;
    At(2, [this] { PressStop(window->pnKeyboard); });
    PressRun(window->pnKeyboard);
    EXPECT_EQ(TakeTimeline(), clicked);
    EXPECT_TRUE(window->rbStop->isChecked());

    // Without Ctrl the letters are no RUN key, and a second STOP key changes nothing.
    QTest::keyClick(window->pnKeyboard, Qt::Key_R);
    QTest::keyClick(window->pnKeyboard, Qt::Key_Period);
    PressStop(window->pnKeyboard);
    EXPECT_TRUE(window->rbStop->isChecked());
    EXPECT_TRUE(TakeTimeline().empty());
}

TEST_F(RunControlTest, RunKeyIsDeadWhereTheSelectorIsHidden)
{
    uFnc::GeneratorValues = {125000, 100, 300, 0, 0, 0};
    window->pgMain->setCurrentWidget(window->tsCFG);
    PressRun(window->tsCFG);
    EXPECT_TRUE(window->rbStop->isChecked());
    EXPECT_TRUE(TakeTimeline().empty());
}

TEST_F(RunControlTest, SlotRecalledWhileRunningTakesEffectLikeAKeypadChangeAndTheRelayFollows)
{
    uPresets::WriteSlot(1, {{"FREQSTART", "100000"}, {"AMPLI", "200"}});
    uFnc::GeneratorValues = {500000, 100, 300, 0, 0, 0};
    At(1, [this] { QTest::keyClick(window->pnKeyboard, Qt::Key_1, Qt::ControlModifier); });
    At(3, [this] { ClickStop(); });
    ClickRun();
    const Timeline expected = Cat({
        {ControlFrame(false)},
        {RelayFrame(false)},  // the relay box is already off: one frame
        AmplitudeFrames(100, 300),
        {RelayFrame(false), Ftw1Frame(500000), Poll},
        // pump 1 recalled slot 1: the next poll sends the change, the relay switching on first
        {Poll, RelayFrame(true), RelayFrame(true), Ftw1Frame(100000), AmplitudeFrame(8, 200)},
        {Poll},
        StopSequence(100000, 200, 300),
        {Poll, Ftw1Frame(0), ControlFrame(true)},
    });
    EXPECT_EQ(TakeTimeline(), expected);
    EXPECT_EQ(window->vgFreqStart->GetValue(), 100000);
}
