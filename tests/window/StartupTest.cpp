// The window as created and as it stands after its first show.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "WindowFixture.h"
#include "logic/uInstance.h"
#include "ui/Shape.h"

namespace {

// An expected control, found by object name. A null caption skips the text check, as for a panel
// that has no text.
struct ControlState {
    const char* name;
    const char* caption;  // nullptr: no caption to check
    bool enabled;
    bool hidden;
};

// Returns the text a user sees for each widget kind. QAbstractButton covers tool, push, check and
// radio buttons alike. Any other kind gives an empty string.
QString CaptionOf(const QWidget* control)
{
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (auto* group = qobject_cast<const QGroupBox*>(control))
        return group->title();
    return {};
}

} // namespace

TEST_F(WindowTest, CreatedWindowHasEveryControlAsDesignedAndRunsNoHandler)
{
    // The window is made directly rather than through Start, so it is never shown and the start-up
    // run at the first show does not happen.
    window = std::make_unique<TfrmAD9854>();
    EXPECT_EQ(window->objectName(), "frmAD9854");
    EXPECT_EQ(window->windowTitle(), "DDS AD9854 generator ");

    // Captions are compared exactly as designed, odd spellings and trailing spaces included.
    const ControlState controls[] = {
        {"rbRun", "RUN", true, false},
        {"rbStop", "STOP", true, false},
        {"pnControl2", nullptr, true, true},
        {"vtnControl", "Write to DDS", true, false},
        {"btn0", "0", true, false},
        {"btn9", "9", true, false},
        {"Button17", "Back", true, false},
        {"btnCear", "Clear", true, false},
        {"btnHZ", "n", true, false},
        {"btnKHZ", "kn ", true, false},
        {"btnMHZm", "-Mn", true, false},
        {"Button11", "+100kn", true, false},
        {"lbTempValue", "_", true, false},
        {"Label62", "set n value", true, false},
        {"Label76", "write n value", true, false},
        {"Label81", "Mouse wheel changed freq.", true, false},
        {"btnGFreq", "Freq. (start)", true, false},
        {"btnAmplitudeI", "Ampitude I", false, false},
        {"btnAmplitudeQ", "Ampitude Q", false, false},
        {"GroupBox2", "Output signal", true, false},
        {"rbOutSimple", "Simple output", true, false},
        {"rbOutQuadreture", "Quadrature", true, false},
        {"chkAMP", "Amplitude contorl", true, false},
        {"chkSweepMode", "Sweep mode ON", true, false},
        {"chkReleOn", "NF Amplifier ON ( auto ch. )", true, false},
        {"Label80", "Sweep mode", true, false},
        {"btnStopFR", "Freq. ( stop )", false, false},
        {"btnStep", "Freq. step", false, false},
        {"btnSleep", "Step sleep time", false, false},
        {"edSleep", "0", true, false},
        {"Label82", "ms", true, false},
        {"btnSleepC", "C", true, false},
        {"btnSleepM", "M", true, false},
        {"Label1", "COM PORT", true, false},
        {"edCom", "5", true, false},
        {"btnReset", "RESET AD9854", true, true},
    };
    for (const ControlState& expected : controls) {
        SCOPED_TRACE(expected.name);
        const QWidget* control = Find(expected.name);
        // ASSERT ends this case when the name is not found, since the checks after it would
        // dereference null.
        ASSERT_NE(control, nullptr);
        if (expected.caption) {
            EXPECT_EQ(CaptionOf(control), QString::fromLatin1(expected.caption));
        }
        EXPECT_EQ(control->isEnabled(), expected.enabled);
        // isHidden reports the control's own hidden flag. It therefore holds while the window
        // itself has not been shown, unlike isVisible.
        EXPECT_EQ(control->isHidden(), expected.hidden);
    }

    EXPECT_TRUE(window->rbStop->isChecked());
    EXPECT_FALSE(window->rbRun->isChecked());
    EXPECT_TRUE(window->rbOutQuadreture->isChecked());
    EXPECT_FALSE(window->chkAMP->isChecked());
    EXPECT_FALSE(window->chkSweepMode->isChecked());
    EXPECT_FALSE(window->chkReleOn->isChecked());
    EXPECT_TRUE(window->edSleep->isReadOnly());
    EXPECT_FALSE(window->edCom->isReadOnly());
    EXPECT_EQ(window->shSweep->BrushColor(), QColor(255, 0, 0));
    EXPECT_EQ(window->rbRun->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    EXPECT_EQ(window->rbStop->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(window->rbRun->font().bold());
    EXPECT_TRUE(window->lbTempValue->font().bold());
    EXPECT_EQ(window->lbTempValue->palette().color(QPalette::WindowText), QColor(128, 0, 0));
    EXPECT_EQ(window->chkReleOn->palette().color(QPalette::WindowText), QColor(128, 128, 128));

    // The tab order is Generator, DDS Control, Config, and the Generator page is current.
    const QStringList tabs = {"Generator", "DDS Control", "Config"};
    ASSERT_EQ(window->pgMain->count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(window->pgMain->tabText(i), tabs[i]);
    EXPECT_EQ(window->pgMain->currentWidget(), window->tsGEN);

    // These buttons take no keyboard focus, so clicking them leaves focus where it was.
    for (const char* speedButton : {"btnGFreq", "btnSleep", "vtnControl", "btnReset"})
        EXPECT_EQ(Find(speedButton)->focusPolicy(), Qt::NoFocus) << speedButton;

    // Nothing of the start-up has run: no hook, no frame, no selection.
    EXPECT_FALSE(uFnc::OnNeedPort);
    EXPECT_FALSE(uFnc::OnShowValue);
    EXPECT_FALSE(uAD9854::OnFreq1Write);
    // The value frames are made only at start-up, so none exists yet.
    EXPECT_EQ(window->vgFreqStart, nullptr);
    EXPECT_EQ(uFnc::SelectedKind, 0);
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, 0);
}

TEST_F(WindowTest, StartUpLoadsValuesShowsThemSelectsStartFrequencyAndSendsNothing)
{
    // All three sections are set. COM5 points at the test board's device, so any byte sent at
    // start-up would show up in board.ReadAll.
    config.WriteSettingsFile("[GENERATOR]\nFREKQUENY1=1000000\nAMPLITUDEI=100\nAMPLITUDEQ=200\n"
                             "[COMPORT]\nCOM=5\nCOM5=" + board.DevicePath() + "\n"
                             "[SWEEP]\nSTOP_FEQ=2000000\nSTEP=500\nSLEEP=20\n");
    TfrmAD9854& w = Start();

    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, 1000000);
    EXPECT_EQ(uFnc::GeneratorValues.AmplI, 100);
    EXPECT_EQ(uFnc::GeneratorValues.AmplQ, 200);
    EXPECT_EQ(uFnc::GeneratorValues.FreqStop, 2000000);
    EXPECT_EQ(uFnc::GeneratorValues.FreqStep, 500);
    EXPECT_EQ(uFnc::GeneratorValues.StepSleep, 20);
    EXPECT_EQ(w.edCom->text(), "5");

    // The arrays share one order, the frame-kind order: index i holds frame kind i, its host
    // panel, its object name and the value loaded for it.
    TvGenerator* const frames[] = {w.vgFreqStart, w.vgAmplI, w.vgAmplQ, w.vgFreqStop, w.vgFreqStep};
    const QFrame* const hosts[] = {w.pnGenFR, w.pnAmpI, w.pnAmpQ, w.pnSweeoStopFR, w.pnSeepStep};
    const char* const names[] = {"vgFreqStart", "vgAmplI", "vgAmplQ", "vgFreqStop", "vgFreqStep"};
    const std::int32_t loaded[] = {1000000, 100, 200, 2000000, 500};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(frames[i], nullptr);
        EXPECT_EQ(w.findChild<TvGenerator*>(names[i]), frames[i]);
        EXPECT_EQ(frames[i]->Kind, TFrameKind(i));
        EXPECT_EQ(frames[i]->parentWidget(), hosts[i]);
        EXPECT_TRUE(frames[i]->isVisible());
        // Each frame fills its host panel's whole rectangle.
        EXPECT_EQ(frames[i]->geometry(), hosts[i]->rect());
        EXPECT_EQ(frames[i]->GetValue(), loaded[i]);
        // Only the start-frequency frame takes direct edits.
        EXPECT_EQ(frames[i]->Editable, i == 0);
    }
    // Only the start frame gets a change hook at start-up; the stop frame's hook stays empty.
    EXPECT_TRUE(w.vgFreqStart->OnStartChange);
    EXPECT_FALSE(w.vgFreqStop->OnStopChange);
    EXPECT_EQ(w.edSleep->text(), "20");  // the dwell the sweep uses

    // After start-up the generator page is active and the start frequency is selected. Its button
    // is shown in red and every other value button in black.
    EXPECT_EQ(uFnc::PageMode, uFnc::pmGenerator);
    EXPECT_EQ(uFnc::SelectedKind, uFnc::vkFreqStart);
    EXPECT_EQ(TextColour(w.btnGFreq), QColor(255, 0, 0));
    for (QToolButton* other : {w.btnAmplitudeI, w.btnAmplitudeQ, w.btnStopFR, w.btnStep, w.btnSleep})
        EXPECT_EQ(TextColour(other), QColor(0, 0, 0)) << other->objectName().toStdString();
    EXPECT_FALSE(w.btnSleepC->isVisible());
    EXPECT_FALSE(w.btnSleepM->isVisible());
    EXPECT_TRUE(w.pnKeyboard->isVisible());
    EXPECT_FALSE(w.pnControl2->isVisible());
    // The keypad fills the content area of Panel1.
    EXPECT_EQ(w.pnKeyboard->geometry().size(), w.Panel1->contentsRect().size());

    // Start-up installs every hook it owns.
    for (const auto* hook : {&uFnc::OnNeedPort, &uAD9854::OnFreq1Write})
        EXPECT_TRUE(*hook);
    EXPECT_TRUE(uFnc::OnEntryChanged && uFnc::OnShowValue && uFnc::OnValueStored && uFnc::OnRunFrequency &&
                uFnc::OnQueryRun);
    // No port driver is made and the board receives nothing. Start-up loads and shows the values
    // but sends none.
    EXPECT_EQ(uFnc::PortDriver, nullptr);
    EXPECT_TRUE(board.ReadAll(100).empty());
    EXPECT_TRUE(CapturedErrors().empty());
}

