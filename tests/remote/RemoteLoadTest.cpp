// Hostile amounts of input over real sockets to the headless panel: a client
// pouring commands as fast as the kernel takes them, an endless line, and one
// line whose replies would fill the memory. The panel's memory is read from
// /proc; the time bounds only detect a freeze.
#include <QProcess>

#include <signal.h>

#include <algorithm>
#include <thread>

#include "RemoteFixture.h"
#include "remote/ScpiSession.h"

namespace {

// What the panel may grow by, whatever a client sends.
constexpr long MaxGrowthKb = 50 * 1024;
constexpr std::size_t FloodBytes = 20 * 1024 * 1024;

void EndPanel(QProcess& panel)
{
    kill(static_cast<pid_t>(panel.processId()), SIGTERM);
    EXPECT_TRUE(panel.waitForFinished(60000));
    EXPECT_EQ(panel.exitCode(), 0);
}

std::string Repeated(const std::string& text, std::size_t bytes)
{
    std::string repeated;
    while (repeated.size() + text.size() <= bytes)
        repeated += text;
    return repeated;
}

} // namespace

TEST_F(RemoteTest, AFloodIsHeldBackByTheKernelWhileOtherClientsAreServedInTurn)
{
    WriteSettings(board.DevicePath());
    QProcess panel;
    const std::unique_ptr<TClient> client = StartHeadless(panel);
    ASSERT_TRUE(client);
    EXPECT_EQ(client->Ask("*OPC?"), "1");
    const long before = ProcStatusKb(panel.processId(), "VmRSS");

    // Short lines, then long ones: more commands than the panel runs meanwhile.
    for (const std::string& chunk :
         {Repeated("FREQ 1000\n", 1024 * 1024), Repeated(Repeated("FREQ 1000;", 60000) + "\n", 1024 * 1024)}) {
        std::atomic<bool> stop{false};
        std::atomic<int> full{0};
        std::size_t sent = 0;
        std::thread flood([&] {
            TClient flooder(port);
            sent = flooder.Flood(chunk, FloodBytes, stop, full);
        });
        EXPECT_TRUE(PumpUntil([&] { return full > 0; }, 60000)) << "the panel took every byte";
        for (int n = 0; n < 5; ++n) // each waits for one command of the flood at most
            EXPECT_EQ(client->Ask("AMPL:I " + std::to_string(n) + ";AMPL:I?"), std::to_string(n));
        stop = true;
        flood.join();
        EXPECT_GT(sent, 0u);
        // The flooder has left; what it sent still runs, then the panel is idle.
    }
    EXPECT_LT(ProcStatusKb(panel.processId(), "VmHWM") - before, MaxGrowthKb);
    EXPECT_EQ(client->Ask("*IDN?").rfind("AD9854 panel", 0), 0u);
    EndPanel(panel);
}

TEST_F(RemoteTest, ALineOfQueriesOverALongListStopsAtTheReplyLimit)
{
    WriteSettings(board.DevicePath());
    QProcess panel;
    const std::unique_ptr<TClient> client = StartHeadless(panel);
    ASSERT_TRUE(client);
    std::string list = "LIST:FREQ 1e6" + Repeated(",1e6", 4 * 9999);
    EXPECT_EQ(client->Ask(list + ";*OPC?"), "1");
    const long before = ProcStatusKb(panel.processId(), "VmRSS");

    // About 6000 replies of 80 kB each: half a gigabyte unless stopped.
    client->Send(Repeated("LIST:FREQ?;", scpi::TSession::MaxLine));
    const std::unique_ptr<TClient> other = Connect();
    EXPECT_EQ(other->Ask("*IDN?").rfind("AD9854 panel", 0), 0u); // served while the line runs
    const std::string reply = client->ReadLine(60000);
    EXPECT_GT(reply.size(), scpi::TSession::MaxLineReplies);
    EXPECT_LT(reply.size(), scpi::TSession::MaxLineReplies + 100000);
    EXPECT_EQ(reply.substr(0, 16), "1000000,1000000,");
    EXPECT_EQ(client->Errors(),
              std::vector<std::string>{"-430,\"Query DEADLOCKED;replies of one line over 1048576 "
                                       "bytes; the rest of the line was not run\""});

    // An endless line: read and dropped, never kept.
    std::atomic<bool> stop{false};
    std::atomic<int> full{0};
    EXPECT_EQ(TClient(port).Flood(std::string(1024 * 1024, 'X'), FloodBytes, stop, full), FloodBytes);

    EXPECT_LT(ProcStatusKb(panel.processId(), "VmHWM") - before, MaxGrowthKb);
    EXPECT_EQ(client->Ask("FREQ 1 kHz;FREQ?"), "1000");
    EndPanel(panel);
}
