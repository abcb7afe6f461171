// The sweep controls of the Sweep mode panel: their settings across a restart,
// the list editor with Load and Save on real files, and the plot of one pass.
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <functional>
#include <fstream>

#include "WindowFixture.h"
#include "logic/uSweep.h"
#include "ui/RampControl.h"
#include "ui/SweepPlot.h"
#include "ui/SweepPanel.h"

namespace {

// Selects the entry whose item data equals data. When no entry has it, findData gives −1 and the
// box is left with no selection.
void SelectData(QComboBox* box, int data)
{
    box->setCurrentIndex(box->findData(data));
}

// Writes the content to folder/name, replacing any file there, and returns the path.
std::string WriteFile(const std::string& folder, const std::string& name, const std::string& content)
{
    const std::string path = folder + "/" + name;
    std::ofstream(path) << content;
    return path;
}

// Returns the whole file as one string; a file that cannot be opened reads as empty.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

} // namespace

TEST_F(WindowTest, SweepKindPointsDirectionListFileAndRelayOptionSurviveARestart)
{
    // The # line is skipped. "1 kHz, 5" becomes {1000, 5}, and "2500" with no dwell becomes {2500,
    // −1}.
    const std::string list = WriteFile(config.Path(), "points.csv", "# f, dwell\n1 kHz, 5\n2500\n");
    {
        TfrmAD9854& w = Start();
        EXPECT_EQ(w.SweepPanel->cbSweepKind->currentData().toInt(), uSweep::skLinear);  // no entries: as before
        EXPECT_EQ(w.SweepPanel->cbSweepDirection->currentData().toInt(), uSweep::sdUp);
        EXPECT_FALSE(w.SweepPanel->chkRelayOnChange->isChecked());
        SelectData(w.SweepPanel->cbSweepKind, uSweep::skList);
        SelectData(w.SweepPanel->cbSweepDirection, uSweep::sdUpDown);
        w.SweepPanel->edSweepPoints->setValue(37);
        // Loading also records the file path, which is stored as LIST_FILE.
        ASSERT_TRUE(w.SweepPanel->LoadSweepList(QString::fromStdString(list)));
        w.SweepPanel->chkRelayOnChange->setChecked(true);
        EXPECT_TRUE(w.close());
    }
    const std::string saved = config.ReadSettingsFile();
    // The settings file must hold each of these entries; their order is not checked.
    const std::string lines[] = {"KIND=LIST", "POINTS=37", "DIRECTION=UPDOWN", "LIST_FILE=" + list,
                                 "RELAY_ON_CHANGE=1"};
    for (const std::string& line : lines)
        EXPECT_NE(saved.find(line), std::string::npos) << line << "\n" << saved;

    window.reset();
    ResetSharedState();
    TfrmAD9854& next = Start();
    EXPECT_EQ(next.SweepPanel->cbSweepKind->currentData().toInt(), uSweep::skList);
    EXPECT_EQ(next.SweepPanel->cbSweepDirection->currentData().toInt(), uSweep::sdUpDown);
    EXPECT_EQ(next.SweepPanel->edSweepPoints->value(), 37);
    EXPECT_TRUE(next.SweepPanel->chkRelayOnChange->isChecked());
    // After the restart the list is read back from LIST_FILE and not from the settings file.
    EXPECT_EQ(uSweep::SweepSettings.List, (std::vector<uSweep::TSweepPoint>{{1000, 5}, {2500, -1}}));
    // The list kind shows the list panel and hides the stop-frequency panel.
    EXPECT_TRUE(next.SweepPanel->pnSweepList->isVisible());
    EXPECT_FALSE(next.pnSweeoStopFR->isVisible());
}

TEST_F(WindowTest, UnknownSweepEntriesLoadAsTheLinearSweepUpwards)
{
    config.WriteSettingsFile("[SWEEP]\nKIND=SPIRAL\nPOINTS=abc\nDIRECTION=sideways\nLIST_FILE=/nonexistent/list.txt\n");
    TfrmAD9854& w = Start();
    EXPECT_EQ(uSweep::SweepSettings.Kind, uSweep::skLinear);
    EXPECT_EQ(uSweep::SweepSettings.Direction, uSweep::sdUp);
    // Each unusable entry falls back: linear kind, upward direction, 101 points and an empty list.
    EXPECT_EQ(uSweep::SweepSettings.Points, 101);
    EXPECT_TRUE(uSweep::SweepSettings.List.empty());
    // A list file that cannot be read is named in the panel's label, not in an error box.
    EXPECT_TRUE(w.SweepPanel->lbSweepList->text().contains("no such file")) << w.SweepPanel->lbSweepList->text().toStdString();
    EXPECT_TRUE(CapturedErrors().empty());
}

