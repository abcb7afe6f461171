// Hostile and careless clients: long lines, bytes that are no text, clients
// that leave mid-line or never read, many clients at once, a full error queue,
// and the panel's close.
#include <QCheckBox>
#include <QLabel>
#include <QCoreApplication>
#include <QLineEdit>
#include <QToolButton>

#include <thread>

#include "RemoteFixture.h"
#include "logic/uFnc.h"
#include "logic/uRemoteCfg.h"
#include "ui/RemoteControl.h"
#include "ui/RemotePanel.h"

TEST_F(RemoteTest, LongLinesAndBinaryBytesAreRefusedAndTheConnectionGoesOn)
{
    Start();
    auto client = Connect();
    const struct {
        std::string bytes;
        std::string error;
    } cases[] = {
        // An unknown header is quoted, not echoed whole.
        {std::string(60000, 'X') + "\n", "-113,\"Undefined header;" + std::string(80, 'X') + "...\""},
        {"FREQ " + std::string(1100000, '1') + "\n", "-223,\"Too much data;line longer than 1048576 bytes\""},
        {"FREQ 5\x01\x02\n", "-100,\"Command error;bytes that are no text\""},
        {std::string("FREQ \xff\xfe 5\n"), "-100,\"Command error;bytes that are no text\""},
        {std::string("\0\0\0\n", 4), "-100,\"Command error;bytes that are no text\""},
    };
    for (const auto& c : cases) {
        client->SendRaw(c.bytes);
        EXPECT_EQ(client->Errors(), std::vector<std::string>{c.error});
        EXPECT_EQ(client->Ask("FREQ?"), "500000");  // as the settings file's default left it
    }
    // A line just within the limit is taken; CR LF is accepted.
    client->SendRaw("FREQ 1000" + std::string(1000000, ' ') + "\r\n");
    EXPECT_EQ(client->Ask("FREQ?\r"), "1000");
    EXPECT_EQ(client->Ask("FREQ #H1F;FREQ?"), "31");
    EXPECT_TRUE(client->Errors().empty());
}

TEST_F(RemoteTest, ClientLeavingMidLineChangesNothingAndASilentOneHoldsUpNoOne)
{
    Start();
    {
        TClient leaving(port);
        leaving.SendRaw("FREQ 12345");  // no LF
    }
    TClient silent(port);
    silent.SendRaw("FREQ?;");           // half a line, then nothing more
    TClient deaf(port);
    for (int n = 0; n < 2000; ++n)      // asks and never reads its replies
        deaf.Send("FREQ?;*IDN?;SYST:VERS?");
    auto client = Connect();
    EXPECT_EQ(client->Ask("FREQ?"), "500000");  // as the settings file's default left it
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, 500000);
    EXPECT_EQ(client->Ask("FREQ 42;FREQ?"), "42");
    EXPECT_EQ(client->Ask("SYST:VERS?"), "1999.0");
}

TEST_F(RemoteTest, TenClientsAtOnceEachWithItsOwnOrderAndErrorQueue)
{
    Start();
    constexpr int Clients = 10;
    std::vector<std::string> replies(Clients);
    std::vector<std::vector<std::string>> errors(Clients);
    RunClientScript([&] {
        std::vector<std::unique_ptr<TClient>> clients;
        for (int n = 0; n < Clients; ++n)
            clients.push_back(std::make_unique<TClient>(port));
        for (int n = 0; n < Clients; ++n)
            clients[n]->Send("AMPL:I " + std::to_string(n) + (n % 2 ? ";BAD" : ""));
        // Every client's commands have run before any client sets again: the
        // clients share one amplitude, and another's late set would win.
        for (int n = 0; n < Clients; ++n)
            EXPECT_EQ(clients[n]->Ask("*OPC?"), "1");
        for (int n = 0; n < Clients; ++n) {
            // Each sees its own value: its commands run in its order.
            replies[n] = clients[n]->Ask("AMPL:I " + std::to_string(100 + n) + ";AMPL:I?");
            errors[n] = clients[n]->Errors();
        }
    });
    for (int n = 0; n < Clients; ++n) {
        EXPECT_EQ(replies[n], std::to_string(100 + n));
        EXPECT_EQ(errors[n].size(), n % 2 ? 1u : 0u) << n;
    }
}

