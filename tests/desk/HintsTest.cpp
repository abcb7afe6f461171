// Units beside the frames' digits, the entry hint and the tooltips.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTabBar>

#include "ui/Hints.h"
#include "DeskFixture.h"

TEST_F(DeskTest, FramesShowTheirUnitsBesideTheDigits)
{
    TfrmAD9854& w = Start();
    // The three frequency frames share one layout. Each must show MHz, kHz and Hz labels inside
    // its own rectangle and hide the steps label.
    for (TvGenerator* frame : {w.vgFreqStart, w.vgFreqStop, w.vgFreqStep}) {
        SCOPED_TRACE(frame->objectName().toStdString());
        for (const char* unit : {"MHz", "kHz", "Hz"}) {
            auto* label = frame->findChild<QLabel*>(QString("lbUnit") + unit);
            ASSERT_NE(label, nullptr) << unit;
            EXPECT_TRUE(label->isVisible()) << unit;
            EXPECT_EQ(label->text(), unit);
            EXPECT_TRUE(frame->rect().contains(label->geometry())) << unit;
        }
        EXPECT_FALSE(frame->findChild<QLabel*>("lbUnitSteps")->isVisible());
        // MHz stands under the two high digits, Hz under the three low ones.
        EXPECT_LT(frame->findChild<QLabel*>("lbUnitMHz")->x(), frame->ed01->x());
        EXPECT_GT(frame->findChild<QLabel*>("lbUnitHz")->x(), frame->ed0001->x());
    }
    // The amplitude frames swap the frequency units for a steps label that names the 4095 limit.
    for (TvGenerator* frame : {w.vgAmplI, w.vgAmplQ}) {
        auto* steps = frame->findChild<QLabel*>("lbUnitSteps");
        EXPECT_TRUE(steps->isVisible());
        EXPECT_TRUE(steps->text().contains("4095"));
        EXPECT_FALSE(frame->findChild<QLabel*>("lbUnitMHz")->isVisible());
    }
    // Label82 keeps its designed text.
    EXPECT_EQ(w.Label82->text(), "ms");  // the dwell's unit as designed
}

TEST_F(DeskTest, EntryHintTellsWhatTheUnitKeysWouldDo)
{
    TfrmAD9854& w = Start();
    // Digits alone are entered as "125", with no unit yet, so the hint lists what Enter, k and M
    // would make of them.
    Type("125");
    // Worked example: 125 M would be 125000000, which is above 99999999, so the hint shows the
    // limit marked (max) instead of the raw product.
    EXPECT_EQ(w.Hints->lbEntryHint->text().toStdString(), "125 -> n = 125 Hz\n125 -> kn = 125 kHz\n125 -> Mn = 99.999999 MHz (max)");
    // After a plus sign the entry becomes relative, and the hint lines carry the sign.
    Type("+");
    EXPECT_TRUE(w.Hints->lbEntryHint->text().contains("+125 -> +kn = +125 kHz")) << w.Hints->lbEntryHint->text().toStdString();
    // Escape clears the entry, then 4295 followed by Shift+M is expected to still show the M line
    // clipped to the maximum.
    Type("e4295M");
    EXPECT_TRUE(w.Hints->lbEntryHint->text().contains("4295 -> Mn = 99.999999 MHz (max)")) << w.Hints->lbEntryHint->text().toStdString();
    // The amplitude box enables Amplitude I, and selecting it switches the hint to steps. There 5
    // k would be 5000, above 4095, so the hint shows the 4095 limit.
    w.chkAMP->setChecked(true);
    w.btnAmplitudeIClick();
    Type("5");
    EXPECT_TRUE(w.Hints->lbEntryHint->text().contains("5 -> n = 5 steps"));
    EXPECT_TRUE(w.Hints->lbEntryHint->text().contains("5 -> kn = 4095 steps (max)"));
    // Escape empties the entry, and with it the hint.
    Type("e");
    EXPECT_EQ(w.Hints->lbEntryHint->text(), "");
}

TEST_F(DeskTest, ALongEntryIsCutNotWidened)
{
    TfrmAD9854& w = Start();
    const int width = w.lbTempValue->width();
    // Sixty digits are far wider than the label. The text keeps every digit, while the label's
    // width is checked as unchanged.
    Type(std::string(60, '7'));
    EXPECT_EQ(w.lbTempValue->text(), QString(60, '7'));
    EXPECT_EQ(w.lbTempValue->width(), width);
    // Both the entry and the hint must stay inside the keypad panel however long the entry gets.
    EXPECT_TRUE(w.pnKeyboard->rect().contains(w.lbTempValue->geometry()));
    EXPECT_TRUE(w.pnKeyboard->rect().contains(w.Hints->lbEntryHint->geometry()));
}

