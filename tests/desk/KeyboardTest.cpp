// The keyboard on the real window: the keypad's keys, the selection keys,
// Up and Down, F1 and the "Go to" field.
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>

#include "ui/BenchKeys.h"
#include "DeskFixture.h"
#include "logic/uFnc.h"

namespace {

// One keypad case: the script typed after an Escape, the start frequency expected from a base of
// 1000000, the LastUnitKey value expected, and the entry text expected to remain.
struct KeyCase {
    const char* script;
    std::int32_t freqStart;  // from 1000000
    std::int32_t lastUnitKey;
    const char* entry;
};

} // namespace

TEST_F(DeskTest, KeypadKeysActLikeTheirButtonsOnTheStartFrequency)
{
    TfrmAD9854& w = Start();
    // Worked cases: "+5k" adds 5000, giving 1005000. "-3M" would be negative and is held at 0.
    // "12b5k": Backspace drops the 2, giving 15 kHz. "5kU": Up repeats the 5000 step, giving
    // 10000, and "5kD" gives 0. "455k10700k": a digit after a unit key starts a new entry, giving
    // 10700000. "3m" and "3M" must agree in every field.
    const KeyCase cases[] = {
        {"125k", 125000, 15, "125"},      {"7\n", 7, 14, "7"},           {"3m", 3000000, 16, "3"},
        {"3M", 3000000, 16, "3"},         {"+5k", 1005000, 18, "5"},     {"5+k", 1005000, 18, "5"},
        {"-2\n", 999998, 20, "2"},        {"+1m", 2000000, 19, "1"},     {"-3M", 0, 22, "3"},
        {"12b5k", 15000, 15, "15"},       {"9e4k", 4000, 15, "4"},       {"+e4k", 4000, 15, "4"},
        {"5kU", 10000, 15, "5"},          {"5kD", 0, 15, "5"},           {"5kUU", 15000, 15, "5"},
        {"+5kU", 1010000, 18, "5"},       {"0072\n", 72, 14, "0072"},  {"455k10700k", 10700000, 15, "10700"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.script);
        // Each case restarts from 1000000, so relative entries have a known base.
        uFnc::SetValueAsKeypad(uFnc::vkFreqStart, 1000000);
        // The leading Escape discards any entry left by the previous case.
        Type(std::string("e") + c.script);
        EXPECT_EQ(uFnc::GeneratorValues.FreqStart, c.freqStart);
        EXPECT_EQ(w.LastUnitKey, c.lastUnitKey);
        EXPECT_EQ(uFnc::EntryText, c.entry);
        EXPECT_EQ(w.lbTempValue->text().toStdString(), c.entry);
        EXPECT_EQ(w.vgFreqStart->GetValue(), c.freqStart);
    }
    // A sign is used by one unit key only.
    uFnc::SetValueAsKeypad(uFnc::vkFreqStart, 1000000);
    // The first k applies -1 kHz, giving 999000. The second k is expected to apply 1 kHz with no
    // sign, ending at 1000.
    Type("e-1kk");
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, 1000);
}

TEST_F(DeskTest, UpAndDownBeforeAnyUnitKeyDoNothing)
{
    Start();
    const std::int32_t loaded = uFnc::GeneratorValues.FreqStart;
    // Up and Down only repeat a unit key's step. With only 5 typed there is no step yet, so the
    // value stays.
    Type("5UD");
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, loaded);
}

TEST_F(DeskTest, KeysGoToTextFieldsAndOtherTabsUntouched)
{
    TfrmAD9854& w = Start();
    const std::int32_t loaded = uFnc::GeneratorValues.FreqStart;
    // With the Go to field focused, the same keys must be text for the field and must not start a
    // keypad entry.
    w.Keys->edGoTo->setFocus();
    Type("12k", w.Keys->edGoTo);
    EXPECT_EQ(w.Keys->edGoTo->text(), "12k");
    EXPECT_EQ(uFnc::EntryText, "");
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, loaded);

    // On the configuration tab the keypad's keys must not act, whether the focus is in an edit box
    // or on the page itself.
    ShowPage(w.tsCFG);
    w.edCom->clear();
    w.edCom->setFocus();
    Type("7", w.edCom);
    EXPECT_EQ(w.edCom->text(), "7");
    w.setFocus();
    Type("5k", w.tsCFG);
    // Back on the Generator tab, nothing typed on the other tab has become an entry.
    ShowPage(w.tsGEN);
    EXPECT_EQ(uFnc::EntryText, "");
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, loaded);
}

