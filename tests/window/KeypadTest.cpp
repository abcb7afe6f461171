// The keypad as the user works it: keys and selection buttons on real widgets,
// values reaching GeneratorValues and the frames.
#include <QLabel>
#include <QToolButton>
#include <vector>

#include "WindowFixture.h"

namespace {

// clicks are widget object names clicked in order; kind is the value the sequence should leave
// selected, and stored is the value expected both in GeneratorValues at that kind and in its
// display.
struct KeypadCase {
    const char* title;
    std::vector<const char*> clicks;
    std::int32_t kind;
    std::int32_t stored;
};

// The values every case starts from.
constexpr uFnc::TGeneratorValues kStart{1000000, 4095, 0, 0, 3000, 0};

// Kinds 1 to 5 map to the five value frames in this order through kind-1; the dwell has no frame
// and is read from edSleep's text.
std::int32_t ShownValue(const TfrmAD9854& w, std::int32_t kind)
{
    const TvGenerator* const frames[] = {w.vgFreqStart, w.vgAmplI, w.vgAmplQ, w.vgFreqStop, w.vgFreqStep};
    if (kind == uFnc::vkStepSleep)
        return w.edSleep->text().toInt();
    return frames[kind - 1]->GetValue();
}

} // namespace

TEST_F(WindowTest, KeySequencesStoreTheirValueAndShowItInTheValuesFrame)
{
    // Worked cases: 1,2,5 with the kHz key stores 125000; 5 with the kHz-plus key adds 5000 to
    // 1000000, which gives 1005000; 4295 MHz would be 4295000000 and clamps to 99999999;
    // subtracting 3 MHz from 1000000 floors at 0; 455 kHz followed by 10700 kHz ends at 10700000,
    // because the digit after the unit key starts a new number.
    const KeypadCase cases[] = {
        {"125 kn", {"btn1", "btn2", "btn5", "btnKHZ"}, uFnc::vkFreqStart, 125000},
        {"leading zeros", {"btn0", "btn0", "btn7", "btnHZ"}, uFnc::vkFreqStart, 7},
        {"add kn", {"btn5", "btnKHZp"}, uFnc::vkFreqStart, 1005000},
        {"set clamps", {"btn4", "btn2", "btn9", "btn5", "btnMHZ"}, uFnc::vkFreqStart, 99999999},
        {"subtract floors", {"btn3", "btnMHZm"}, uFnc::vkFreqStart, 0},
        {"back", {"btn1", "btn2", "Button17", "Button4"}, uFnc::vkFreqStart, 100},
        {"a digit after a unit key starts a new number",
         {"btn4", "btn5", "btn5", "btnKHZ", "btn1", "btn0", "btn7", "btn0", "btn0", "btnKHZ"}, uFnc::vkFreqStart,
         10700000},
        {"amplitude at maximum", {"chkAMP", "btnAmplitudeI", "btn1", "btnHZp"}, uFnc::vkAmplI, 4095},
        {"amplitude Q", {"chkAMP", "btnAmplitudeQ", "btn9", "btn9", "Button2"}, uFnc::vkAmplQ, 990},
        {"stop 100kn", {"chkSweepMode", "btn1", "Button10"}, uFnc::vkFreqStop, 100000},
        {"step floors", {"chkSweepMode", "btnStep", "btn5", "btnKHZm"}, uFnc::vkFreqStep, 0},
        {"step 10kn", {"chkSweepMode", "btnStep", "btn2", "Button7", "Button8"}, uFnc::vkFreqStep, 40000},
        {"dwell", {"chkSweepMode", "btnSleep", "btn2", "btn5", "btn0", "btnHZ"}, uFnc::vkStepSleep, 250},
        {"dwell clamps", {"chkSweepMode", "btnSleep", "btn2", "btnKHZp"}, uFnc::vkStepSleep, 2000},
        {"dwell maximum", {"chkSweepMode", "btnSleep", "btn9", "btn9", "Button11"}, uFnc::vkStepSleep, 10000},
    };
    for (const KeypadCase& c : cases) {
        SCOPED_TRACE(c.title);
        // Each case starts from a reset state and a fresh window, so one case's selection and
        // entry cannot carry over into the next.
        ResetSharedState();
        TfrmAD9854& w = Start();
        // The values are set after Start, so whatever Start loaded does not affect what the case
        // expects.
        uFnc::GeneratorValues = kStart;
        for (const char* name : c.clicks)
            Click({name});
        EXPECT_EQ(uFnc::SelectedKind, c.kind);
        EXPECT_EQ(uFnc::GeneratorValues[c.kind], c.stored);
        EXPECT_EQ(ShownValue(w, c.kind), c.stored);
        // The entry label must mirror EntryText after every sequence, including when it is empty.
        EXPECT_EQ(w.lbTempValue->text(), QString::fromStdString(uFnc::EntryText));
    }
}

