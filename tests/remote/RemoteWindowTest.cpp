// Remote commands against the real window: each runs the handler of its
// control, the window shows what a client set, and the frames on the wire are
// those of the same clicks by hand.
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QLabel>
#include <QCoreApplication>
#include <QLineEdit>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimer>

#include <chrono>
#include <thread>

#include "RemoteFixture.h"
#include "tests/support/SharedState.h"
#include "platform/MessageLoop.h"
#include "logic/uAD9854.h"
#include "logic/uFnc.h"
#include "logic/uSweep.h"
#include "ui/PresetPanel.h"
#include "ui/RemoteControl.h"
#include "ui/SweepPanel.h"

TEST_F(RemoteTest, ValuesAreStoredShownAndAnsweredInBaseUnits)
{
    Start();
    auto client = Connect();
    EXPECT_EQ(client->Ask("*IDN?").rfind("AD9854 panel,AD9854,0,", 0), 0u);
    EXPECT_EQ(client->Ask("FREQ 1000;FREQ?"), "1000");
    client->Send("FREQ 125 kHz; FREQ:STOP 1.5MHZ; SWE:STEP 2.5 kHz; SWE:DWEL 20 ms; AMPL:I 100; :AMPL:Q 200");
    EXPECT_EQ(client->Ask("FREQ?;FREQ:STAR?;FREQ:STOP?;SWE:STEP?;SWE:DWEL?;AMPL:I?;AMPL:Q?"),
              "125000;125000;1500000;2500;0.02;100;200");
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, 125000);
    EXPECT_EQ(uFnc::GeneratorValues.StepSleep, 20);
    // Shown where the keypad shows them.
    EXPECT_EQ(window->vgFreqStart->GetValue(), 125000);
    EXPECT_EQ(window->vgFreqStop->GetValue(), 1500000);
    EXPECT_EQ(window->vgFreqStep->GetValue(), 2500);
    EXPECT_EQ(window->vgAmplI->GetValue(), 100);
    EXPECT_EQ(window->vgAmplQ->GetValue(), 200);
    EXPECT_EQ(window->edSleep->text(), "20");
    EXPECT_TRUE(client->Errors().empty());
    EXPECT_TRUE(board.ReadAll(100).empty());  // storing a value sends nothing while stopped
}

TEST_F(RemoteTest, OutOfRangeAndMalformedCommandsChangeNothingAndSayWhy)
{
    Start();
    auto client = Connect();
    client->Send("FREQ 1000; AMPL:I 10; SWE:STEP 0");
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"FREQ 100 MHz", "-222,\"Data out of range;FREQ 0 ... 99999999 Hz\""},
        {"FREQ -1", "-222,\"Data out of range;FREQ 0 ... 99999999 Hz\""},
        {"AMPL:I 4096", "-222,\"Data out of range;AMPL:I 0 ... 4095\""},
        {"SWE:STEP 25000001", "-222,\"Data out of range;SWE:STEP 0 ... 25000000 Hz\""},
        {"SWE:DWEL 10.5", "-222,\"Data out of range;SWE:DWEL 0 ... 10 s\""},
        {"FREQ 20 ms", "-131,\"Invalid suffix;20 ms\""},
        {"FREQ 5 FOO", "-131,\"Invalid suffix;5 FOO\""},
        {"FREQ", "-109,\"Missing parameter\""},
        {"FREQ 1,2", "-108,\"Parameter not allowed\""},
        {"FREQ:BOGUS 5", "-113,\"Undefined header;FREQ:BOGUS\""},
        {"OUTP 2", "-224,\"Illegal parameter value;expected ON, OFF, 1 or 0: 2\""},
        {"FR%Q 5", "-102,\"Syntax error;FR%Q\""},
        {"*IDN", "-113,\"Undefined header;*IDN\""},
    };
    for (const auto& c : cases) {
        client->Send(c.line);
        EXPECT_EQ(client->Errors(), std::vector<std::string>{c.error}) << c.line;
    }
    EXPECT_EQ(client->Ask("FREQ?;AMPL:I?;SWE:STEP?"), "1000;10;0");
    EXPECT_EQ(window->vgFreqStart->GetValue(), 1000);
}