TEST_F(DeskTest, AltDigitsSelectLikeTheButtonsAndAGreyedOneStaysUnselected)
{
    TfrmAD9854& w = Start();
    Type("12");
    Chord(Qt::Key_2, Qt::AltModifier);  // "Ampitude I" is greyed
    EXPECT_EQ(uFnc::SelectedKind, uFnc::vkFreqStart);
    EXPECT_EQ(uFnc::EntryText, "12");

    // Once the box enables it, Alt+2 behaves as the button: the selection moves, the entry empties
    // and the frame becomes editable for the 4095 that follows.
    w.chkAMP->setChecked(true);
    Chord(Qt::Key_2, Qt::AltModifier);
    EXPECT_EQ(uFnc::SelectedKind, uFnc::vkAmplI);
    EXPECT_EQ(uFnc::EntryText, "");  // as the button: the entry is emptied
    EXPECT_TRUE(w.vgAmplI->Editable);
    Type("4095\n");
    EXPECT_EQ(uFnc::GeneratorValues.AmplI, 4095);

    // Sweep mode enables the stop, step and dwell buttons, so Alt+3 to Alt+6 can select them.
    // Alt+1 then returns to the start frequency.
    w.chkSweepMode->setChecked(true);
    const struct { Qt::Key key; std::int32_t kind; } keys[] = {
        {Qt::Key_3, uFnc::vkAmplQ}, {Qt::Key_4, uFnc::vkFreqStop}, {Qt::Key_5, uFnc::vkFreqStep},
        {Qt::Key_6, uFnc::vkStepSleep}, {Qt::Key_1, uFnc::vkFreqStart},
    };
    for (const auto& key : keys) {
        Chord(key.key, Qt::AltModifier);
        EXPECT_EQ(uFnc::SelectedKind, key.kind);
    }
    // A dwell entered through Alt+6 and Enter must reach both the value and the edit box.
    Chord(Qt::Key_6, Qt::AltModifier);
    Type("20\n");
    EXPECT_EQ(uFnc::GeneratorValues.StepSleep, 20);
    EXPECT_EQ(w.edSleep->text(), "20");
}

TEST_F(DeskTest, F1ListsEveryKey)
{
    TfrmAD9854& w = Start();
    Chord(Qt::Key_F1, Qt::NoModifier);
    ASSERT_NE(w.Keys->dlgKeys, nullptr);
    EXPECT_TRUE(w.Keys->dlgKeys->isVisible());
    // The key list is not modal, so the window stays usable while it is open.
    EXPECT_FALSE(w.Keys->dlgKeys->isModal());
    // Each string is a key or key group that the list's informative text must name.
    for (const char* key : {"0 ... 9", "Backspace", "Escape", "Enter, k, m or M", "+ or -", "Up / Down", "Alt+1",
                            "Ctrl+L", "Ctrl+1", "Ctrl+Shift+1", "Alt+Left", "Ctrl+R", "Ctrl+.", "F1"})
        EXPECT_TRUE(w.Keys->dlgKeys->informativeText().contains(key)) << key;
    w.Keys->dlgKeys->close();
}

// ---- Go to ---------------------------------------------------------------------

struct GoToCase {
    // text is what is typed into Go to, kind is what is selected first, and stored is the value
    // expected afterwards.
    const char* text;
    std::int32_t kind;
    std::int32_t stored;
    // For "10.7M" the expected entry is "107", with a unit key of 15100 rather than the 16 a whole
    // "3M" gives, so decimals take a different keypad path.
    const char* entry;  // the keypad's path: entry and set key
    std::int32_t unitKey;
};

