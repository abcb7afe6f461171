// The COM port set-up from the Config tab, and the settings kept across runs.
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "WindowFixture.h"
#include "platform/ErrorDisplay.h"
#include "platform/MessageLoop.h"

namespace {

// Checks that exactly one frame arrived and that it is a reset: the command in byte 0 and, in byte
// 7, the CRC-8 of the seven bytes before it.
void ExpectResetFrame(const std::vector<uAD9854::CommandFrame>& frames)
{
    // ASSERT rather than EXPECT, so the helper returns before frames[0] is read when none or
    // several frames arrived; the message lists what came.
    ASSERT_EQ(frames.size(), 1u) << testing::PrintToString(FrameTexts(frames));
    EXPECT_EQ(frames[0][0], uAD9854::cmdReset);
    EXPECT_EQ(frames[0][7], uFnc::Crc8(frames[0].data(), 7));
}

} // namespace

TEST_F(WindowTest, PortNumberThatIsNoIntegerFailsEachFrameUntilItIsOne)
{
    TfrmAD9854& w = Start();
    w.edCom->setText("abc");
    // The button click and the direct handler call each try to send a frame, so the same error is
    // captured twice and no port driver is made.
    w.btnReset->click();
    platform::RunGuarded([&] { w.btnResetClick(); });
    const std::vector<std::string> twice(
        2, "COM PORT on the Config tab: 'abc' is not a valid integer value; enter the number of the port, for example 5");
    EXPECT_EQ(CapturedErrors(), twice);
    EXPECT_EQ(uFnc::PortDriver, nullptr);
    EXPECT_TRUE(board.ReadAll(100).empty());

    w.edCom->setText(QString::number(kPort));
    platform::RunGuarded([&] { w.btnResetClick(); });
    ExpectResetFrame(board.ReadFrames(1));
    // Still two errors: the valid number sends the frame without raising a new one.
    EXPECT_EQ(CapturedErrors().size(), 2u);
}

TEST_F(WindowTest, PortNumberTakesItsLowEightBitsAndIsReadForTheFirstFrameOnly)
{
    PseudoTerminal port1;
    RouteComPortTo(1, port1.DevicePath());
    TfrmAD9854& w = Start();
    // 257 keeps its low eight bits, 257 & 0xFF = 1, so the frame goes to COM1, which the driver
    // holds as ComPort 0.
    w.edCom->setText("257");
    platform::RunGuarded([&] { w.btnResetClick(); });
    ASSERT_NE(uFnc::PortDriver, nullptr);
    EXPECT_EQ(uFnc::PortDriver->ComPort, 0);
    ExpectResetFrame(port1.ReadFrames(1));

    // The number is read only when the driver is made, so the new text is ignored: the second
    // frame still reaches port1 and the board gets nothing.
    w.edCom->setText(QString::number(kPort));
    platform::RunGuarded([&] { w.btnResetClick(); });
    ExpectResetFrame(port1.ReadFrames(1));
    EXPECT_TRUE(board.ReadAll(100).empty());
    EXPECT_TRUE(CapturedErrors().empty());
}

TEST_F(WindowTest, SettingsAreSavedAtCloseAndLoadedAtTheNextStart)
{
    // The comment line and the keys the window never sets must survive the save beside the values
    // it writes.
    config.WriteSettingsFile("; kept\n[GENERATOR]\nFREKQUENY2=123\n[SWEEP]\nSTART_FEQ=42\n");
    {
        TfrmAD9854& w = Start();
        // Entering 1, 2, 5 in kHz gives 125000, found as FREKQUENY1 below.
        Click({"btn1", "btn2", "btn5", "btnKHZ"});
        // Set directly to show that a negative dwell is saved and loaded as it stands.
        uFnc::GeneratorValues.StepSleep = -5;
        w.edCom->setText("7");
        EXPECT_TRUE(w.close());
        EXPECT_FALSE(w.isVisible());
    }
    const std::string saved = config.ReadSettingsFile();
    for (const char* line : {"FREKQUENY1=125000", "COM=7", "AMPLITUDEI=4096", "AMPLITUDEQ=4096",
                             "STOP_FEQ=1000000", "STEP=1000", "SLEEP=-5", "FREKQUENY2=123", "START_FEQ=42",
                             "; kept"})
        EXPECT_NE(saved.find(line), std::string::npos) << line << "\n" << saved;

    // The next window starts from cleared state, so its values can only come from the file.
    window.reset();
    ResetSharedState();
    TfrmAD9854& next = Start();
    EXPECT_EQ(next.edCom->text(), "7");
    // Indexed by kind less one, in kind order from vkFreqStart to vkStepSleep.
    const std::int32_t expected[] = {125000, 4096, 4096, 1000000, 1000, -5};
    for (std::int32_t kind = uFnc::vkFreqStart; kind <= uFnc::vkStepSleep; ++kind)
        EXPECT_EQ(uFnc::GeneratorValues[kind], expected[kind - 1]) << kind;
}