TEST_F(WindowTest, EntriesThatDoNotConvertStoreNothingButBecomeTheLastUnitKey)
{
    TfrmAD9854& w = Start();
    const std::int32_t shown = w.vgFreqStart->GetValue();
    uFnc::GeneratorValues = kStart;
    // The digits spell 2147483648, one above the largest int32 (2147483647), so the entry does not
    // convert and FreqStart keeps its value.
    Click({"btn2", "btn1", "btn4", "btn7", "btn4", "btn8", "btn3", "btn6", "btn4", "btn8", "btnHZp"});
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, kStart.FreqStart);
    EXPECT_EQ(w.vgFreqStart->GetValue(), shown);
    EXPECT_EQ(w.LastUnitKey, 17);
    Click({"btnCear", "Button12"});
    EXPECT_EQ(w.LastUnitKey, 21100);
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, kStart.FreqStart);
    EXPECT_EQ(w.lbTempValue->text(), "");
}

TEST_F(WindowTest, SelectingAValueClearsTheEntryExceptForTheStartFrequency)
{
    TfrmAD9854& w = Start();
    EXPECT_EQ(w.lbTempValue->text(), "_");  // until the first change
    Click({"btn1", "btn2", "chkAMP", "btnAmplitudeI"});
    EXPECT_EQ(uFnc::EntryText, "");
    EXPECT_EQ(w.lbTempValue->text(), "");
    Click({"btn1", "btn2", "btnGFreq"});
    EXPECT_EQ(uFnc::EntryText, "12");
    EXPECT_EQ(w.lbTempValue->text(), "12");
}

TEST_F(WindowTest, SelectionMarksItsButtonAndMakesOnlyItsEditorAvailable)
{
    TfrmAD9854& w = Start();
    // Both boxes are checked first so all six selection buttons are enabled and can be clicked.
    Click({"chkAMP", "chkSweepMode"});
    QToolButton* const buttons[] = {w.btnGFreq, w.btnAmplitudeI, w.btnAmplitudeQ, w.btnStopFR, w.btnStep, w.btnSleep};
    TvGenerator* const frames[] = {w.vgFreqStart, w.vgAmplI, w.vgAmplQ, w.vgFreqStop, w.vgFreqStep};
    // Buttons 0 to 5 give SelectedKind 1 to 6; the sixth, the dwell, has no frame and shows
    // btnSleepC and btnSleepM instead of an editor.
    for (int selected = 0; selected < 6; ++selected) {
        SCOPED_TRACE(selected);
        buttons[selected]->click();
        EXPECT_EQ(uFnc::SelectedKind, selected + 1);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(TextColour(buttons[i]), i == selected ? QColor(255, 0, 0) : QColor(0, 0, 0)) << i;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(frames[i]->Editable, i == selected) << i;
        EXPECT_EQ(w.btnSleepC->isVisible(), selected == 5);
        EXPECT_EQ(w.btnSleepM->isVisible(), selected == 5);
    }
}

// The box shows the dwell the sweep uses, so its two buttons set that dwell.
TEST_F(WindowTest, DwellButtonsSetTheDwellTheSweepUses)
{
    TfrmAD9854& w = Start();
    // A dwell of 300 is set first, so that both the change to 10000 and the change to 0 can be
    // seen.
    uFnc::GeneratorValues.StepSleep = 300;
    Click({"chkSweepMode", "btnSleep", "btnSleepM"});
    EXPECT_EQ(w.edSleep->text(), "10000");
    EXPECT_EQ(uFnc::GeneratorValues.StepSleep, 10000);
    Click({"btnSleepC"});
    EXPECT_EQ(w.edSleep->text(), "0");
    EXPECT_EQ(uFnc::GeneratorValues.StepSleep, 0);
}

TEST_F(WindowTest, UnitKeysOffTheGeneratorTabStoreNothing)
{
    TfrmAD9854& w = Start();
    const std::int32_t shown = w.vgFreqStart->GetValue();
    uFnc::GeneratorValues = kStart;
    Click({"btn5"});
    // The keypad panel is not visible on the Config tab (see the tab tests), so the handlers are
    // called directly instead of being clicked.
    ShowPage(w.tsCFG);
    w.btnKHZClick();
    w.btn1Click();
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, kStart.FreqStart);
    EXPECT_EQ(w.vgFreqStart->GetValue(), shown);
    EXPECT_EQ(w.lbTempValue->text(), "5");  // the entry changed, but is shown only on the Generator tab
    EXPECT_EQ(uFnc::EntryText, "1");        // the unit key used the entry: the digit starts a new one
}