TEST_F(DeskTest, GoToTakesValuesWithUnitsThroughTheKeypad)
{
    TfrmAD9854& w = Start();
    w.chkAMP->setChecked(true);
    w.chkSweepMode->setChecked(true);
    // Worked limits: 150 M is 150000000, which becomes 99999999, and a 30 M step becomes 25000000.
    // "1.5 s" becomes 1500 ms, and "1e6" becomes 1000000 with entry "1".
    const GoToCase cases[] = {
        {"10.7M", uFnc::vkFreqStart, 10700000, "107", 15100},
        {"455k", uFnc::vkFreqStart, 455000, "455", 15},
        {"1e6", uFnc::vkFreqStart, 1000000, "1", 16},
        {"125 kHz", uFnc::vkFreqStart, 125000, "125", 15},
        {" 2.5 MHz ", uFnc::vkFreqStop, 2500000, "25", 15100},
        {"150M", uFnc::vkFreqStop, 99999999, "150", 16},  // kept within the limit, as the keypad does
        {"12345", uFnc::vkFreqStep, 12345, "12345", 14},
        {"30M", uFnc::vkFreqStep, 25000000, "30", 16},
        {"20 ms", uFnc::vkStepSleep, 20, "2", 14010},
        {"1.5 s", uFnc::vkStepSleep, 1500, "15", 14100},
        {"2k", uFnc::vkAmplI, 2000, "2", 15},
        {"0", uFnc::vkAmplQ, 0, "0", 14},
    };
    // Kinds are mapped to their buttons' click handlers, so each case selects its kind as a click
    // would.
    const struct { std::int32_t kind; void (TfrmAD9854::*select)(); } selections[] = {
        {uFnc::vkFreqStart, &TfrmAD9854::btnGFreqClick}, {uFnc::vkAmplI, &TfrmAD9854::btnAmplitudeIClick},
        {uFnc::vkAmplQ, &TfrmAD9854::btnAmplitudeQClick}, {uFnc::vkFreqStop, &TfrmAD9854::btnStopFRClick},
        {uFnc::vkFreqStep, &TfrmAD9854::btnStepClick},   {uFnc::vkStepSleep, &TfrmAD9854::btnSleepClick},
    };
    for (const GoToCase& c : cases) {
        SCOPED_TRACE(c.text);
        for (const auto& selection : selections)
            if (selection.kind == c.kind)
                (w.*selection.select)();
        // Ctrl+L must move the focus into Go to, and the field is cleared because it keeps the
        // previous case's text.
        Chord(Qt::Key_L, Qt::ControlModifier);
        EXPECT_EQ(w.focusWidget(), w.Keys->edGoTo);
        w.Keys->edGoTo->clear();
        QTest::keyClicks(w.Keys->edGoTo, c.text);
        QTest::keyClick(w.Keys->edGoTo, Qt::Key_Return);
        // GeneratorValues is indexed by kind, so one check covers all six kinds.
        EXPECT_EQ(uFnc::GeneratorValues[c.kind], c.stored);
        EXPECT_EQ(uFnc::EntryText, c.entry);
        EXPECT_EQ(w.LastUnitKey, c.unitKey);
        EXPECT_TRUE(CapturedErrors().empty());
    }
}

TEST_F(DeskTest, GoToRefusesWhatIsNoValueOfTheSelectedKindWithAMessage)
{
    TfrmAD9854& w = Start();
    w.chkAMP->setChecked(true);
    // Refused inputs: letters; a negative value; 1.5, a fraction of a hertz; a dwell unit for a
    // frequency; a frequency unit for an amplitude; empty text; and 1e20, which is far above any
    // limit.
    const struct { const char* text; void (TfrmAD9854::*select)(); } cases[] = {
        {"abc", &TfrmAD9854::btnGFreqClick},    {"-5k", &TfrmAD9854::btnGFreqClick},
        {"1.5", &TfrmAD9854::btnGFreqClick},    {"20 ms", &TfrmAD9854::btnGFreqClick},
        {"5 kHz", &TfrmAD9854::btnAmplitudeIClick}, {"", &TfrmAD9854::btnGFreqClick},
        {"1e20", &TfrmAD9854::btnGFreqClick},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        (w.*c.select)();
        // The values are copied before Enter, so the checks below can show that a refused text
        // changes nothing.
        const uFnc::TGeneratorValues before = uFnc::GeneratorValues;
        // Errors are cleared per case, so the count of one belongs to this text only.
        CapturedErrors().clear();
        w.Keys->edGoTo->setText(c.text);
        w.Keys->edGoTo->setFocus();
        QTest::keyClick(w.Keys->edGoTo, Qt::Key_Return);
        ASSERT_EQ(CapturedErrors().size(), 1u);
        // The message must include the 10.7M example of valid input.
        EXPECT_NE(CapturedErrors().front().find("10.7M"), std::string::npos) << CapturedErrors().front();
        EXPECT_EQ(uFnc::GeneratorValues.FreqStart, before.FreqStart);
        EXPECT_EQ(uFnc::GeneratorValues.AmplI, before.AmplI);
    }
    // Leftover refusals are cleared before the test ends.
    CapturedErrors().clear();
}

TEST_F(DeskTest, EscapeInGoToReturnsToTheKeys)
{
    TfrmAD9854& w = Start();
    Chord(Qt::Key_L, Qt::ControlModifier);
    ASSERT_EQ(w.focusWidget(), w.Keys->edGoTo);
    // Escape must hand the focus back from Go to, so the keypad keys work again.
    QTest::keyClick(w.Keys->edGoTo, Qt::Key_Escape);
    EXPECT_NE(w.focusWidget(), w.Keys->edGoTo);
}
