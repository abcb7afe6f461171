// The programs around the remote interface: the command-line client against
// the real window, and the headless panel ending on SIGTERM like a close.
#include <QProcess>
#include <QTemporaryDir>

#include <signal.h>

#include "RemoteFixture.h"
#include "logic/uFnc.h"
#include "platform/ProfileFile.h"

namespace {

struct TRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string ProgramPath(const char* variable)
{
    const char* path = std::getenv(variable);
    if (path == nullptr)
        throw std::runtime_error(std::string(variable) + " is not set");
    return path;
}

// Runs ad9854-ctl while this thread serves the panel.
TRun RunCtl(const QStringList& arguments, const std::string& input = {})
{
    QProcess ctl;
    ctl.start(QString::fromStdString(ProgramPath("AD9854_CTL")), arguments);
    ctl.write(input.data(), static_cast<qint64>(input.size()));
    ctl.closeWriteChannel();
    PumpUntil([&] { return ctl.state() == QProcess::NotRunning; }, 30000);
    return {ctl.exitStatus() == QProcess::NormalExit ? ctl.exitCode() : -1, ctl.readAllStandardOutput().toStdString(),
            ctl.readAllStandardError().toStdString()};
}

} // namespace

TEST_F(RemoteTest, CtlPrintsRepliesAndReportsErrorsWithItsExitCode)
{
    Start();
    const QString portOption = QString::number(port);
    TRun run = RunCtl({"--port", portOption, "FREQ 125 kHz", "FREQ?", "AMPL:I 7;AMPL:I?;FREQ:STOP?"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "125000\n7;1000000\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, 125000);

    // An error: reported on standard error, the other commands still run.
    run = RunCtl({"--port", portOption, "FREQ 1 GHz", "BOGUS?", "SYST:ERR?", "FREQ?"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "0,\"No error\"\n125000\n");
    EXPECT_NE(run.err.find("FREQ 1 GHz: -131,\"Invalid suffix;1 GHz\""), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("BOGUS?: -113,\"Undefined header;BOGUS?\""), std::string::npos) << run.err;

    // Commands from standard input, one a line.
    run = RunCtl({"--port", portOption, "-"}, "SWE:DWEL 20ms\n\nSWE:DWEL?\r\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "0.02\n");

    // Nobody listens: says so, with how to start a panel.
    run = RunCtl({"--port", QString::number(FreePort()), "--timeout", "2", "*IDN?"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("no AD9854 panel listens"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("ad9854 --headless"), std::string::npos) << run.err;

    run = RunCtl({"--port", portOption});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Usage: ad9854-ctl"), std::string::npos);
}

TEST_F(RemoteTest, HeadlessPanelServesAndEndsOnSigtermLikeAClose)
{
    WriteSettings(board.DevicePath());
    QProcess panel;
    // A session has a runtime folder (Qt complains without one).
    const QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    panel.setProcessEnvironment(environment);
    panel.start(QString::fromStdString(ProgramPath("AD9854_PANEL")), {"--headless"});
    ASSERT_TRUE(panel.waitForStarted());
    QByteArray said;
    ASSERT_TRUE(PumpUntil([&] { return (said += panel.readAllStandardError()).contains("Listening on"); }, 30000) ||
                TClient(port).Connected());
    std::unique_ptr<TClient> client;
    ASSERT_TRUE(PumpUntil([&] {
        client = Connect();
        return client->Connected();
    }, 30000));
    EXPECT_EQ(client->Ask("FREQ 250 kHz;REG:FREQ1 5;*OPC?"), "1");
    const std::vector<uAD9854::CommandFrame> frames = board.ReadFrames(1, 5000);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][0], 2);

    kill(static_cast<pid_t>(panel.processId()), SIGTERM);
    ASSERT_TRUE(panel.waitForFinished(30000));
    EXPECT_EQ(panel.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(panel.exitCode(), 0);
    EXPECT_TRUE(client->WaitUntilClosed());
    EXPECT_EQ(platform::ReadProfileString(config.SettingsFile(), "GENERATOR", "FREKQUENY1", ""), "250000");
    // All went well: the panel said where it listens, and nothing else.
    said += panel.readAllStandardError();
    EXPECT_EQ(said, QByteArray("ad9854: Listening on 127.0.0.1:") + QByteArray::number(port) +
                        ", no client connected.\n");
}

// Settings that do not say clearly where to listen: the headless panel says
// why on standard error and ends with 1 instead of serving.
TEST_F(RemoteTest, HeadlessPanelWithUnclearSettingsSaysWhyAndEnds)
{
    for (const char* entry : {"ENABLED=perhaps", "PORT=http"}) {
        config.WriteSettingsFile(std::string("[REMOTE]\n") + entry + "\n");
        QProcess panel;
        panel.start(QString::fromStdString(ProgramPath("AD9854_PANEL")), {"--headless"});
        ASSERT_TRUE(panel.waitForFinished(60000)) << entry;
        EXPECT_EQ(panel.exitCode(), 1) << entry;
        const std::string err = panel.readAllStandardError().toStdString();
        EXPECT_NE(err.find(std::string("Not listening: [REMOTE] ") + entry + " in "), std::string::npos) << err;
    }
}

// No board: the output is on as asked (RUN runs), and the client learns from
// its error queue why nothing reaches the board, once, not once per frame.
TEST_F(RemoteTest, HeadlessPanelWithAMissingDeviceTellsTheClient)
{
    const std::string gone = config.Path() + "/ttyGone";
    WriteSettings(gone);
    QProcess panel;
    panel.start(QString::fromStdString(ProgramPath("AD9854_PANEL")), {"--headless"});
    ASSERT_TRUE(panel.waitForStarted());
    std::unique_ptr<TClient> client;
    ASSERT_TRUE(PumpUntil(
        [&] {
            client = Connect();
            return client->Connected();
        },
        30000));
    EXPECT_EQ(client->Ask("OUTP ON;*OPC?"), "1");
    EXPECT_EQ(client->Ask("FREQ 2 kHz;OUTP?"), "1");
    const std::vector<std::string> errors = client->Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("-241,\"Hardware missing;" + gone + ": ", 0), 0u) << errors[0];
    EXPECT_EQ(client->Ask("OUTP OFF;*OPC?;OUTP?"), "1;0");
    kill(static_cast<pid_t>(panel.processId()), SIGTERM);
    ASSERT_TRUE(panel.waitForFinished(30000));
    EXPECT_EQ(panel.exitCode(), 0);
}
