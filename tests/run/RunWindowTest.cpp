// The window around a running loop: sweep-mode check from the start frame,
// a close request during a loop, and the lamp kept painted.
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <filesystem>

#include "RunFixture.h"
#include "logic/uCfg.h"
#include "logic/uFnc.h"
#include "logic/uSweep.h"
#include "platform/ErrorDisplay.h"
#include "platform/MessageLoop.h"
#include "tests/support/CapturedErrors.h"
#include "ui/PresetPanel.h"
#include "ui/Shape.h"
#include "ui/SweepPanel.h"
#include "ui/SweepProgressView.h"

namespace {

const QColor Green(0, 128, 0);
const QColor Red(255, 0, 0);

std::string StoredStartFrequency()
{
    std::string text = "(none)";
    uCfg::ReadSetting(0, text);  // GENERATOR / FREKQUENY1
    return text;
}

class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

// ---- Sweep mode and the start frequency --------------------------------------------

TEST_F(RunControlTest, StartFrameAboveStopLeavesSweepModeButKeypadDoesNot)
{
    window->chkSweepMode->setChecked(true);
    uFnc::GeneratorValues.FreqStop = 1000;
    window->vgFreqStart->SetValue(0);
    window->btnGFreqClick();  // the start frame becomes editable
    QToolButton* plus1000 = window->vgFreqStart->PlusButton(4);

    plus1000->click();  // 1000: not above the stop frequency
    EXPECT_TRUE(window->chkSweepMode->isChecked());
    plus1000->click();  // 2000
    EXPECT_FALSE(window->chkSweepMode->isChecked());
    EXPECT_FALSE(window->btnStopFR->isEnabled());  // the box's handler ran
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, 2000);  // the value itself is kept

    // The same start typed on the keypad leaves sweep mode on; RUN then refuses.
    window->chkSweepMode->setChecked(true);
    uFnc::GeneratorValues.FreqStart = 0;
    window->btnGFreqClick();
    window->btn3Click();
    window->btnKHZClick();
    ASSERT_EQ(uFnc::GeneratorValues.FreqStart, 3000);
    EXPECT_TRUE(window->chkSweepMode->isChecked());
    EXPECT_TRUE(TakeTimeline().empty());

    ClickRun();
    EXPECT_EQ(TakeTimeline(), StopSequence(3000, 0, 0));
    EXPECT_TRUE(window->rbStop->isChecked());
}

// ---- Close during a loop ------------------------------------------------------------

// The close is handled at the loop's next message step, where a click would
// be: it stores the settings and acts as STOP; the window closes once the
// loop has returned.
TEST_F(RunControlTest, CloseDuringLoopActsAsStopAndClosesWhenTheLoopHasReturned)
{
    uFnc::GeneratorValues = {111111, 100, 300, 0, 0, 0};
    bool visibleAfterClose = false;
    std::string storedAtClose;
    bool visibleAfterStop = false;
    At(1, [&] {
        window->close();
        visibleAfterClose = window->isVisible();
        storedAtClose = StoredStartFrequency();
        uFnc::GeneratorValues.FreqStart = 222222;  // the loop goes on and sends it
    });
    At(2, [&] { visibleAfterStop = window->isVisible(); });

    ClickRun();

    EXPECT_TRUE(visibleAfterClose);
    EXPECT_EQ(storedAtClose, "500000");  // the default: nothing stored before the close has its turn
    EXPECT_TRUE(visibleAfterStop);
    const Timeline expected = Cat({
        {ControlFrame(false), RelayFrame(true), RelayFrame(true)},
        AmplitudeFrames(100, 300),
        {RelayFrame(true), Ftw1Frame(111111), Poll},
        {Poll, RelayFrame(true), Ftw1Frame(222222)},
        StopSequence(222222, 100, 300),  // pump 2: the close, as STOP
        {Poll, Ftw1Frame(0), ControlFrame(true)},
    });
    EXPECT_EQ(TakeTimeline(), expected);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->rbStop->isChecked());
    EXPECT_EQ(StoredStartFrequency(), "222222");
    EXPECT_TRUE(CapturedQuestions().empty());
}