// What the user sees is what RUN sends: the frames show the loaded values,
// out-of-range ones as loaded, and a digit step starts from them.
TEST_F(WindowTest, NamedInstanceLoadsItsOwnSettingsAndShowsItsNameInTheTitle)
{
    // The first write goes to the default instance's file. After Select the settings path moves to
    // ad9854/lo, so the second write goes there too. Reading 777 proves start-up read the instance
    // file.
    config.WriteSettingsFile("[GENERATOR]\nFREKQUENY1=1000000\n");
    uInstance::Select("lo");
    config.WriteSettingsFile("[GENERATOR]\nFREKQUENY1=777\n");
    TfrmAD9854& w = Start();

    EXPECT_EQ(w.windowTitle(), "DDS AD9854 generator - lo");
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, 777);
    EXPECT_EQ(config.SettingsFile(), config.Path() + "/ad9854/lo/AD9854.INI");
}

TEST_F(WindowTest, FramesShowTheLoadedValuesAndStepFromThem)
{
    config.WriteSettingsFile(
        "[GENERATOR]\nFREKQUENY1=1234567\nAMPLITUDEI=5000\n[COMPORT]\nCOM=5\nCOM5=" + board.DevicePath() + "\n");
    TfrmAD9854& w = Start();
    // Rebuilds the digits a user sees. It reads the cells from position 8 down to 1, skips hidden
    // cells, and adds the point after position 7 when it is visible. For example 1234567 reads
    // 01.234567, while 5000 on the four visible amplitude cells reads 5000.
    const auto shown = [](const TvGenerator* frame) {
        std::string text;
        for (int position = 8; position >= 1; --position) {
            if (frame->Cell(position)->isVisible())
                text += frame->Cell(position)->text().toStdString();
            if (position == 7 && frame->lbTecka->isVisible())
                text += frame->lbTecka->text().toStdString();
        }
        return text;
    };
    EXPECT_EQ(shown(w.vgFreqStart), "01.234567");
    EXPECT_EQ(shown(w.vgAmplI), "5000");
    // AmplQ, stop and step are absent from the file, so they show their defaults: 4096, 1000000
    // (01.000000) and 1000 (00.001000).
    EXPECT_EQ(shown(w.vgAmplQ), "4096");
    EXPECT_EQ(shown(w.vgFreqStop), "01.000000");
    EXPECT_EQ(shown(w.vgFreqStep), "00.001000");

    ASSERT_TRUE(w.vgFreqStart->btnP0000001->isVisible());
    // The plus button of the lowest digit adds 1. 1234567 becomes 1234568, both in the shared
    // values and on screen.
    QTest::mouseClick(w.vgFreqStart->btnP0000001, Qt::LeftButton);
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, 1234568);
    EXPECT_EQ(shown(w.vgFreqStart), "01.234568");

    // Close stores the stepped value, and the digit step sent nothing to the board.
    w.close();
    EXPECT_NE(config.ReadSettingsFile().find("FREKQUENY1=1234568\n"), std::string::npos) << config.ReadSettingsFile();
    EXPECT_TRUE(board.ReadAll(100).empty());
}