TEST_F(RemoteTest, GeneratorTabBoxesFollowTheirCommands)
{
    Start();
    auto client = Connect();
    client->Send("FREQ:MODE SWE; AMPL:STAT ON; QUAD OFF; OUTP:REL:AUTO ON");
    EXPECT_EQ(client->Ask("FREQ:MODE?;AMPL:STAT?;QUAD?;OUTP:REL:AUTO?"), "SWE;1;0;1");
    EXPECT_TRUE(window->chkSweepMode->isChecked());
    EXPECT_TRUE(window->btnStep->isEnabled());  // the box's own handler ran
    EXPECT_TRUE(window->chkAMP->isChecked());
    EXPECT_TRUE(window->btnAmplitudeI->isEnabled());
    EXPECT_TRUE(window->rbOutSimple->isChecked());
    EXPECT_TRUE(window->chb[26]->isChecked());  // simple output powers the Q DAC down
    EXPECT_TRUE(board.ReadAll(100).empty());   // the auto box sends only while RUN is on

    client->Send("OUTP:REL ON");
    EXPECT_EQ(client->Ask("OUTP:REL?"), "1");
    const std::vector<std::string> relay = FrameTexts(board.ReadAvailableFrames(300));
    ASSERT_EQ(relay.size(), 1u);
    EXPECT_EQ(relay[0].substr(0, 5), "0E 01");
}

TEST_F(RemoteTest, ControlRegisterAndDirectWritesGoThroughThePanelsHandlers)
{
    Start();
    auto client = Connect();
    EXPECT_EQ(client->Ask("CONT?"), std::to_string(0x110F0240));  // the boxes' defaults
    client->Send("CONT:REG #H150F0240");
    EXPECT_EQ(client->Ask("CONTrol:REGister?"), std::to_string(0x150F0240));
    EXPECT_TRUE(window->chb[26]->isChecked());
    const std::vector<uAD9854::CommandFrame> control = board.ReadFrames(1);
    ASSERT_EQ(control.size(), 1u);
    EXPECT_EQ(std::vector<int>(control[0].begin(), control[0].begin() + 5), (std::vector<int>{7, 0x15, 0x0F, 0x02, 0x40}));

    client->Send("REG:FREQ1 5; REG:PHAS2 16383; REG:QDAC 4095; REG:IAMP 7; REG:RCL 1048575");
    client->Send("REG:PHAS1 16384");  // above the button's bound: refused, not clamped
    client->Send("REG:QDAC 4096");    // within the button's bound, beyond the register: refused
    client->Send("REG:RCL 1048576");  // the ramp rate clock's 20 bits
    EXPECT_EQ(client->Errors(), (std::vector<std::string>{"-222,\"Data out of range;REG:PHAS1 0 ... 16383\"",
                                                          "-222,\"Data out of range;REG:QDAC 0 ... 4095\"",
                                                          "-222,\"Data out of range;REG:RCL 0 ... 1048575\""}));
    EXPECT_EQ(window->Memo1->toPlainText().toStdString(),
              "\nFreq1 = 5\nPhase2 = 16383\nQDAC = 4095\nAmplitude I = 7\nRampRateClock = 1048575");
    const std::vector<uAD9854::CommandFrame> writes = board.ReadFrames(5);
    ASSERT_EQ(writes.size(), 5u);
    EXPECT_EQ((std::vector<int>{writes[0][0], writes[1][0], writes[2][0], writes[3][0], writes[4][0]}),
              (std::vector<int>{2, 1, 11, 8, 6}));
}

