// The COM port set-up from the Config tab, and the settings kept across runs.
#include <QLineEdit>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "WindowFixture.h"
#include "platform/ErrorDisplay.h"

namespace {

void ExpectResetFrame(const std::vector<uAD9854::CommandFrame>& frames)
{
    ASSERT_EQ(frames.size(), 1u) << testing::PrintToString(FrameTexts(frames));
    EXPECT_EQ(frames[0][0], uAD9854::cmdReset);
    EXPECT_EQ(frames[0][7], uFnc::Crc8(frames[0].data(), 7));
}

} // namespace

TEST_F(WindowTest, PortNumberThatIsNoIntegerFailsEachFrameUntilItIsOne)
{
    TfrmAD9854& w = Start();
    w.edCom->setText("abc");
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
    EXPECT_EQ(CapturedErrors().size(), 2u);
}

TEST_F(WindowTest, PortNumberTakesItsLowEightBitsAndIsReadForTheFirstFrameOnly)
{
    PseudoTerminal port1;
    RouteComPortTo(1, port1.DevicePath());
    TfrmAD9854& w = Start();
    w.edCom->setText("257");
    platform::RunGuarded([&] { w.btnResetClick(); });
    ASSERT_NE(uFnc::PortDriver, nullptr);
    EXPECT_EQ(uFnc::PortDriver->ComPort, 0);
    ExpectResetFrame(port1.ReadFrames(1));

    w.edCom->setText(QString::number(kPort));
    platform::RunGuarded([&] { w.btnResetClick(); });
    ExpectResetFrame(port1.ReadFrames(1));
    EXPECT_TRUE(board.ReadAll(100).empty());
    EXPECT_TRUE(CapturedErrors().empty());
}

TEST_F(WindowTest, SettingsAreSavedAtCloseAndLoadedAtTheNextStart)
{
    config.WriteSettingsFile("; kept\n[GENERATOR]\nFREKQUENY2=123\n[SWEEP]\nSTART_FEQ=42\n");
    {
        TfrmAD9854& w = Start();
        Click({"btn1", "btn2", "btn5", "btnKHZ"});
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

    window.reset();
    ResetSharedState();
    TfrmAD9854& next = Start();
    EXPECT_EQ(next.edCom->text(), "7");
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
    EXPECT_EQ(CapturedQuestions(), std::vector<std::string>{
                                       "The settings could not be stored.\n\nUnable to write to " +
                                       config.SettingsFile() +
                                       ": Not a directory\n\nClose anyway and lose the changed values, or stay?"});
    EXPECT_TRUE(CapturedErrors().empty());
}
