// RUN and STOP around the output loops: the whole frame sequences on the wire.
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

#include "RunFixture.h"
#include "logic/uAD9854.h"
#include "logic/uFnc.h"
#include "platform/ErrorDisplay.h"
#include "tests/support/CapturedErrors.h"

namespace {

const QColor Green(0, 128, 0);
const QColor Red(255, 0, 0);

void SetValues(std::int32_t freqStart, std::int32_t amplI, std::int32_t amplQ, std::int32_t freqStop = 0,
               std::int32_t freqStep = 0, std::int32_t stepSleep = 0)
{
    uFnc::GeneratorValues = {freqStart, amplI, amplQ, freqStop, freqStep, stepSleep};
}

} // namespace

// ---- Single tone ----------------------------------------------------------------

struct SingleToneCase {
    const char* name;
    friend void PrintTo(const SingleToneCase& c, std::ostream* out) { *out << c.name; }
    bool amplitudeControl;  // chkAMP: the frames' amplitudes go out first
    bool relayBoxBefore;    // chkReleOn before RUN; the auto-switch checks it
};

class SingleToneRunTest : public RunControlTest, public ::testing::WithParamInterface<SingleToneCase> {};

TEST_P(SingleToneRunTest, SendsStartValuesThenOnlyChangesPerPollAndStopsWithSixFrames)
{
    const bool amp = GetParam().amplitudeControl;
    window->chkAMP->setChecked(amp);
    window->chkReleOn->setChecked(GetParam().relayBoxBefore);  // stopped: nothing is sent
    window->vgAmplI->SetValue(1234);
    window->vgAmplQ->SetValue(567);
    SetValues(125000, 100, 300);
    At(1, [] {
        uFnc::GeneratorValues.FreqStart = 1000000;
        uFnc::GeneratorValues.AmplI = 200;
    });
    At(3, [this] { ClickStop(); });

    ClickRun();

    // When the auto-switch changes the box, the box's own handler sends first.
    const Timeline relayAtStart = GetParam().relayBoxBefore ? Timeline{RelayFrame(true)}
                                                            : Timeline{RelayFrame(true), RelayFrame(true)};
    const Timeline expected = Cat({
        {ControlFrame(false, amp)},
        amp ? AmplitudeFrames(1234, 567) : Timeline{},
        relayAtStart,
        AmplitudeFrames(100, 300),
        {RelayFrame(true), Ftw1Frame(125000), Poll},
        // pump 1 changed the frequency (above the relay threshold) and amplitude I
        {Poll, RelayFrame(false), RelayFrame(false), Ftw1Frame(1000000), AmplitudeFrame(8, 200)},
        {Poll},
        // pump 3: STOP runs nested, then the interrupted tone ends at its next poll
        StopSequence(1000000, 200, 300, amp),
        {Poll, Ftw1Frame(0), ControlFrame(true, amp)},
    });
    EXPECT_EQ(TakeTimeline(), expected);
    EXPECT_TRUE(window->rbStop->isChecked());
    EXPECT_FALSE(window->rbRun->isChecked());
    EXPECT_EQ(Lamp(), Red);
    // The nested STOP turns the lamp red before the interrupted tone's last poll.
    EXPECT_EQ(lampAtWaits, (std::vector<QColor>{Green, Green, Green, Green, Red}));
    EXPECT_TRUE(window->chb[24]->isChecked());
    EXPECT_EQ(window->chb[5]->isChecked(), amp);
    EXPECT_FALSE(window->chkReleOn->isChecked());
    EXPECT_EQ(uAD9854::RelayState, 0);
    EXPECT_TRUE(CapturedErrors().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SingleToneRunTest,
                         ::testing::Values(SingleToneCase{"PlainRelayBoxOff", false, false},
                                           SingleToneCase{"AmplitudeControlRelayBoxOn", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunControlTest, RunAndStopAtOneMegahertzPutTheseBytesOnTheWire)
{
    // Amplitudes of 4096 (the settings defaults) are above the limit: no 8, no 9.
    SetValues(1000000, 4096, 4096);
    At(1, [this] { ClickStop(); });

    ClickRun();

    const Timeline expected{
        "07 10 0F 02 40 00 00 B1", "0E 00 00 00 00 00 00 7F", "0E 00 00 00 00 00 00 7F",
        "02 00 DA 74 0D A7 41 B7", "wait 100",
        "07 10 0F 02 40 00 00 B1", "02 00 DA 74 0D A7 41 B7", "wait 100",
        "02 00 00 00 00 00 00 7A", "07 11 0F 02 40 00 00 86", "wait 100",
        "02 00 00 00 00 00 00 7A", "07 11 0F 02 40 00 00 86",
    };
    EXPECT_EQ(TakeTimeline(), expected);
}

// ---- Sweep ------------------------------------------------------------------------

struct SweepCase {
    const char* name;
    friend void PrintTo(const SweepCase& c, std::ostream* out) { *out << c.name; }
    std::int32_t start, stop, step, dwell;
    std::vector<std::int32_t> writes;  // FTW1 frequencies up to the STOP
    int stopAtPump;
};

class SweepRunTest : public RunControlTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(SweepRunTest, RelayFramePrecedesEveryStepAndStopEndsTheSweepAtOnce)
{
    const SweepCase& sweep = GetParam();
    window->chkSweepMode->setChecked(true);
    SetValues(sweep.start, 100, 300, sweep.stop, sweep.step, sweep.dwell);
    At(sweep.stopAtPump, [this] { ClickStop(); });

    ClickRun();

    // The first step switches the box on, which sends one relay frame more.
    Timeline expected{ControlFrame(false), RelayFrame(true)};
    for (std::int32_t frequency : sweep.writes) {
        expected.push_back(RelayFrame(true));
        expected.push_back(Ftw1Frame(frequency));
        if (sweep.dwell > 0)
            expected.push_back(WaitEntry(sweep.dwell));
    }
    expected = Cat({expected, StopSequence(sweep.start, 100, 300), {Ftw1Frame(0), ControlFrame(true)}});
    EXPECT_EQ(TakeTimeline(), expected);
    EXPECT_EQ(lampAtWaits, std::vector<QColor>(lampAtWaits.size(), Green));
    EXPECT_EQ(Lamp(), Red);
    EXPECT_TRUE(window->chb[24]->isChecked());
    EXPECT_TRUE(window->chkReleOn->isChecked());
    EXPECT_EQ(uAD9854::RelayState, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SweepRunTest,
    ::testing::Values(
        // The last addition passes the stop: the pass ends on 2000 itself, without a pump.
        SweepCase{"PassEndsOnTheStopFrequency", 1000, 2000, 300, 0, {1000, 1300, 1600, 1900, 2000, 1000, 1300}, 6},
        // Decided by the start frequency: the relay stays on above 300000 Hz. The
        // step that lands on the stop frequency writes it, with its dwell.
        SweepCase{"StartBelowRelayThresholdKeepsRelayOn", 200000, 500000, 100000, 7,
                  {200000, 300000, 400000, 500000, 200000}, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- RUN refused ------------------------------------------------------------------

struct RefusedCase {
    const char* name;
    friend void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }
    std::int32_t start, stop;
    bool sweepMode;
    const char* why;  // what the status line says in front
};

std::string StatusLine(const TfrmAD9854& window)
{
    return window.lbPortStatus->text().toStdString();
}

class RefusedRunTest : public RunControlTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedRunTest, RunFallsBackToTheStopSequence)
{
    window->chkSweepMode->setChecked(GetParam().sweepMode);
    SetValues(GetParam().start, 100, 300, GetParam().stop, 100);
    EXPECT_FALSE(window->CanRun());

    ClickRun();

    EXPECT_EQ(TakeTimeline(), StopSequence(GetParam().start, 100, 300));
    EXPECT_TRUE(window->rbStop->isChecked());
    EXPECT_FALSE(window->rbRun->isChecked());
    EXPECT_EQ(lampAtWaits, std::vector<QColor>{Green});
    EXPECT_EQ(Lamp(), Red);
    EXPECT_TRUE(CapturedErrors().empty());
    EXPECT_EQ(StatusLine(*window).rfind(std::string(GetParam().why) + " · COM5 = ", 0), 0u) << StatusLine(*window);

    // A RUN that goes clears it.
    window->chkSweepMode->setChecked(false);
    SetValues(1000, 100, 300);
    At(pumpCalls + 1, [this] { ClickStop(); });
    ClickRun();
    EXPECT_EQ(StatusLine(*window).rfind("COM5 = ", 0), 0u) << StatusLine(*window);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedRunTest,
    ::testing::Values(RefusedCase{"NoStartFrequency", 0, 1000, false,
                                  "RUN refused, nothing is output: the start frequency is 0 Hz; enter a start "
                                  "frequency"},
                      RefusedCase{"SweepWithoutStopFrequency", 1000, 0, true,
                                  "RUN refused, nothing is output: the sweep stop frequency is 0 Hz; enter a stop "
                                  "frequency of at least the start (1000 Hz) or turn Sweep mode off"},
                      RefusedCase{"SweepStopBelowStart", 2000, 1999, true,
                                  "RUN refused, nothing is output: the sweep stop frequency (1999 Hz) is below the "
                                  "start (2000 Hz); raise the stop, lower the start or turn Sweep mode off"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunControlTest, CanRunAcceptsAToneWithoutStopAndASweepEndingWhereItStarts)
{
    const struct { std::int32_t start, stop; bool sweepMode; } accepted[] = {
        {1000, 0, false},
        {-5, 0, false},
        {1000, 1000, true},
        {1000, 2000, true},
    };
    for (const auto& values : accepted) {
        window->chkSweepMode->setChecked(values.sweepMode);
        SetValues(values.start, 0, 0, values.stop);
        EXPECT_TRUE(window->CanRun()) << values.start << " to " << values.stop;
    }
    EXPECT_TRUE(TakeTimeline().empty());
}

// ---- RUN on the DDS Control tab -----------------------------------------------------

TEST_F(RunControlTest, RunOnControlTabArmsTheRelayForFreq1WritesAndStopSendsTwoControlFrames)
{
    window->pgMain->setCurrentWidget(window->tsControl);
    ASSERT_EQ(uFnc::PageMode, uFnc::pmControl);
    window->chkAMP->setChecked(true);
    window->vgAmplI->SetValue(1234);
    window->vgAmplQ->SetValue(567);
    SetValues(500000, 100, 300);

    ClickRun();
    EXPECT_EQ(TakeTimeline(), Cat({{ControlFrame(false, true)}, AmplitudeFrames(1234, 567), {ControlFrame(true, true)}}));
    EXPECT_TRUE(window->rbRun->isChecked());
    EXPECT_EQ(Lamp(), Red);
    EXPECT_EQ(StatusLine(*window).rfind("RUN armed on the DDS Control tab, no output loop runs: choose STOP, then "
                                        "RUN on the Generator tab · ",
                                        0),
              0u)
        << StatusLine(*window);
    EXPECT_TRUE(window->chb[24]->isChecked());

    // Armed: the direct register panel's FTW1 write goes out behind a relay frame.
    window->edIntValue->setText("1000");
    window->btnTFreq1->click();
    EXPECT_EQ(TakeTimeline(), (Timeline{RelayFrame(false), Ftw1Frame(1000)}));

    ClickStop();
    EXPECT_EQ(TakeTimeline(), (Timeline{ControlFrame(false, true), ControlFrame(true, true)}));
    EXPECT_EQ(StatusLine(*window).rfind("COM5 = ", 0), 0u) << StatusLine(*window);
    EXPECT_TRUE(lampAtWaits.empty());
    EXPECT_EQ(Lamp(), Red);
}

// ---- Errors while writing a frame -----------------------------------------------------

const std::string BadComText =
    "COM PORT on the Config tab: 'abc' is not a valid integer value; enter the number of the port, for example 5";

// Nothing is output: the selector goes back to STOP at once, the lamp stays
// red, the digital section stays powered down in the boxes, and the window
// still closes.
TEST_F(RunControlTest, BadComPortTextNamesTheFieldAndLeavesRunUnchecked)
{
    window->edCom->setText("abc");
    SetValues(125000, 100, 300);

    ClickRun();
    EXPECT_EQ(CapturedErrors(), std::vector<std::string>{BadComText});
    EXPECT_FALSE(window->rbRun->isChecked());
    EXPECT_TRUE(window->rbStop->isChecked());
    EXPECT_TRUE(window->chb[24]->isChecked());
    EXPECT_EQ(Lamp(), Red);

    ClickRun();  // the same again, once more one message
    EXPECT_EQ(CapturedErrors().size(), 2u);
    EXPECT_TRUE(window->rbStop->isChecked());

    EXPECT_TRUE(TakeTimeline().empty());
    EXPECT_TRUE(lampAtWaits.empty());
    EXPECT_TRUE(board.ReadAll(50).empty());
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
}

// An error in a handler that a state change by code runs ends the code that
// made the change: one message, not one from the handler and one more from
// the code going on.
TEST_F(RunControlTest, AnErrorInARelayBoxChangedByCodeIsShownOnce)
{
    window->edCom->setText("abc");
    SetValues(125000, 100, 300);
    {
        const QSignalBlocker quiet(window->rbRun);  // RUN as armed, without its handler
        window->rbRun->setChecked(true);
    }

    platform::RunGuarded([this] { window->btnTFreq1Click(); });  // the relay auto-switch turns the box on
    EXPECT_EQ(CapturedErrors(), std::vector<std::string>{BadComText});
    EXPECT_TRUE(window->chkReleOn->isChecked());
    EXPECT_TRUE(board.ReadAll(50).empty());
}
