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
#include <cmath>
#include <thread>

#include "RemoteFixture.h"
#include "logic/uAD9854.h"
#include "logic/uFnc.h"
#include "logic/uFrameText.h"
#include "logic/uSweep.h"
#include "platform/MessageLoop.h"
#include "tests/support/SharedState.h"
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

namespace {

// The frequencies of the FTW1 frames among frames, in Hz.
std::vector<long> WrittenFrequencies(const std::vector<uAD9854::CommandFrame>& frames)
{
    std::vector<long> hz;
    for (const uAD9854::CommandFrame& frame : frames) {
        const std::string meaning = uFrameText::FrameMeaning(frame);
        if (meaning.rfind("FTW1", 0) == 0)
            hz.push_back(std::lround(std::stod(meaning.substr(meaning.find("= ") + 2))));
    }
    return hz;
}

} // namespace

// *OPC? answers once the loop has written the change: the board holds the new
// frequency when the reply arrives, every time.
TEST_F(RemoteTest, OpcAnswersOnlyAfterTheLoopHasWrittenTheChange)
{
    Start();
    uFnc::GeneratorValues = {125000, 100, 200, 0, 0, 0};
    std::vector<long> lastWritten;
    RunClientScript([&] {
        TClient client(port);
        client.Send("OUTP ON");
        client.Ask("*OPC?");
        for (int n = 1; n <= 8; ++n) {
            board.ReadAvailableFrames(0);
            const long hz = 600000 + 1000 * n;
            client.Ask("FREQ " + std::to_string(hz) + ";*OPC?");
            const std::vector<long> written = WrittenFrequencies(board.ReadAvailableFrames(0));
            lastWritten.push_back(written.empty() ? -1 : written.back());
        }
        client.Send("OUTP OFF");
        client.Ask("*OPC?");
    });
    EXPECT_EQ(lastWritten, (std::vector<long>{601000, 602000, 603000, 604000, 605000, 606000, 607000, 608000}));
}

// Queries do not wait for a loop's wait: answered during a long dwell, before
// the sweep's next step reaches the board.
TEST_F(RemoteTest, QueriesAreAnsweredDuringALoopsWait)
{
    Start();
    std::string reply;
    std::vector<long> writtenBeforeReply;
    RunClientScript([&] {
        TClient client(port);
        client.Ask("LIST:FREQ 1 kHz, 2 kHz;LIST:DWEL 4;FREQ:MODE LIST;*OPC?");
        board.ReadAvailableFrames(0);
        client.Send("OUTP ON");
        reply = client.Ask("FREQ:MODE?;OUTP?;STAT:OPER:COND?");
        writtenBeforeReply = WrittenFrequencies(board.ReadAvailableFrames(0));
        client.Send("OUTP OFF");
        client.Ask("*OPC?");
    });
    EXPECT_EQ(reply, "LIST;1;264"); // sweeping (bit 3) with the output on (bit 8)
    EXPECT_EQ(writtenBeforeReply, std::vector<long>{1000});
}

// After ';' a header is looked up below the previous command's path, then from
// the root; every node takes the suffix 1; numeric queries take MIN, MAX and
// DEF (the value of a fresh settings file); the words of common generators.
TEST_F(RemoteTest, HeaderPathsSuffixesLimitWordsAndGeneratorWords)
{
    Start();
    auto client = Connect();
    client->Send("FREQ:STAR 1000;STOP 2000;:SOUR1:SWE:DWEL1 0.25;*CLS;STEP 10;:OUTP1:REL ON");
    EXPECT_EQ(client->Ask("FREQ:STAR?;STOP?;:SWE:DWEL?;STEP?;:OUTP:REL?"), "1000;2000;0.25;10;1");
    EXPECT_EQ(client->Ask("FREQ? MAX;FREQ? MIN;FREQ? DEF;AMPL:I? DEF;SWE:DWEL? MAX"), "99999999;0;500000;4095;10");
    client->Send("FREQ:STOP DEF;OUTP2 ON;SOUR2:FREQ 5");
    EXPECT_EQ(client->Errors(),
              (std::vector<std::string>{"-114,\"Header suffix out of range;OUTP2\"",
                                        "-114,\"Header suffix out of range;SOUR2:FREQ\""}));
    EXPECT_EQ(client->Ask("FREQ:STOP?"), "1000000");

    // In a linear sweep the points set the step and report what it gives.
    client->Send("FREQ:STAR 1000;STOP 2000;:SWE:POIN 11");
    EXPECT_EQ(client->Ask("SWE:STEP?;POIN?;:FREQ:CENT?;SPAN?"), "100;11;1500;1000");
    client->Send("SWE:STEP 250");
    EXPECT_EQ(client->Ask("SWE:POIN?"), "5");
    client->Send("FREQ:CENT 10 kHz;SPAN 4 kHz");
    EXPECT_EQ(client->Ask("FREQ:STAR?;STOP?"), "8000;12000");

    client->Send("SWE:GEN STEP;MODE AUTO;CONT:STAT ON;:FUNC SIN");
    EXPECT_EQ(client->Ask("SWE:GEN?;MODE?;CONT?;:FUNC?"), "STEP;AUTO;1;SIN");
    client->Send("SWE:CONT OFF;:FUNC SQU");
    EXPECT_EQ(client->Errors(),
              (std::vector<std::string>{"-221,\"Settings conflict;sweeps always repeat until OUTPut OFF\"",
                                        "-221,\"Settings conflict;the board makes a sine\""}));
}