TEST_F(WindowTest, StartUpRunsOnceAndTakesTheDefaultsWithoutAFile)
{
    TfrmAD9854& w = Start();
    EXPECT_EQ(w.edCom->text(), "5");
    // The defaults in kind order, from start frequency to step sleep. The kinds start at 1, so
    // kind − 1 indexes this table.
    const std::int32_t expected[] = {500000, 4096, 4096, 1000000, 1000, 0};
    for (std::int32_t kind = uFnc::vkFreqStart; kind <= uFnc::vkStepSleep; ++kind)
        EXPECT_EQ(uFnc::GeneratorValues[kind], expected[kind - 1]) << kind;

    // A second show (after a hide) must not run the start-up again.
    TvGenerator* const firstFrame = w.vgFreqStart;
    // This is a marker value. A second start-up would reload and replace it and make new frames,
    // so both checks below would fail.
    uFnc::GeneratorValues.FreqStart = 7;
    w.hide();
    w.show();
    QApplication::processEvents();
    w.FormShow();  // nor a call of the handler itself
    EXPECT_EQ(w.vgFreqStart, firstFrame);
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, 7);
}

TEST_F(WindowTest, StartUpSkipsStoredValuesThatAreNoNumbers)
{
    // The file holds a mix of text, a negative value, a value too large for 32 bits and an empty
    // entry.
    config.WriteSettingsFile("[GENERATOR]\nFREKQUENY1=abc\nAMPLITUDEI=5000\n[COMPORT]\nCOM=abc\n"
                             "[SWEEP]\nSTEP=-1000\nSTOP_FEQ=5000000000\nSLEEP=\n");
    TfrmAD9854& w = Start();
    // The COM entry is shown as written, even though it is not a number.
    EXPECT_EQ(w.edCom->text(), "abc");
    // abc leaves the start frequency at 0, not at the default 500000. AMPLITUDEQ, absent from the
    // file, still gets its default 4096.
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, 0);
    EXPECT_EQ(uFnc::GeneratorValues.AmplI, 5000);
    EXPECT_EQ(uFnc::GeneratorValues.AmplQ, 4096);
    // 5000000000 does not fit in 32 bits and leaves 0. The negative step is taken as written, and
    // the empty SLEEP leaves 0.
    EXPECT_EQ(uFnc::GeneratorValues.FreqStop, 0);
    EXPECT_EQ(uFnc::GeneratorValues.FreqStep, -1000);
    EXPECT_EQ(uFnc::GeneratorValues.StepSleep, 0);
    // None of these entries is reported as an error.
    EXPECT_TRUE(CapturedErrors().empty());
}