// A user who stays when the settings cannot be stored keeps the output running.
TEST_F(RunControlTest, CloseDuringLoopThatCannotStoreTheSettingsAsksAndMayStay)
{
    uFnc::GeneratorValues = {111111, 100, 300, 0, 0, 0};
    const auto savedAnswer = platform::AskCloseAnyway;
    bool answer = false;
    platform::AskCloseAnyway = [&](const std::string& text) {
        CapturedQuestions().push_back(text);
        return answer;
    };
    At(1, [&] {
        // A read-only settings file: still read for the port, never replaced.
        std::filesystem::permissions(uCfg::SettingsFilePath(), std::filesystem::perms::owner_read);
        window->close();
    });
    At(3, [&] {
        answer = true;
        window->close();  // handled at pump 4
    });

    ClickRun();
    platform::AskCloseAnyway = savedAnswer;

    const Timeline runStart = Cat({
        {ControlFrame(false), RelayFrame(true), RelayFrame(true)},
        AmplitudeFrames(100, 300),
        {RelayFrame(true), Ftw1Frame(111111), Poll},
    });
    const Timeline expected = Cat({
        runStart,
        {Poll, Poll, Poll},              // pumps 1-3: the user stayed at pump 2
        StopSequence(111111, 100, 300),  // pump 4: closes anyway
        {Poll, Ftw1Frame(0), ControlFrame(true)},
    });
    EXPECT_EQ(TakeTimeline(), expected);
    EXPECT_EQ(CapturedQuestions().size(), 2u);
    EXPECT_TRUE(CapturedQuestions()[0].find("the file is read-only") != std::string::npos) << CapturedQuestions()[0];
    EXPECT_FALSE(window->isVisible());
}

TEST_F(RunControlTest, CloseDuringNestedLoopsWaitsForTheOutermost)
{
    uFnc::GeneratorValues = {500000, 100, 300, 0, 0, 0};
    bool visibleAfterNestedRun = false;
    // STOP and at once RUN again: the second single tone runs inside the first.
    At(1, [&] {
        ClickStop();
        ClickRun();
        visibleAfterNestedRun = window->isVisible();
    });
    At(2, [this] { window->close(); });  // handled at pump 3, as STOP

    ClickRun();

    const Timeline runStart = Cat({
        {ControlFrame(false), RelayFrame(false)},
        AmplitudeFrames(100, 300),
        {RelayFrame(false), Ftw1Frame(500000), Poll},
    });
    const Timeline runEnd{Poll, Ftw1Frame(0), ControlFrame(true)};
    const Timeline expected = Cat({
        runStart,
        StopSequence(500000, 100, 300),  // pump 1
        runStart,                        // the nested RUN; pump 2 closes
        {Poll},
        StopSequence(500000, 100, 300),  // pump 3: the close
        runEnd,                          // the nested RUN ends
        runEnd,                          // the first RUN ends
    });
    EXPECT_EQ(TakeTimeline(), expected);
    EXPECT_TRUE(visibleAfterNestedRun);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(StoredStartFrequency(), "500000");
}

// ---- The lamp while a loop holds the thread ----------------------------------------

TEST_F(RunControlTest, LampIsPaintedGreenBeforeTheLoopsFirstWait)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    PaintCounter counter;
    window->shSweep->installEventFilter(&counter);
    QCoreApplication::processEvents();
    counter.paints = 0;
    int paintsAtFirstWait = -1;
    atEveryWait = [&] {
        if (paintsAtFirstWait < 0)
            paintsAtFirstWait = counter.paints;
    };
    uFnc::GeneratorValues = {500000, 100, 300, 0, 0, 0};
    At(1, [this] { ClickStop(); });

    ClickRun();

    EXPECT_GT(paintsAtFirstWait, 0);  // no message was processed before that wait
    EXPECT_EQ(lampAtWaits.front(), Green);
    window->shSweep->removeEventFilter(&counter);
}