TEST_F(WindowTest, SettingsFolderThatCannotBeWrittenIsReportedAndTheCloseGoesOnWhenChosen)
{
    TfrmAD9854& w = Start();
    // A plain file where the settings folder belongs: no write can succeed,
    // whoever runs the test.
    const std::filesystem::path folder = std::filesystem::path(config.SettingsFile()).parent_path();
    std::filesystem::remove_all(folder);
    std::ofstream(folder) << "not a folder";
    EXPECT_TRUE(w.close());  // the test's answer: close anyway
    EXPECT_FALSE(w.isVisible());
    // Exactly one question, with the path and the system reason; the failed write shows no
    // separate error.
    EXPECT_EQ(CapturedQuestions(), std::vector<std::string>{
                                       "The settings could not be stored.\n\nUnable to write to " +
                                       config.SettingsFile() +
                                       ": Not a directory\n\nClose anyway and lose the changed values, or stay?"});
    EXPECT_TRUE(CapturedErrors().empty());
}

// Values written into the file beyond their limits are shown as loaded; the
// status line says, at start and again at RUN, which of them RUN does not
// send as shown and what it does instead. The designed defaults (amplitudes
// of 4096) and values within the limits are not remarked on.
TEST_F(WindowTest, LoadedValuesOutOfRangeAreNamedAtStartAndAtRun)
{
    // Each case is a settings file and the note expected at the head of the status line; an empty
    // note means no out-of-range text at all. For AMPLITUDEQ, 65636 less 65536 leaves 100, the low
    // 16 bits RUN sends.
    const struct {
        const char* file;
        std::string note;
    } cases[] = {
        {"[GENERATOR]\nAMPLITUDEI=5000\n",
         "AMPLITUDEI=5000 is out of range (0 ... 4095): RUN sends no amplitude frame"},
        {"[GENERATOR]\nAMPLITUDEQ=65636\n",
         "AMPLITUDEQ=65636 is out of range (0 ... 4095): RUN sends 100, its low 16 bits"},
        {"[GENERATOR]\nAMPLITUDEI=-5\nFREKQUENY1=120000000\n[SWEEP]\nSLEEP=-3\n",
         "FREKQUENY1=120000000 is out of range (0 ... 99999999): RUN uses it as it stands; AMPLITUDEI=-5 is out of "
         "range (0 ... 4095): RUN sends no amplitude frame; SLEEP=-3 is out of range (0 ... 10000): RUN holds no "
         "dwell"},
        {"[GENERATOR]\nAMPLITUDEI=4095\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case starts a fresh window on cleared state and the board's route, so nothing
        // carries over from the previous file.
        window.reset();
        ResetSharedState();
        RouteComPortTo(kPort, board.DevicePath());
        config.WriteSettingsFile(c.file);
        TfrmAD9854& w = Start();
        // The note must be followed by the separator, so the check also proves it stands first.
        const std::string front = c.note.empty() ? std::string() : c.note + " · ";
        const auto noteInFront = [&] {
            const std::string status = w.lbPortStatus->text().toStdString();
            return c.note.empty() ? status.find("out of range") == std::string::npos : status.rfind(front, 0) == 0;
        };
        EXPECT_TRUE(noteInFront()) << w.lbPortStatus->text().toStdString();

        // Told again at RUN; STOP comes as input while the tone runs.
        bool toldAtRun = false;
        // Fires while the RUN below has not yet returned: it records whether RUN put the note
        // back, then ends the run with STOP posted as input.
        QTimer::singleShot(200, &w, [&] {
            toldAtRun = noteInFront();
            platform::PostAsInput([&] { w.rbStop->setChecked(true); });
        });
        // Clearing the note first makes the check at RUN prove that RUN writes it again rather
        // than finding the text left from start.
        w.rbStopClick();  // STOP clears the front of the line
        EXPECT_EQ(w.lbPortStatus->text().toStdString().find("out of range"), std::string::npos);
        w.rbRun->setChecked(true);
        EXPECT_TRUE(toldAtRun);
        // Drains the frames RUN sent so the next case starts on an empty line.
        board.ReadAll(100);
    }
}