TEST_F(RemoteTest, OutputOnAndOffPutTheFramesOfRunAndStopClickedByHand)
{
    const auto setUp = [] { uFnc::GeneratorValues = {125000, 100, 200, 1000000, 1000, 0}; };
    // By hand: RUN, and STOP clicked while the loop runs (handed in where a
    // click is, at the loop's message processing).
    std::vector<std::string> byHand;
    {
        Start();
        setUp();
        QTimer::singleShot(400, window.get(),
                           [this] { platform::PostAsInput([this] { window->rbStop->setChecked(true); }); });
        window->rbRun->setChecked(true);  // returns when the loop has ended
        byHand = FrameTexts(board.ReadAvailableFrames(300));
        window.reset();
        ResetSharedState();
        RouteComPortTo(kPort, board.DevicePath());
    }
    ASSERT_GE(byHand.size(), 8u);

    Start();
    setUp();
    std::vector<std::string> replies;
    RunClientScript([&] {
        TClient client(port);
        TClient other(port);
        client.Send("OUTP ON");
        // Queries are answered while the loop runs, from this client and others.
        replies.push_back(client.Ask("*OPC?;OUTP?;FREQ?"));
        replies.push_back(other.Ask("FREQ?"));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        client.Send("OUTP OFF");
        replies.push_back(client.Ask("*OPC?;OUTP?"));
        replies.push_back(client.Ask("SYST:ERR?"));
    });
    EXPECT_EQ(replies, (std::vector<std::string>{"1;1;125000", "125000", "1;0", "0,\"No error\""}));
    PumpUntil([] { return false; }, 300);  // the loop ends at its next poll
    EXPECT_EQ(FrameTexts(board.ReadAvailableFrames(300)), byHand);
}

TEST_F(RemoteTest, ValueSentDuringTheLoopIsTakenAtItsNextPassWithTheRelayFirst)
{
    Start();
    uFnc::GeneratorValues = {125000, 100, 200, 0, 0, 0};
    std::vector<std::string> replies;
    std::vector<std::string> frames;
    RunClientScript([&] {
        TClient client(port);
        client.Send("OUTP ON");
        replies.push_back(client.Ask("*OPC?"));
        board.ReadAvailableFrames(300);
        client.Send("FREQ 500 kHz");
        replies.push_back(client.Ask("*OPC?;FREQ?"));
        frames = FrameTexts(board.ReadFrames(3, 2000));
        client.Send("*RST");
        replies.push_back(client.Ask("*OPC?;OUTP?"));
    });
    EXPECT_EQ(replies, (std::vector<std::string>{"1", "1;500000", "1;0"}));
    EXPECT_EQ(window->vgFreqStart->GetValue(), 500000);
    // The box turns the relay off (500 kHz is above the threshold) and the
    // switch sends it again, then FTW1 follows.
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].substr(0, 5), "0E 00");
    EXPECT_EQ(frames[1].substr(0, 5), "0E 00");
    EXPECT_EQ(frames[2].substr(0, 2), "02");
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, 500000);  // *RST leaves the values
}

TEST_F(RemoteTest, RunThatCannotRunStopsAsTheClickDoesAndReportsAConflict)
{
    Start();
    uFnc::GeneratorValues = {0, 0, 0, 0, 0, 0};
    auto client = Connect();
    client->Send("OUTP ON");
    const std::vector<std::string> errors = client->Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("-221,\"Settings conflict;", 0), 0u);
    EXPECT_EQ(client->Ask("OUTP?"), "0");
    EXPECT_FALSE(board.ReadAvailableFrames(300).empty());  // the STOP sequence, as by a click
}

// *SAV and *RCL use the window's memory slots, the same as Ctrl+Shift+n and Ctrl+n.
TEST_F(RemoteTest, SaveAndRecallUseTheWindowsMemorySlots)
{
    Start();
    auto client = Connect();
    client->Send("FREQ 455 kHz; AMPL:I 1000; *SAV 4");
    client->Send("FREQ 10.7 MHz; AMPL:I 2000");
    EXPECT_EQ(client->Ask("*RCL 4;*OPC?;FREQ?;AMPL:I?"), "1;455000;1000");
    EXPECT_EQ(window->vgFreqStart->GetValue(), 455000);
    EXPECT_TRUE(client->Errors().empty());

    client->Send("*RCL 7");
    EXPECT_EQ(client->Errors(), std::vector<std::string>{"-221,\"Settings conflict;slot 7 is empty\""});
    client->Send("*SAV 0");
    EXPECT_EQ(client->Errors(), std::vector<std::string>{"-222,\"Data out of range;*SAV 1 ... 9\""});
    client->Send("*RCL 10");
    EXPECT_EQ(client->Errors(), std::vector<std::string>{"-222,\"Data out of range;*RCL 1 ... 9\""});
    EXPECT_EQ(client->Ask("FREQ?"), "455000");

    // The window's own recall key finds what the client stored.
    client->Send("FREQ 1000");
    EXPECT_EQ(client->Ask("FREQ?"), "1000");
    ASSERT_TRUE(window->Presets->RecallSlot(4));
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, 455000);
}