TEST_F(RemoteTest, ErrorQueueKeepsSixteenEntriesTheLastSayingItOverflowed)
{
    Start();
    auto client = Connect();
    for (int n = 0; n < 20; ++n)
        client->Send("FREQ " + std::to_string(200000000 + n));
    EXPECT_EQ(client->Ask("SYST:ERR:COUN?"), "16");
    const std::vector<std::string> errors = client->Errors();
    ASSERT_EQ(errors.size(), 16u);
    EXPECT_EQ(errors[14], "-222,\"Data out of range;FREQ 0 ... 99999999 Hz\"");
    EXPECT_EQ(errors[15], "-350,\"Queue overflow\"");
    client->Send("BAD;*CLS");
    EXPECT_EQ(client->Ask("SYST:ERR:NEXT?"), "0,\"No error\"");
}

TEST_F(RemoteTest, ClosingThePanelEndsEveryConnection)
{
    Start();
    std::vector<std::unique_ptr<TClient>> clients;
    for (int n = 0; n < 3; ++n)
        clients.push_back(Connect());
    EXPECT_EQ(clients[0]->Ask("*OPC?"), "1");
    window->close();
    window.reset();
    for (auto& client : clients)
        EXPECT_TRUE(client->WaitUntilClosed());
}

// ---- Config tab ------------------------------------------------------------------------

TEST_F(RemoteTest, ConfigTabShowsTheStateAndSwitchesOffOrMoves)
{
    Start();
    const std::string listening = "Listening on 127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(window->RemotePanel->lbRemoteState->text().toStdString(), listening + ", no client connected.");
    EXPECT_TRUE(window->RemotePanel->chkRemote->isChecked());
    EXPECT_TRUE(window->RemotePanel->lbRemoteWarning->text().isEmpty());
    auto client = Connect();
    EXPECT_EQ(client->Ask("*OPC?"), "1");
    EXPECT_EQ(window->RemotePanel->lbRemoteState->text().toStdString(), listening + ", 1 client connected.");

    window->RemotePanel->chkRemote->click();  // off: the connection ends, the choice is stored
    EXPECT_EQ(window->RemotePanel->lbRemoteState->text().toStdString(), "Remote control is switched off.");
    EXPECT_TRUE(client->WaitUntilClosed());
    EXPECT_FALSE(uRemoteCfg::ReadRemoteSettings().Enabled);
    EXPECT_FALSE(TClient(port).Connected());

    const std::uint16_t moved = FreePort();
    window->RemotePanel->edRemotePort->setText(QString::number(moved));
    window->RemotePanel->chkRemote->click();  // on again, on the new port
    EXPECT_EQ(window->RemotePanel->lbRemoteState->text().toStdString(),
              "Listening on 127.0.0.1:" + std::to_string(moved) + ", no client connected.");
    EXPECT_EQ(uRemoteCfg::ReadRemoteSettings().Port, moved);
    EXPECT_EQ(TClient(moved).Ask("*OPC?"), "1");

    window->RemotePanel->edRemotePort->setText("70000");
    window->RemotePanel->btnRemoteApply->click();
    EXPECT_EQ(window->RemotePanel->lbRemoteState->text().toStdString(), "\"70000\" is no port number (1 to 65535).");
    EXPECT_EQ(uRemoteCfg::ReadRemoteSettings().Port, moved);
}

TEST_F(RemoteTest, PortTakenIsShownAndOtherAddressesWarn)
{
    Start();
    // A second panel with the same settings finds the port taken.
    TfrmAD9854 second;
    second.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(second.RemotePanel->lbRemoteState->text().toStdString().rfind(
                  "Not listening on 127.0.0.1:" + std::to_string(port) + ": ", 0),
              0u)
        << second.RemotePanel->lbRemoteState->text().toStdString();
    window.reset();

    config.WriteSettingsFile("[REMOTE]\nADDRESS=0.0.0.0\nPORT=" + std::to_string(port) + "\n");
    Start();
    EXPECT_EQ(window->RemotePanel->lbRemoteState->text().toStdString(),
              "Listening on 0.0.0.0:" + std::to_string(port) + ", no client connected.");
    EXPECT_TRUE(window->RemotePanel->lbRemoteWarning->text().contains("no login"));
}

