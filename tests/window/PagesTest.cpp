// Tab switching, the Generator tab's two check boxes, and the window's end.
#include <QCheckBox>
#include <QPointer>
#include <QTabWidget>
#include <QToolButton>

#include "WindowFixture.h"
#include "ui/Shape.h"

namespace {

// page is the tab's object name and mode the expected PageMode; the flags give the expected
// visibility of the keypad, of pnControl2, and of the selector (pnONOFF with shSweep).
struct PageView {
    const char* page;
    uFnc::TPageMode mode;
    bool keyboard, control2, selector;
};

} // namespace

TEST_F(WindowTest, TabSwitchesShowTheirColumnAndKeepTheSelectorAsTheWayInLeftIt)
{
    TfrmAD9854& w = Start();
    Click({"chkAMP", "btnAmplitudeI"});
    // The selector (RUN/STOP and the lamp) is hidden only by the Config tab and
    // shown again only by the Generator tab.
    const PageView steps[] = {
        {"tsControl", uFnc::pmControl, false, true, true},
        {"tsCFG", uFnc::pmConfig, false, false, false},
        {"tsControl", uFnc::pmControl, false, true, false},
        {"tsGEN", uFnc::pmGenerator, true, false, true},
        {"tsCFG", uFnc::pmConfig, false, false, false},
        {"tsGEN", uFnc::pmGenerator, true, false, true},
    };
    // Steps two and three show that Control after Config keeps the selector hidden, while the
    // first Control step, which comes from the Generator tab, shows it.
    for (const PageView& step : steps) {
        SCOPED_TRACE(step.page);
        ShowPage(Find(step.page));
        EXPECT_EQ(uFnc::PageMode, step.mode);
        EXPECT_EQ(w.pnKeyboard->isVisible(), step.keyboard);
        EXPECT_EQ(w.pnControl2->isVisible(), step.control2);
        EXPECT_EQ(w.pnONOFF->isVisible(), step.selector);
        EXPECT_EQ(w.shSweep->isVisible(), step.selector);
        // The change handler must allow every switch in the list.
        EXPECT_TRUE(w.pgMainChanging());
    }
}

TEST_F(WindowTest, OtherTabsKeepTheSelectionAndTheGeneratorTabSelectsTheStartFrequency)
{
    TfrmAD9854& w = Start();
    Click({"chkAMP", "btnAmplitudeI"});
    ShowPage(w.tsControl);
    EXPECT_EQ(uFnc::SelectedKind, uFnc::vkAmplI);
    ShowPage(w.tsGEN);
    EXPECT_EQ(uFnc::SelectedKind, uFnc::vkFreqStart);
    // Colours and editors stay as the last selection left them.
    EXPECT_EQ(TextColour(w.btnAmplitudeI), QColor(255, 0, 0));
    EXPECT_EQ(TextColour(w.btnGFreq), QColor(0, 0, 0));
    EXPECT_TRUE(w.vgAmplI->Editable);
    EXPECT_FALSE(w.vgFreqStart->Editable);
}

TEST_F(WindowTest, AmplitudeBoxEnablesTheAmplitudeButtonsAndNothingElse)
{
    TfrmAD9854& w = Start();
    w.chkAMP->setChecked(true);  // a change by code runs the handler too
    EXPECT_TRUE(w.btnAmplitudeI->isEnabled());
    EXPECT_TRUE(w.btnAmplitudeQ->isEnabled());
    // The click unchecks the box: both amplitude buttons are disabled, but the Q selection and its
    // red text stay.
    Click({"btnAmplitudeQ", "chkAMP"});
    EXPECT_FALSE(w.btnAmplitudeI->isEnabled());
    EXPECT_FALSE(w.btnAmplitudeQ->isEnabled());
    EXPECT_EQ(uFnc::SelectedKind, uFnc::vkAmplQ);
    EXPECT_EQ(TextColour(w.btnAmplitudeQ), QColor(255, 0, 0));
    // The stop button stays disabled because the sweep box was never checked in this test.
    EXPECT_FALSE(w.btnStopFR->isEnabled());
}

TEST_F(WindowTest, SweepBoxEnablesTheSweepButtonsAndSelectsTheStopFrequencyBothWays)
{
    TfrmAD9854& w = Start();
    // Each pass types 4 and selects the start frequency first, so it can check that checking and
    // unchecking the box both move the selection to the stop frequency and empty the entry.
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        Click({"btn4", "btnGFreq"});
        w.chkSweepMode->setChecked(on);
        for (QToolButton* button : {w.btnStopFR, w.btnStep, w.btnSleep})
            EXPECT_EQ(button->isEnabled(), on) << button->objectName().toStdString();
        EXPECT_EQ(uFnc::SelectedKind, uFnc::vkFreqStop);
        EXPECT_EQ(TextColour(w.btnStopFR), QColor(255, 0, 0));
        EXPECT_TRUE(w.vgFreqStop->Editable);
        EXPECT_EQ(uFnc::EntryText, "");
    }
}

TEST_F(WindowTest, DestroyingTheWindowFreesTheFrames)
{
    TfrmAD9854& w = Start();
    const QPointer<TvGenerator> frames[] = {w.vgFreqStart, w.vgAmplI, w.vgAmplQ, w.vgFreqStop, w.vgFreqStep};
    const QPointer<QFrame> host = w.pnGenFR;
    // A QPointer becomes null when its object is deleted, so the null checks below prove that
    // FormDestroy freed the five frames, cleared vgFreqStart and left none under pnGenFR.
    w.FormDestroy();
    for (const auto& frame : frames)
        EXPECT_TRUE(frame.isNull());
    EXPECT_EQ(w.vgFreqStart, nullptr);
    EXPECT_TRUE(host->findChildren<TvGenerator*>().isEmpty());
    // Destroying the window here runs its destructor's FormDestroy after the frames are already
    // gone.
    window.reset();  // a second FormDestroy, from the destructor, finds nothing to free
}