TEST_F(RunControlTest, PlatformWaitKeepsTheWindowPainted)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    PaintCounter counter;
    window->shSweep->installEventFilter(&counter);
    QCoreApplication::processEvents();
    counter.paints = 0;

    window->shSweep->SetBrushColor(Green);  // schedules a paint, does not paint
    realWait(60);

    EXPECT_GT(counter.paints, 0);
    window->shSweep->removeEventFilter(&counter);
}

// ---- Texts that describe a state ------------------------------------------------

// The sweep line and the status line say what runs now: a single tone is no
// "Not running", a finished log sweep's figures (text and bar) go when the kind changes, and
// "Amplitude contorl" ticked during RUN says it waits for the next RUN, while
// the frames stay those of a RUN without the tick.
TEST_F(RunControlTest, StatusTextsFollowTheStateTheyDescribe)
{
    const QLabel* sweepLine = window->SweepPanel->pnSweepProgress->lbSweepProgress;
    const auto singleTone = [&](bool tick) {
        uFnc::GeneratorValues = {1000, 100, 300, 0, 0, 0};
        QString during;
        At(pumpCalls + 2, [&] {
            during = sweepLine->text();
            if (tick)
                window->chkAMP->setChecked(true);
            EXPECT_EQ(window->lbPortStatus->text().contains("takes effect at the next RUN"), tick);
        });
        At(pumpCalls + 3, [this] { ClickStop(); });
        ClickRun();
        EXPECT_EQ(during, "Single tone: no sweep runs");
        EXPECT_EQ(sweepLine->text(), "Not running");
        return TakeTimeline();
    };
    singleTone(false);  // the relay box settles on the first RUN
    const Timeline ticked = singleTone(true);
    EXPECT_FALSE(window->lbPortStatus->text().contains("takes effect"));  // STOP clears the note
    window->chkAMP->setChecked(false);
    EXPECT_EQ(singleTone(false), ticked);

    window->chkSweepMode->setChecked(true);
    window->SweepPanel->cbSweepKind->setCurrentIndex(window->SweepPanel->cbSweepKind->findData(uSweep::skLog));
    window->SweepPanel->edSweepPoints->setValue(5);
    uFnc::GeneratorValues = {1000, 100, 300, 100000, 0, 0};
    At(pumpCalls + 3, [this] { ClickStop(); });
    ClickRun();
    EXPECT_TRUE(sweepLine->text().endsWith("stopped")) << sweepLine->text().toStdString();
    const QProgressBar* bar = window->SweepPanel->pnSweepProgress->pbSweep;
    EXPECT_GT(bar->value(), 0);
    // The next RUN before its first pass: its bar is empty, not the last run's.
    const uSweep::TSweepProgress finished = uSweep::Progress;
    uSweep::Progress = {};
    uSweep::Progress.Running = true;
    window->SweepPanel->pnSweepProgress->ShowProgress();
    EXPECT_EQ(sweepLine->text(), "Starting");
    EXPECT_EQ(bar->value(), 0) << "the bar still shows the finished sweep";
    uSweep::Progress = finished;
    window->SweepPanel->pnSweepProgress->ShowProgress();
    window->SweepPanel->cbSweepKind->setCurrentIndex(window->SweepPanel->cbSweepKind->findData(uSweep::skList));
    EXPECT_EQ(sweepLine->text(), "Not running");
    EXPECT_EQ(bar->value(), 0);
}

// "Slot 2 recalled" holds only while the values are the slot's.
TEST_F(RunControlTest, RecalledSlotTextGoesWhenAValueChanges)
{
    uFnc::GeneratorValues = {455000, 100, 300, 0, 0, 0};
    window->Presets->StoreSlot(2);
    uFnc::SetValueAsKeypad(uFnc::vkFreqStart, 10700000);
    ASSERT_TRUE(window->Presets->RecallSlot(2));
    EXPECT_EQ(window->Presets->lbPresetInfo->text(), "Slot 2 recalled");
    window->Presets->HistoryBack();
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, 10700000);
    EXPECT_EQ(window->Presets->lbPresetInfo->text(), "");
}