// Instruments have no login: an entry that does not say clearly "on" keeps the port closed.
TEST_F(RemoteTest, SwitchedOffOrUnclearInTheSettingsNothingListens)
{
    const std::string portLine = "PORT=" + std::to_string(port) + "\n";
    const struct {
        std::string entries;
        bool listens;
        const char* problem; // in the state text; none: switched off or listening
    } cases[] = {
        {"ENABLED=0\n" + portLine, false, nullptr},
        {"ENABLED=off\n" + portLine, false, nullptr},
        {"ENABLED=No\n" + portLine, false, nullptr},
        {"ENABLED=FALSE\n" + portLine, false, nullptr},
        {"ENABLED=yes\n" + portLine, true, nullptr},
        {"ENABLED=True\n" + portLine, true, nullptr},
        {"ENABLED= ON \n" + portLine, true, nullptr},
        {"ENABLED=maybe\n" + portLine, false, "ENABLED=maybe in "},
        {"ENABLED=\n" + portLine, false, "ENABLED= in "},
        {"ENABLED=2\n" + portLine, false, "ENABLED=2 in "},
        {"PORT=0\n", false, "PORT=0 in "},
        {"PORT=70000\n", false, "PORT=70000 in "},
        {"PORT=-1\n", false, "PORT=-1 in "},
        {"PORT=http\n", false, "PORT=http in "},
        {"PORT=" + std::to_string(port) + "x\n", false, " is no port number (1 to 65535)"},
    };
    for (const auto& c : cases) {
        config.WriteSettingsFile("[REMOTE]\n" + c.entries);
        Start();
        const std::string state = window->RemotePanel->lbRemoteState->text().toStdString();
        EXPECT_EQ(window->RemotePanel->Remote()->Server().IsListening(), c.listens) << c.entries;
        EXPECT_EQ(window->RemotePanel->chkRemote->isChecked(), c.listens) << c.entries;
        EXPECT_EQ(TClient(port).Connected(), c.listens) << c.entries;
        if (c.problem) {
            EXPECT_EQ(state.rfind("Not listening: [REMOTE] ", 0), 0u) << state;
            EXPECT_NE(state.find(c.problem), std::string::npos) << state;
        } else if (!c.listens) {
            EXPECT_EQ(state, "Remote control is switched off.");
        }
        window.reset();
    }
}

// Every frame of these commands is lost; each client that caused a loss learns
// why from its own error queue, once per fault, and a frame that goes through
// ends the fault.
TEST_F(RemoteTest, FramesThatCannotReachTheBoardAreReportedToTheClientThatCausedThem)
{
    const std::string gone = config.Path() + "/gone";
    const std::string plainFile = config.Path() + "/plain";
    config.WriteSettingsFile("[REMOTE]\nPORT=" + std::to_string(port) + "\n"); // creates the folder
    std::FILE* file = std::fopen(plainFile.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    const struct {
        std::string device;
        std::string error; // how the reply begins
    } cases[] = {
        {gone, "-241,\"Hardware missing;" + gone + ": "},
        {plainFile, "-240,\"Hardware error;" + plainFile + ": "},
    };
    for (const auto& c : cases) {
        RouteComPortTo(kPort, c.device);
        Start();
        auto first = Connect();
        auto second = Connect();
        EXPECT_EQ(first->Ask("REG:PHAS1 5;REG:PHAS1 6;CONT 0;*OPC?"), "1");
        EXPECT_EQ(second->Ask("REG:PHAS1 7;*OPC?"), "1");
        for (TClient* client : {first.get(), second.get()}) {
            const std::vector<std::string> errors = client->Errors();
            ASSERT_EQ(errors.size(), 1u) << c.device;
            EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
        }
        RouteComPortTo(kPort, board.DevicePath());
        EXPECT_EQ(first->Ask("REG:PHAS1 8;*OPC?"), "1");
        EXPECT_EQ(board.ReadFrames(1, 5000).size(), 1u);
        EXPECT_TRUE(first->Errors().empty());
        window.reset();
    }
}
