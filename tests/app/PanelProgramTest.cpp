// The ad9854 program itself, started as a child process on the offscreen
// platform: it sends nothing at start-up, and a termination signal closes it
// like the user would, with the settings stored.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ProfileFile.h"
#include "tests/app/ProgramRun.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/TempConfigHome.h"

TEST(PanelProgram, SendsNothingAtStartAndStoresTheSettingsWhenTerminated)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        TempConfigHome config;
        PseudoTerminal board;
        config.WriteSettingsFile("; bench settings\n[COMPORT]\nCOM=5\nCOM5=" + board.DevicePath() +
                                 "\n[GENERATOR]\nFREKQUENY1=123456\n");
        PanelProcess panel;
        ASSERT_TRUE(panel.WaitUntilReady());
        EXPECT_TRUE(board.ReadAll(300).empty());

        panel.Signal(signal);
        EXPECT_EQ(panel.WaitForExit(), 0);
        EXPECT_TRUE(board.ReadAll(50).empty());
        const std::string file = config.SettingsFile();
        EXPECT_EQ(platform::ReadProfileString(file, "GENERATOR", "FREKQUENY1", ""), "123456");
        EXPECT_EQ(platform::ReadProfileString(file, "SWEEP", "STOP_FEQ", ""), "1000000");
        EXPECT_EQ(platform::ReadProfileString(file, "COMPORT", "COM5", ""), board.DevicePath());
        EXPECT_EQ(config.ReadSettingsFile().rfind("; bench settings\n", 0), 0u);
    }
}

TEST(PanelProgram, AnswersItsCommandLineWithoutADisplay)
{
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        const char* out;  // the start of standard output
        const char* err;  // the start of standard error
    } cases[] = {
        {{"--help"}, 0, "Usage: ad9854 [options]\n", ""},
        {{"-h"}, 0, "Usage: ad9854 [options]\n", ""},
        {{"--version"}, 0, "ad9854 " AD9854_VERSION "\n", ""},
        // Qt's own options are taken and left to Qt.
        {{"-platform", "offscreen", "--version"}, 0, "ad9854 " AD9854_VERSION "\n", ""},
        {{"--bogus"}, 2, "", "ad9854: Unknown option 'bogus'.\nTry 'ad9854 --help' for more information.\n"},
        {{"settings.ini"}, 2, "", "ad9854: unexpected argument 'settings.ini'\n"},
        // An instance name never leads out of its folder; 32 characters at most.
        {{"--instance", "bench-2_B", "--version"}, 0, "ad9854 " AD9854_VERSION "\n", ""},
        {{"--instance", std::string(32, 'x'), "--version"}, 0, "ad9854 " AD9854_VERSION "\n", ""},
        {{"--instance", std::string(33, 'x')}, 2, "", "ad9854: invalid instance name 'xxxx"},
        {{"--instance", "../lo"}, 2, "", "ad9854: invalid instance name '../lo': "},
        {{"--headless", "--instance", "a/b"}, 2, "", "ad9854: invalid instance name 'a/b': "},
        {{"--instance", "lo.x"}, 2, "", "ad9854: invalid instance name 'lo.x': "},
        {{"--instance", "\xc3\xa4"}, 2, "", "ad9854: invalid instance name '\xc3\xa4': "},
        {{"--instance", ""}, 2, "", "ad9854: invalid instance name '': "},
        {{"--instance"}, 2, "", "ad9854: Missing value after '--instance'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        TempConfigHome config;
        const Finished run = RunWithoutDisplay(c.arguments, config);
        EXPECT_EQ(run.ExitCode, c.exitCode);
        EXPECT_EQ(run.Out.rfind(c.out, 0), 0u) << run.Out;
        EXPECT_EQ(run.Err.rfind(c.err, 0), 0u) << run.Err;
        if (c.exitCode != 0)
            EXPECT_TRUE(run.Out.empty()) << run.Out;
        else
            EXPECT_TRUE(run.Err.empty()) << run.Err;
        // Nothing was started: no settings were written, no folder made.
        EXPECT_FALSE(std::filesystem::exists(config.Path() + "/ad9854"));
    }
    // The help names every option of the panel.
    TempConfigHome config;
    const std::string help = RunWithoutDisplay({"--help"}, config).Out;
    for (const char* option : {"--help", "--version", "--headless", "--instance"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}