TEST_F(WindowTest, ListWithBadLinesIsNotTakenAndTheLineIsNamed)
{
    TfrmAD9854& w = Start();
    SelectData(w.SweepPanel->cbSweepKind, uSweep::skList);
    // "2000, 1 s" is stored with dwell 1000, so dwells are kept in milliseconds.
    const std::string good = WriteFile(config.Path(), "good.txt", "1000\n2000, 1 s\n");
    ASSERT_TRUE(w.SweepPanel->LoadSweepList(QString::fromStdString(good)));
    EXPECT_EQ(w.SweepPanel->lbSweepList->text().toStdString(), "2 points from good.txt");

    const std::string bad = WriteFile(config.Path(), "bad.txt", "1000\n\ntwelve kHz\n");
    EXPECT_FALSE(w.SweepPanel->LoadSweepList(QString::fromStdString(bad)));
    EXPECT_EQ(w.SweepPanel->lbSweepList->text().toStdString(), "bad.txt not loaded: line 3: 'twelve kHz' is no frequency");
    // A failed load keeps both the previous list and the previous file path.
    EXPECT_EQ(uSweep::SweepSettings.List, (std::vector<uSweep::TSweepPoint>{{1000, -1}, {2000, 1000}}));
    EXPECT_EQ(uSweep::SweepSettings.ListFile, good);

    // Typed in: a bad line keeps the last good list until it is mended.
    w.SweepPanel->edSweepList->setPlainText("5000\nfive\n");
    EXPECT_EQ(w.SweepPanel->lbSweepList->text().toStdString(), "Not taken: line 2: 'five' is no frequency");
    EXPECT_EQ(uSweep::SweepSettings.List.size(), 2u);
    w.SweepPanel->edSweepList->setPlainText("5000\n6 kHz\n7000\n");
    EXPECT_EQ(w.SweepPanel->lbSweepList->text().toStdString(), "3 points");
    EXPECT_EQ(uSweep::SweepSettings.List.size(), 3u);
}

// A list typed by hand is taken when the editor is left with every line
// good: neither the "12" on the way to a bad "12 parsecs" nor the bad line
// reaches the list in use (what a sweep, the plot and LIST:FREQ? read).
TEST_F(WindowTest, ATypedListIsTakenWhenTheEditorIsLeftWithEveryLineGood)
{
    TfrmAD9854& w = Start();
    w.activateWindow();
    // Focus changes reach the editor only in an active window, and leaving the editor is what
    // makes a typed list take effect.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.chkSweepMode->setChecked(true);
    SelectData(w.SweepPanel->cbSweepKind, uSweep::skList);
    w.SweepPanel->edSweepList->setPlainText("1000\n2000\n");  // as Load or a client sets it: taken at once
    const std::vector<uSweep::TSweepPoint> before{{1000, -1}, {2000, -1}};
    ASSERT_EQ(uSweep::SweepSettings.List, before);

    // Puts the focus in the editor and the caret at its end, so the keys append a third line after
    // "1000\n2000\n".
    const auto typeAtTheEnd = [&w](const std::function<void()>& keys) {
        w.SweepPanel->edSweepList->setFocus();
        w.SweepPanel->edSweepList->moveCursor(QTextCursor::End);
        keys();
    };
    // The check runs at every key. "12" was good for a moment on the way to "12 parsecs", yet it
    // was not taken either.
    typeAtTheEnd([&w] { QTest::keyClicks(w.SweepPanel->edSweepList, "12 parsecs"); });
    EXPECT_EQ(uSweep::SweepSettings.List, before);
    EXPECT_TRUE(w.SweepPanel->lbSweepList->text().startsWith("Not taken: line 3")) << w.SweepPanel->lbSweepList->text().toStdString();
    w.btnGFreq->setFocus();  // left with a bad line: nothing changes
    EXPECT_EQ(uSweep::SweepSettings.List, before);

    typeAtTheEnd([&w] {
        // Eight backspaces remove " parsecs", a space and seven letters, which leaves "12".
        for (int key = 0; key < 8; ++key)
            QTest::keyClick(w.SweepPanel->edSweepList, Qt::Key_Backspace);
    });
    EXPECT_EQ(w.SweepPanel->edSweepList->toPlainText().toStdString(), "1000\n2000\n12");
    EXPECT_EQ(uSweep::SweepSettings.List, before);
    // Every line is now good, but the list in use changes only when the editor loses focus.
    EXPECT_EQ(w.SweepPanel->lbSweepList->text().toStdString(), "3 points, taken when you leave the list");
    w.btnGFreq->setFocus();
    EXPECT_EQ(uSweep::SweepSettings.List, (std::vector<uSweep::TSweepPoint>{{1000, -1}, {2000, -1}, {12, -1}}));
    EXPECT_EQ(w.SweepPanel->lbSweepList->text().toStdString(), "3 points");
}

