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
        const char* error;
    } cases[] = {
        {"FREQ " + std::string(70000, '1') + "\n", "-223,\"Too much data;line longer than 65536 bytes\""},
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
    client->SendRaw("FREQ 1000" + std::string(65000, ' ') + "\r\n");
    EXPECT_EQ(client->Ask("FREQ?\r"), "1000");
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

TEST_F(RemoteTest, SwitchedOffInTheSettingsNothingListens)
{
    config.WriteSettingsFile("[REMOTE]\nENABLED=0\nPORT=" + std::to_string(port) + "\n");
    Start();
    EXPECT_FALSE(window->RemotePanel->chkRemote->isChecked());
    EXPECT_EQ(window->RemotePanel->lbRemoteState->text().toStdString(), "Remote control is switched off.");
    EXPECT_FALSE(TClient(port).Connected());
}