TEST_F(DeskTest, EveryControlHasATooltip)
{
    TfrmAD9854& w = Start();
    int checked = 0;
    // Every child widget is walked. Only buttons, line edits, combo boxes and plain text edits
    // count as controls, and only when they carry an object name.
    for (QWidget* control : w.findChildren<QWidget*>()) {
        const bool isControl = qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control) ||
                               qobject_cast<QComboBox*>(control) || qobject_cast<QPlainTextEdit*>(control);
        // Parts Qt builds inside a control (the tab bar's arrows, a combo box's edit) are not controls of their own.
        if (!isControl || control->objectName().isEmpty() || qobject_cast<QComboBox*>(control->parentWidget()) ||
            qobject_cast<QTabBar*>(control->parentWidget()))
            continue;
        // The count is kept so the final check can tell a real pass from a walk that found
        // nothing.
        ++checked;
        EXPECT_FALSE(control->toolTip().isEmpty()) << control->objectName().toStdString();
    }
    // With fewer than 151 named controls found, the walk would be checking too little for the
    // per-control checks to mean anything.
    EXPECT_GT(checked, 150);
}

TEST_F(DeskTest, TooltipsTellLimitsUnitsAndWhatEnablesAGreyedButton)
{
    TfrmAD9854& w = Start();
    // Each entry pairs a control with a part its tooltip must contain. btnKHZ appears twice
    // because both its multiplier and its key are checked. At start the amplitude and sweep boxes
    // are off, so their buttons are expected to explain what would enable them.
    const struct { QWidget* control; const char* part; } tips[] = {
        {w.btnGFreq, "0 ... 99.999999 MHz"},
        {w.btnAmplitudeI, "Greyed: check \"Amplitude contorl\""},
        {w.btnAmplitudeQ, "0 ... 4095 steps"},
        {w.btnStopFR, "Greyed: check \"Sweep mode ON\""},
        {w.btnStep, "0 ... 25 MHz"},
        {w.btnSleep, "0 ... 10000 ms"},
        {w.btnKHZ, "x 1000 (kHz)"},
        {w.btnKHZ, "Key: k"},
        {w.btnMHZm, "Key: - then M"},
        {w.Button11, "Adds the entry x 100000"},
        {w.btn5, "key 5"},
        {w.rbRun, "Ctrl+R"},
        {w.rbStop, "Ctrl+."},
        {w.chb[24], "DIG PD"},
        {w.chb[16], "REF MULT 0"},
        {w.chb[5], "OSK EN"},
        {w.chb[12], "SRC QDAC"},
        {w.chb[8], "register 0x1F, bit 0"},
        {w.btnTPhase1, "0 ... 16383"},
        {w.btnTFreq1, "0 ... 100000000"},
        {w.btnTAmplI, "0 ... 4095"},
        {w.vgFreqStart->btnP1, "+1 MHz"},
        {w.vgFreqStart->btnM0000001, "-1 Hz"},
        {w.vgFreqStep->btnMaxVal, "25 MHz"},
        {w.vgAmplI->btnMaxVal, "4095 steps"},
        {w.vgAmplI->btnCLR, "0"},
        {w.chkReleOn, "300 kHz"},
    };
    for (const auto& tip : tips)
        EXPECT_TRUE(tip.control->toolTip().contains(tip.part))
            << tip.control->objectName().toStdString() << ": " << tip.control->toolTip().toStdString();

    // With both boxes on, none of the five buttons may still say "Greyed".
    w.chkAMP->setChecked(true);
    w.chkSweepMode->setChecked(true);
    for (QWidget* button : {w.btnAmplitudeI, w.btnAmplitudeQ, w.btnStopFR, w.btnStep, w.btnSleep})
        EXPECT_FALSE(button->toolTip().contains("Greyed")) << button->objectName().toStdString();
    // Unchecking the box brings the note back, so tooltips follow the enabled state after start-up
    // as well.
    w.chkAMP->setChecked(false);
    EXPECT_TRUE(w.btnAmplitudeQ->toolTip().contains("Greyed: check \"Amplitude contorl\""));
}
