// Preset slots, named presets and the start-frequency history on the real
// window; their file in the temporary settings folder.
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QToolButton>
#include <sys/stat.h>
#include <unistd.h>
#include <QLabel>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "ui/PresetPanel.h"
#include "ui/BenchKeys.h"
#include "DeskFixture.h"
#include "logic/uPresets.h"

namespace {

// The whole presets file is read as one string, so its text can be searched and compared exactly.
std::string PresetsFile()
{
    std::ifstream file(uPresets::PresetsFilePath());
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A snapshot of what a preset holds: all generator values plus the four boxes.
struct PanelState {
    uFnc::TGeneratorValues values;
    bool sweep, amplitude, simple, relay;
};

PanelState StateOf(const TfrmAD9854& w)
{
    return {uFnc::GeneratorValues, w.chkSweepMode->isChecked(), w.chkAMP->isChecked(), w.rbOutSimple->isChecked(),
            w.chkReleOn->isChecked()};
}

// The stored values are compared first, then the boxes, then what their handlers set, then what
// the frames show. This way a recall that changed the values but skipped the window's updates
// still fails.
void ExpectState(const TfrmAD9854& w, const PanelState& expected)
{
    const uFnc::TGeneratorValues& v = uFnc::GeneratorValues;
    EXPECT_EQ(v.FreqStart, expected.values.FreqStart);
    EXPECT_EQ(v.AmplI, expected.values.AmplI);
    EXPECT_EQ(v.AmplQ, expected.values.AmplQ);
    EXPECT_EQ(v.FreqStop, expected.values.FreqStop);
    EXPECT_EQ(v.FreqStep, expected.values.FreqStep);
    EXPECT_EQ(v.StepSleep, expected.values.StepSleep);
    EXPECT_EQ(w.chkSweepMode->isChecked(), expected.sweep);
    EXPECT_EQ(w.chkAMP->isChecked(), expected.amplitude);
    EXPECT_EQ(w.rbOutSimple->isChecked(), expected.simple);
    EXPECT_EQ(w.rbOutQuadreture->isChecked(), !expected.simple);
    EXPECT_EQ(w.chkReleOn->isChecked(), expected.relay);
    // The boxes' handlers ran: the buttons and the register box follow them.
    EXPECT_EQ(w.btnStopFR->isEnabled(), expected.sweep);
    EXPECT_EQ(w.btnAmplitudeI->isEnabled(), expected.amplitude);
    EXPECT_EQ(w.chb[26]->isChecked(), expected.simple);
    // The frames show what was recalled.
    EXPECT_EQ(w.vgFreqStart->GetValue(), expected.values.FreqStart);
    EXPECT_EQ(w.vgAmplQ->GetValue(), expected.values.AmplQ);
    EXPECT_EQ(w.vgFreqStep->GetValue(), expected.values.FreqStep);
    // The dwell edit box is compared as a number, not as text.
    EXPECT_EQ(w.edSleep->text().toInt(), expected.values.StepSleep);
}

// A first set-up: sweep on, amplitudes on, simple output, relay box on.
void SetUpFirst(TfrmAD9854& w)
{
    // The boxes are set before the values. values[kind - 1] assumes the six kinds are consecutive,
    // in the order the file check expects: start, I, Q, stop, step, dwell.
    w.chkSweepMode->setChecked(true);
    w.chkAMP->setChecked(true);
    w.rbOutSimple->setChecked(true);
    w.chkReleOn->setChecked(true);
    const std::int32_t values[] = {10700000, 1000, 2000, 12000000, 5000, 20};
    for (std::int32_t kind = uFnc::vkFreqStart; kind <= uFnc::vkStepSleep; ++kind)
        uFnc::SetValueAsKeypad(kind, values[kind - 1]);
}

void SetUpSecond(TfrmAD9854& w)
{
    w.chkSweepMode->setChecked(false);
    w.chkAMP->setChecked(false);
    w.rbOutQuadreture->setChecked(true);
    w.chkReleOn->setChecked(false);
    // Seven times each kind's number gives small values, well apart from SetUpFirst's, so a recall
    // that fails to change a value is noticed.
    for (std::int32_t kind = uFnc::vkFreqStart; kind <= uFnc::vkStepSleep; ++kind)
        uFnc::SetValueAsKeypad(kind, kind * 7);
}

} // namespace

TEST_F(DeskTest, SlotsStoreAndRecallValuesAndBoxesWithTheKeysAndSurviveARestart)
{
    TfrmAD9854& w = Start();
    SetUpFirst(w);
    const PanelState first = StateOf(w);
    // Ctrl+Shift+3 stores slot 3, and plain Ctrl+3 recalls it.
    Chord(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.Presets->lbPresetInfo->text(), "Slot 3 stored");
    // A person can read the file.
    const std::string file = PresetsFile();
    // Each line must appear as plain key=value text under a [SLOT 3] section.
    for (const char* line : {"[SLOT 3]", "FREQSTART=10700000", "AMPLI=1000", "AMPLQ=2000", "FREQSTOP=12000000",
                             "FREQSTEP=5000", "STEPSLEEP=20", "SWEEPMODE=1", "AMPLITUDECONTROL=1", "OUTPUT=SIMPLE",
                             "RELAY=1"})
        EXPECT_NE(file.find(line), std::string::npos) << line << "\n" << file;

    SetUpSecond(w);
    Chord(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(w.Presets->lbPresetInfo->text(), "Slot 3 recalled");
    ExpectState(w, first);
    // Recalling the same slot twice gives the same state.
    Chord(Qt::Key_3, Qt::ControlModifier);
    ExpectState(w, first);

    // An empty slot is reported and changes nothing.
    Chord(Qt::Key_4, Qt::ControlModifier);
    EXPECT_EQ(w.Presets->lbPresetInfo->text(), "Slot 4 is empty");
    ExpectState(w, first);
    // What the remote *RCL n and *SAV n call.
    EXPECT_FALSE(w.Presets->RecallSlot(4));
    EXPECT_FALSE(w.Presets->RecallSlot(10));
    EXPECT_TRUE(w.Presets->RecallSlot(3));
    EXPECT_THROW(w.Presets->StoreSlot(0), std::out_of_range);
    EXPECT_THROW(w.Presets->StoreSlot(10), std::out_of_range);
    ExpectState(w, first);

    // Recalled and stored while stopped: nothing goes to the board.
    EXPECT_TRUE(board.ReadAvailableFrames().empty());

    // After a restart the slot is read back from the file, not from memory.
    window.reset();
    ResetSharedState();
    TfrmAD9854& again = Start();
    Chord(Qt::Key_3, Qt::ControlModifier);
    ExpectState(again, first);
}

TEST_F(DeskTest, ShiftedDigitsStoreInTheirSlot)
{
    TfrmAD9854& w = Start();
    SetUpFirst(w);
    // Shift+3 as Qt reports it on a US layout: the shifted symbol.
    QTest::keyClick(w.pnKeyboard, '#', Qt::ControlModifier | Qt::ShiftModifier);
    SetUpSecond(w);
    const PanelState second = StateOf(w);
    // Slot 9 takes the second set-up, and recalling it over the first set-up restores it.
    Chord(Qt::Key_9, Qt::ControlModifier | Qt::ShiftModifier);
    SetUpFirst(w);
    Chord(Qt::Key_9, Qt::ControlModifier);
    ExpectState(w, second);
    EXPECT_TRUE(uPresets::ReadSlot(3).has_value());
}

TEST_F(DeskTest, RecallKeepsTheSelectionAndLimitsHandEditedValues)
{
    TfrmAD9854& w = Start();
    w.chkAMP->setChecked(true);
    // Amplitude Q is selected before the recall, to show that the recall puts the selection back.
    w.btnAmplitudeQClick();
    // A hand-edited slot: 123456789 is clipped to 99999999, 9999 to 4095 and -4 to 0. An
    // unreadable FREQSTEP leaves the step as it was. SWEEPKIND is not a stored key.
    uPresets::WriteSlot(1, {{"FREQSTART", "123456789"}, {"AMPLQ", "9999"}, {"AMPLI", "-4"}, {"SWEEPMODE", "1"},
                            {"FREQSTEP", "not a number"}, {"SWEEPKIND", "LOG"}});
    const std::int32_t step = uFnc::GeneratorValues.FreqStep;
    Chord(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, 99999999);
    EXPECT_EQ(uFnc::GeneratorValues.AmplQ, 4095);
    EXPECT_EQ(uFnc::GeneratorValues.AmplI, 0);
    EXPECT_EQ(uFnc::GeneratorValues.FreqStep, step);
    EXPECT_TRUE(w.chkSweepMode->isChecked());
    // "Sweep mode ON" selected the stop frequency; the selection is put back.
    EXPECT_EQ(uFnc::SelectedKind, uFnc::vkAmplQ);
    EXPECT_TRUE(w.vgAmplQ->Editable);
}

TEST_F(DeskTest, NamedPresetsAreSavedLoadedAndDeletedInThePanel)
{
    TfrmAD9854& w = Start();
    SetUpFirst(w);
    const PanelState first = StateOf(w);
    // The surrounding spaces are expected to be trimmed from the saved name.
    w.Presets->cbPresets->setCurrentText("  IF filter 10.7 MHz ");
    Click({"btnPresetSave"});
    SetUpSecond(w);
    const PanelState second = StateOf(w);
    w.Presets->cbPresets->setCurrentText("zero");
    Click({"btnPresetSave"});
    ASSERT_EQ(w.Presets->cbPresets->count(), 2);
    EXPECT_EQ(w.Presets->cbPresets->itemText(0), "IF filter 10.7 MHz");
    EXPECT_EQ(w.Presets->cbPresets->itemText(1), "zero");

    w.Presets->cbPresets->setCurrentIndex(0);
    Click({"btnPresetLoad"});
    ExpectState(w, first);
    EXPECT_EQ(w.Presets->lbPresetInfo->text(), "\"IF filter 10.7 MHz\" loaded");
    w.Presets->cbPresets->setCurrentIndex(1);
    Click({"btnPresetLoad"});
    ExpectState(w, second);

    w.Presets->cbPresets->setCurrentIndex(0);
    // Deleting removes the name from both the list and the file.
    Click({"btnPresetDelete"});
    ASSERT_EQ(w.Presets->cbPresets->count(), 1);
    EXPECT_EQ(w.Presets->cbPresets->itemText(0), "zero");
    EXPECT_EQ(PresetsFile().find("IF filter"), std::string::npos);

    // A restart lists what is in the file.
    window.reset();
    ResetSharedState();
    TfrmAD9854& again = Start();
    ASSERT_EQ(again.Presets->cbPresets->count(), 1);
    EXPECT_EQ(again.Presets->cbPresets->itemText(0), "zero");
    EXPECT_TRUE(CapturedErrors().empty());
}

TEST_F(DeskTest, NamesThatWouldBreakTheFileAndMissingPresetsAreRefusedWithAMessage)
{
    TfrmAD9854& w = Start();
    // "a]\n[SLOT 1" would close the section header and start a slot section. A blank name trims to
    // empty. Load and delete refuse a name that is not in the list.
    const struct { const char* name; const char* button; } cases[] = {
        {"a]\n[SLOT 1", "btnPresetSave"}, {"", "btnPresetSave"}, {"   ", "btnPresetSave"},
        {"nothing here", "btnPresetLoad"}, {"nothing here", "btnPresetDelete"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedErrors().clear();
        w.Presets->cbPresets->setCurrentText(c.name);
        Click({c.button});
        EXPECT_EQ(CapturedErrors().size(), 1u);
    }
    // No refused action may create the presets file.
    EXPECT_FALSE(std::filesystem::exists(uPresets::PresetsFilePath()));
    CapturedErrors().clear();
}

TEST_F(DeskTest, AnUnwritablePresetsFileIsReportedAndTheSlotKeptAsItWas)
{
    TfrmAD9854& w = Start();
    // A first store creates the file, so there is content that must survive the failed store.
    Chord(Qt::Key_2, Qt::ControlModifier | Qt::ShiftModifier);
    const std::string before = PresetsFile();
    const std::filesystem::path folder = std::filesystem::path(uPresets::PresetsFilePath()).parent_path();
    // The folder keeps read and enter rights but loses write rights. Where the user can still
    // write there anyway, the check cannot work and the test is skipped.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (::access(folder.c_str(), W_OK) == 0)
        GTEST_SKIP() << "running as a user that writes anywhere";
    SetUpSecond(w);
    Chord(Qt::Key_2, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(CapturedErrors().size(), 1u);
    EXPECT_NE(CapturedErrors().front().find("Unable to write to"), std::string::npos);
    // The failed store reports one error and leaves the file's text exactly as it was.
    EXPECT_EQ(PresetsFile(), before);
    CapturedErrors().clear();
}

// A presets file that is no regular file of at most 1 MiB is neither read nor
// replaced: the start does not hang on it and says so, a store fails with a
// message and leaves it as it was. A read-only file stays read-only and
// unchanged; through a link, the file it points to is written.
TEST_F(DeskTest, ThePresetsFileHasTheSettingsFileGuards)
{
    namespace fs = std::filesystem;
    const fs::path presets = uPresets::PresetsFilePath();
    fs::create_directories(presets.parent_path());
    // Each maker puts a different non-regular or oversized entry where the presets file goes. 2 <<
    // 20 is 2097152 bytes, over the 1024 KiB limit.
    const auto fifo = [&] { ASSERT_EQ(::mkfifo(presets.c_str(), 0644), 0); };
    const auto zero = [&] { fs::create_symlink("/dev/zero", presets); };
    const auto huge = [&] { std::ofstream(presets) << "[SLOT 1]\n;" << std::string(2 << 20, 'x') << "\n"; };
    const struct {
        const char* name;
        std::function<void()> make;
        const char* problem;
    } cases[] = {{"FIFO", fifo, "not a regular file"},
                 {"link to /dev/zero", zero, "not a regular file"},
                 {"2 MiB", huge, "larger than 1024 KiB"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The window is destroyed before the entry is replaced, so each Start reads the new entry
        // fresh.
        window.reset();
        fs::remove(presets);
        c.make();
        // symlink_status looks at the entry itself, so the link to /dev/zero is compared as a
        // link. The store must not turn it into a regular file.
        const fs::file_status before = fs::symlink_status(presets);
        TfrmAD9854& w = Start();
        // The info label names the path and the reason, and no presets are listed.
        EXPECT_EQ(w.Presets->lbPresetInfo->text().toStdString(), presets.string() + " not read: " + c.problem);
        EXPECT_EQ(w.Presets->cbPresets->count(), 0);
        CapturedErrors().clear();
        Chord(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(CapturedErrors().size(), 1u);
        EXPECT_EQ(fs::symlink_status(presets).type(), before.type());
        CapturedErrors().clear();
    }

    window.reset();
    fs::remove(presets);
    // A link to a regular file is written through. The link stays a link, and the target keeps its
    // leading comment with slot 3 updated.
    const fs::path target = presets.parent_path() / "elsewhere.ini";
    std::ofstream(target) << "; kept\n[SLOT 3]\nFREQSTART=1\n";
    fs::create_symlink(target, presets);
    Start();
    Chord(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(fs::is_symlink(presets));
    // rfind at position 0 is a starts-with test: the comment and the new FREQSTART come first, and
    // other keys may follow.
    EXPECT_EQ(PresetsFile().rfind("; kept\n[SLOT 3]\nFREQSTART=" + std::to_string(uFnc::GeneratorValues.FreqStart) + "\n", 0), 0u)
        << PresetsFile();

    fs::remove(presets);
    std::ofstream(presets) << "[SLOT 3]\nFREQSTART=1\n";
    // A read-only presets file is reported by name. Both its text and its exact permission bits
    // stay unchanged.
    fs::permissions(presets, fs::perms::owner_read);
    CapturedErrors().clear();
    Chord(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(CapturedErrors().size(), 1u);
    EXPECT_NE(CapturedErrors().front().find("read-only"), std::string::npos) << CapturedErrors().front();
    EXPECT_EQ(PresetsFile(), "[SLOT 3]\nFREQSTART=1\n");
    EXPECT_EQ(fs::status(presets).permissions(), fs::perms::owner_read);
    CapturedErrors().clear();
}

// ---- History -------------------------------------------------------------------

TEST_F(DeskTest, AltLeftAndRightStepThroughStartFrequenciesSetByEveryPath)
{
    // Every path that sets the start frequency adds it to the history: keypad 5 k, Up to 10000, a
    // wheel notch to 15000, the frame's +1 MHz button to 1015000, Go to 455000, and a recall of 7.
    TfrmAD9854& w = Start();
    const std::int32_t loaded = uFnc::GeneratorValues.FreqStart;  // 500000 from the defaults
    Type("5k");                                                    // keypad: 5000
    Type("U");                                                     // key as wheel: 10000
    Wheel(w.pnKeyboard, 120);                                      // wheel: 15000
    w.vgFreqStart->PlusButton(7)->click();                         // digit frame: 1015000
    w.Keys->edGoTo->setText("455k");
    w.Keys->edGoTo->setFocus();
    QTest::keyClick(w.Keys->edGoTo, Qt::Key_Return);                     // Go to: 455000
    w.setFocus();
    uPresets::WriteSlot(1, {{"FREQSTART", "7"}});
    Chord(Qt::Key_1, Qt::ControlModifier);                         // recall: 7
    const std::int32_t expected[] = {loaded, 5000, 10000, 15000, 1015000, 455000, 7};

    // Stepping back from the newest entry visits indices 5 down to 0 in turn, checking both the
    // value and the frame.
    for (int i = std::size(expected) - 2; i >= 0; --i) {
        Chord(Qt::Key_Left, Qt::AltModifier);
        EXPECT_EQ(uFnc::GeneratorValues.FreqStart, expected[i]) << i;
        EXPECT_EQ(w.vgFreqStart->GetValue(), expected[i]) << i;
    }
    // At the oldest entry, Alt+Left stays put.
    Chord(Qt::Key_Left, Qt::AltModifier);  // nothing before the first
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, loaded);
    // Two steps forward from the oldest land on index 2, which is 10000.
    Chord(Qt::Key_Right, Qt::AltModifier);
    Chord(Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, 10000);

    // A new value after stepping back drops what lay ahead.
    Type("e3k");
    // The new 3000 dropped the entries that lay ahead of it, so Right has nothing to move to, and
    // Left returns to 10000.
    Chord(Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, 3000);
    Chord(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, 10000);
}