// The sweep kinds over the remote interface: what the client sets is what the
// Sweep mode panel shows, and a list sweep puts its points on the wire.
TEST_F(RemoteTest, SweepKindsListAndDirectionFollowTheirCommands)
{
    Start();
    uFnc::GeneratorValues = {1000, 0, 0, 100000, 1000, 0};
    auto client = Connect();
    client->Send("SWE:SPAC LOG; SWE:POIN 11; SWE:DIR UPD; FREQ:MODE SWE");
    EXPECT_EQ(client->Ask("FREQ:MODE?;SWE:SPAC?;SWE:POIN?;SWE:DIR?"), "SWE;LOG;11;UPD");
    EXPECT_TRUE(window->chkSweepMode->isChecked());
    EXPECT_EQ(window->SweepPanel->cbSweepKind->currentData().toInt(), uSweep::skLog);
    EXPECT_EQ(window->SweepPanel->edSweepPoints->value(), 11);

    client->Send("LIST:FREQ 1 kHz,2000,3e3; LIST:DWEL 20 ms; FREQ:MODE LIST; SWE:DIR UP");
    EXPECT_EQ(client->Ask("FREQ:MODE?;SWE:SPAC?;LIST:FREQ?;LIST:DWEL?"), "LIST;LOG;1000,2000,3000;0.02,0.02,0.02");
    EXPECT_EQ(window->SweepPanel->cbSweepKind->currentData().toInt(), uSweep::skList);
    EXPECT_NE(window->SweepPanel->edSweepList->toPlainText().toStdString().find("2000"), std::string::npos);
    client->Send("LIST:DWEL 0,0,0");
    EXPECT_TRUE(client->Errors().empty());

    const struct {
        const char* line;
        const char* error;
    } refused[] = {
        {"SWE:POIN 1", "-222,\"Data out of range;SWE:POIN 2 ... 10000\""},
        {"SWE:DIR SIDEWAYS", "-224,"},
        {"LIST:DWEL 1,2", "-221,"},
        {"LIST:FREQ 100 MHz", "-222,\"Data out of range;LIST:FREQ 0 ... 99999999 Hz\""},
    };
    for (const auto& c : refused) {
        client->Send(c.line);
        const std::vector<std::string> errors = client->Errors();
        ASSERT_EQ(errors.size(), 1u) << c.line;
        EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << c.line << ": " << errors[0];
    }
    EXPECT_EQ(client->Ask("LIST:FREQ?;SWE:POIN?"), "1000,2000,3000;11");

    // A list pass on the wire: relay, FTW1 for each point in order.
    board.ReadAvailableFrames(100);
    std::vector<std::string> frames;
    RunClientScript([&] {
        TClient runner(port);
        runner.Send("OUTP ON");
        frames = FrameTexts(board.ReadFrames(12, 3000));
        runner.Send("OUTP OFF");
        runner.Ask("*OPC?");
    });
    PumpUntil([] { return false; }, 300);
    std::vector<std::string> tuningWords;
    for (const std::string& frame : frames)
        if (frame.rfind("02 ", 0) == 0)
            tuningWords.push_back(frame);
    ASSERT_GE(tuningWords.size(), 3u);
    const auto wordOf = [](std::int32_t hz) {
        uAD9854::CommandFrame frame{};
        const std::int64_t word = uAD9854::FrequencyToWord(hz);
        frame[0] = 2;
        for (int i = 0; i < 6; ++i)
            frame[1 + i] = static_cast<std::uint8_t>(word >> (8 * (5 - i)));
        return FrameText(frame).substr(0, 20);
    };
    EXPECT_EQ(tuningWords[0].substr(0, 20), wordOf(1000));
    EXPECT_EQ(tuningWords[1].substr(0, 20), wordOf(2000));
    EXPECT_EQ(tuningWords[2].substr(0, 20), wordOf(3000));

    // A log sweep from 0 Hz cannot start: the client learns why.
    uFnc::GeneratorValues.FreqStart = 0;
    client->Send("FREQ:MODE SWE; FREQ 0; OUTP ON");
    const std::vector<std::string> errors = client->Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("-221,\"Settings conflict;", 0), 0u) << errors[0];
}