// *RST: output off, the values of a fresh settings file, single tone, linear
// sweep upwards, no list; the error queue stays.
TEST_F(RemoteTest, ResetGivesTheStateOfAFreshSettingsFile)
{
    Start();
    auto client = Connect();
    client->Send("FREQ 7000;AMPL:I 5;SWE:DWEL 2;LIST:FREQ 1,2,3;FREQ:MODE LIST;SWE:DIR DOWN;BOGUS");
    client->Send("*RST");
    EXPECT_EQ(client->Ask("FREQ?;FREQ:STOP?;SWE:STEP?;SWE:DWEL?;AMPL:I?;FREQ:MODE?;SWE:SPAC?;SWE:DIR?;"
                          "LIST:FREQ:POIN?;OUTP?"),
              "500000;1000000;1000;0;4095;CW;LIN;UP;0;0");
    EXPECT_EQ(client->Errors(), std::vector<std::string>{"-113,\"Undefined header;BOGUS\""});
}

// The 488.2 status byte and event status, and the STATus registers: a sweep
// sets OPERation bits 3 and 8, a lost frame QUEStionable bit 9; *TST? says
// whether the serial device takes a frame.
TEST_F(RemoteTest, StatusRegistersAndSelfTest)
{
    Start();
    std::vector<std::string> replies;
    RunClientScript([&] {
        TClient client(port);
        replies.push_back(client.Ask("*ESR?;*STB?;*TST?")); // *STB? sees the reply before it (MAV)
        client.Send("FREQ 1e12;BOGUS;*ESE 60;*SRE 32"); // -222 execution (bit 4), -113 command (bit 5)
        replies.push_back(client.Ask("*STB?"));
        replies.push_back(client.Ask("*ESR?;*ESR?;*ESE?;*SRE?"));
        client.Send("*CLS;*OPC");
        replies.push_back(client.Ask("*OPC?"));
        replies.push_back(client.Ask("*ESR?"));
        replies.push_back(client.Ask("*STB?"));
        client.Send("STAT:OPER:ENAB 264;*SRE 128;FREQ 1000;FREQ:STOP 2000;SWE:STEP 500;SWE:DWEL 0.05;"
                    "FREQ:MODE SWE;OUTP ON");
        replies.push_back(client.Ask("STAT:OPER:COND?"));
        client.Send("OUTP OFF");
        client.Ask("*OPC?");
        replies.push_back(client.Ask("STAT:OPER:COND?"));
        replies.push_back(client.Ask("*STB?"));
        replies.push_back(client.Ask("STAT:OPER?;STAT:OPER?"));
    });
    EXPECT_EQ(replies,
              (std::vector<std::string>{"0;16;0", "100", "48;0;60;32", "1", "1", "0", "264", "0", "192", "264;0"}));

    auto client = Connect();
    RouteComPortTo(kPort, "/nonexistent/ad9854-board");
    client->Send("REG:PHAS1 5");
    EXPECT_EQ(client->Ask("STAT:QUES:COND?;STAT:QUES?;STAT:QUES?"), "512;512;0");
    EXPECT_EQ(client->Ask("*TST?"), "1");
    // The register write's frame was lost (-241, once for the fault), then the self-test says why.
    const std::vector<std::string> errors = client->Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].rfind("-241,\"Hardware missing;/nonexistent/ad9854-board: ", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1].rfind("-330,\"Self-test failed;/nonexistent/ad9854-board: ", 0), 0u) << errors[1];
    RouteComPortTo(kPort, board.DevicePath());
    EXPECT_EQ(client->Ask("*TST?;STAT:QUES:COND?"), "0;0");
}