TEST_F(WindowTest, OnlyARegularFileOfAtMostOneMebibyteIsReadAsAList)
{
    TfrmAD9854& w = Start();
    const std::string fifo = config.Path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // One byte over 1 << 20 = 1 048 576.
    const std::string big = WriteFile(config.Path(), "big.txt", std::string((1 << 20) + 1, '1'));
    const std::string folder = config.Path();
    const struct { std::string path; const char* reason; } cases[] = {
        {"/dev/zero", "not a regular file"},
        {fifo, "not a regular file"},
        {folder, "not a regular file"},
        {big, "larger than 1 MiB"},
        {folder + "/missing.txt", "no such file"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(w.SweepPanel->LoadSweepList(QString::fromStdString(c.path))) << c.path;
        EXPECT_TRUE(w.SweepPanel->lbSweepList->text().endsWith(QString::fromUtf8(c.reason))) << w.SweepPanel->lbSweepList->text().toStdString();
    }
    // No case loaded, so the list stays empty after all five refusals.
    EXPECT_TRUE(uSweep::SweepSettings.List.empty());
}

TEST_F(WindowTest, SavedListReadsBackAndAFailedSaveSaysSo)
{
    TfrmAD9854& w = Start();
    // Setting the text takes the list at once. Save writes the editor's text as typed, with the
    // comment and units kept.
    w.SweepPanel->edSweepList->setPlainText("# mine\n125 kHz, 20 ms\n");
    const std::string path = config.Path() + "/saved.txt";
    ASSERT_TRUE(w.SweepPanel->SaveSweepList(QString::fromStdString(path)));
    EXPECT_EQ(ReadFile(path), "# mine\n125 kHz, 20 ms\n");
    EXPECT_EQ(uSweep::SweepSettings.ListFile, path);

    // A failed save says so in the label and keeps the earlier ListFile.
    EXPECT_FALSE(w.SweepPanel->SaveSweepList("/nonexistent/folder/list.txt"));
    EXPECT_TRUE(w.SweepPanel->lbSweepList->text().startsWith("Not saved to /nonexistent/folder/list.txt"));
    EXPECT_EQ(uSweep::SweepSettings.ListFile, path);
}

TEST_F(WindowTest, PlotFollowsEveryPathThatChangesTheSweep)
{
    TfrmAD9854& w = Start();
    TSweepPlot& plot = *w.SweepPanel->pbSweepPlot;
    // As the remote commands and presets store them.
    uFnc::StoreValue(uFnc::vkFreqStart, 1000);
    uFnc::StoreValue(uFnc::vkFreqStop, 2000);
    uFnc::StoreValue(uFnc::vkFreqStep, 100);
    uFnc::StoreValue(uFnc::vkStepSleep, 10);
    // (2000 − 1000) / 100 + 1 = 11 steps.
    EXPECT_EQ(plot.StepsShown(), 11);
    // Two frames of 8.33 ms and the dwell per step.
    EXPECT_NEAR(plot.PassSeconds(), 11 * (2 * 80 / 9600.0 + 0.010), 1e-9);

    SelectData(w.SweepPanel->cbSweepKind, uSweep::skLog);
    w.SweepPanel->edSweepPoints->setValue(7);
    EXPECT_EQ(plot.StepsShown(), 7);
    SelectData(w.SweepPanel->cbSweepDirection, uSweep::sdUpDown);
    // Up and down over 7 points gives 12 steps, which is 2 × 7 − 2.
    EXPECT_EQ(plot.StepsShown(), 12);
    w.SweepPanel->chkRelayOnChange->setChecked(true);
    // With the relay option on, the expected time per step holds one frame instead of two.
    EXPECT_NEAR(plot.PassSeconds(), 12 * (80 / 9600.0 + 0.010), 1e-9);

    // A long list: every point's own dwell counts, not an even spread.
    std::string points;
    // 2500 pairs make 5000 points. Only the 1000 lines carry a 10 ms dwell; the 2000 lines have
    // none, and StepSleep 0 adds nothing. The pass takes 5000 × 0.016 67 + 2500 × 0.010 ≈ 108.33
    // s.
    for (int i = 0; i < 2500; ++i)
        points += "1000, 10\n2000\n";
    w.SweepPanel->chkRelayOnChange->setChecked(false);
    uFnc::GeneratorValues.StepSleep = 0;
    SelectData(w.SweepPanel->cbSweepKind, uSweep::skList);
    SelectData(w.SweepPanel->cbSweepDirection, uSweep::sdUp);
    w.SweepPanel->edSweepList->setPlainText(QString::fromStdString(points));
    EXPECT_EQ(plot.StepsShown(), 5000);
    EXPECT_NEAR(plot.PassSeconds(), 5000 * (2 * 80 / 9600.0) + 2500 * 0.010, 1e-6);

    SelectData(w.SweepPanel->cbSweepKind, uSweep::skLinear);
    // Pending paints are handled first, so the count taken next is a settled baseline.
    QApplication::processEvents();
    const std::uint64_t shownBefore = plot.Paints();
    // The keypad and a digit wheel.
    w.btnStopFRClick();
    for (const std::int32_t code : {9, 0, 0, 0})
        w.EntryKeyClick(code);
    w.UnitKeyClick(uFnc::kcSet1);
    EXPECT_EQ(plot.StepsShown(), 81);
    // The repaint comes through the event loop, so the check waits up to 5000 ms for it.
    QTRY_VERIFY_WITH_TIMEOUT(plot.Paints() > shownBefore, 5000);
    // The plus of digit position 4 adds 1000, so 9000 becomes 10000 and (10000 − 1000) / 100 + 1 =
    // 91 steps.
    w.vgFreqStop->PlusClick(4);
    EXPECT_EQ(uFnc::GeneratorValues.FreqStop, 10000);
    EXPECT_EQ(plot.StepsShown(), 91);
}

TEST_F(WindowTest, RampKindShowsItsTimeFieldAndTriangleAndItsTimeSurvivesARestart)
{
    {
        TfrmAD9854& w = Start();
        w.chkSweepMode->setChecked(true);
        // The ramp time field stays hidden until the ramp kind is chosen.
        EXPECT_FALSE(w.SweepPanel->Ramp()->edRampTime->isVisible());
        SelectData(w.SweepPanel->cbSweepKind, uSweep::skRamp);
        EXPECT_TRUE(w.SweepPanel->Ramp()->edRampTime->isVisible());
        EXPECT_FALSE(w.btnSleep->isEnabled()); // its time replaces the dwell
        EXPECT_FALSE(w.SweepPanel->cbSweepDirection->isEnabled());
        uFnc::GeneratorValues.FreqStart = 1000;
        uFnc::GeneratorValues.FreqStop = 1000000;
        uFnc::GeneratorValues.FreqStep = 1000;
        w.SweepPanel->Ramp()->edRampTime->setValue(2.5); // ms
        // 2.5 ms is stored as 2500 µs.
        EXPECT_EQ(uSweep::SweepSettings.RampTimeUs, 2500);
        // 1000 steps of 750 clocks: up in 2.5 ms, a pass in 5 ms.
        EXPECT_EQ(w.SweepPanel->Ramp()->lbRampReached->text(), "1000 × 2.500 µs = 2.500 ms up");
        // (1000000 − 1000) / 1000 + 1 = 1000 steps, and 2500 µs / 1000 = 2.5 µs per step.
        EXPECT_EQ(w.SweepPanel->pbSweepPlot->StepsShown(), 1000);
        EXPECT_NEAR(w.SweepPanel->pbSweepPlot->PassSeconds(), 5e-3, 1e-12);
        EXPECT_TRUE(w.close());
    }
    const std::string saved = config.ReadSettingsFile();
    // The kind and the time in microseconds are both stored at close.
    for (const std::string line : {"KIND=RAMP", "RAMP_TIME_US=2500"})
        EXPECT_NE(saved.find(line), std::string::npos) << line << "\n" << saved;

    window.reset();
    ResetSharedState();
    TfrmAD9854& next = Start();
    EXPECT_EQ(next.SweepPanel->cbSweepKind->currentData().toInt(), uSweep::skRamp);
    // The time reads back as 2500 µs and is shown as 2.5 in the millisecond field.
    EXPECT_EQ(next.SweepPanel->Ramp()->TimeUs(), 2500);
    EXPECT_DOUBLE_EQ(next.SweepPanel->Ramp()->edRampTime->value(), 2.5);
}
