// Log and list sweeps and the three directions through the real window and
// transport: every step on the wire is a relay frame then FTW1 then the dwell,
// STOP ends them like the linear sweep; the relay option; refusals; progress.
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QTimer>

#include "RunFixture.h"
#include "logic/uAD9854.h"
#include "logic/uFnc.h"
#include "logic/uSweep.h"
#include "tests/support/CapturedErrors.h"
#include "ui/SweepProgressView.h"
#include "ui/SweepPanel.h"

namespace {

struct Step {
    std::int32_t Frequency;
    int WaitMs;  // 0: no wait follows the write
};

void SelectData(QComboBox* box, int data)
{
    const int index = box->findData(data);
    ASSERT_GE(index, 0);
    box->setCurrentIndex(index);
}

} // namespace

struct KindCase {
    const char* name;
    friend void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }
    uSweep::TSweepKind kind;
    uSweep::TSweepDirection direction;
    std::int32_t start, stop, step, dwell, points;
    const char* list;  // typed into the list editor for a list sweep
    std::vector<Step> steps;  // up to the STOP, which comes at the last step's message pump
};

class SweepKindRunTest : public RunControlTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(SweepKindRunTest, EveryStepIsRelayThenFtw1ThenDwellAndStopEndsItAtOnce)
{
    const KindCase& sweep = GetParam();
    window->chkSweepMode->setChecked(true);
    SelectData(window->SweepPanel->cbSweepKind, sweep.kind);
    SelectData(window->SweepPanel->cbSweepDirection, sweep.direction);
    window->SweepPanel->edSweepPoints->setValue(sweep.points);
    window->SweepPanel->edSweepList->setPlainText(QString::fromUtf8(sweep.list));
    uFnc::GeneratorValues = {sweep.start, 100, 300, sweep.stop, sweep.step, sweep.dwell};
    At(static_cast<int>(sweep.steps.size()), [this] { ClickStop(); });

    ClickRun();

    // The first step switches the relay box on, which sends one relay frame more.
    Timeline expected{ControlFrame(false), RelayFrame(true)};
    for (const Step& step : sweep.steps) {
        expected.push_back(RelayFrame(true));
        expected.push_back(Ftw1Frame(step.Frequency));
        if (step.WaitMs > 0)
            expected.push_back(WaitEntry(step.WaitMs));
    }
    expected = Cat({expected, StopSequence(sweep.start, 100, 300), {Ftw1Frame(0), ControlFrame(true)}});
    EXPECT_EQ(TakeTimeline(), expected);
    EXPECT_TRUE(window->rbStop->isChecked());
    EXPECT_TRUE(window->chb[24]->isChecked());
    EXPECT_TRUE(CapturedErrors().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SweepKindRunTest,
    ::testing::Values(
        KindCase{"LogUp", uSweep::skLog, uSweep::sdUp, 1000, 100000, 0, 2, 5, "",
                 {{1000, 2}, {3162, 2}, {10000, 2}, {31623, 2}, {100000, 2}, {1000, 2}, {3162, 2}}},
        KindCase{"LogDown", uSweep::skLog, uSweep::sdDown, 1000, 100000, 0, 0, 5, "",
                 {{100000, 0}, {31623, 0}, {10000, 0}, {3162, 0}, {1000, 0}, {100000, 0}}},
        // Up and down turns at both ends without writing an end twice in a row,
        // also where one pass meets the next.
        KindCase{"LogUpDown", uSweep::skLog, uSweep::sdUpDown, 1000, 8000, 0, 0, 4, "",
                 {{1000, 0}, {2000, 0}, {4000, 0}, {8000, 0}, {4000, 0}, {2000, 0}, {1000, 0}, {2000, 0}}},
        // A point's own dwell, else the step sleep time; a dwell of 0 waits not at all.
        KindCase{"ListUpWithDwells", uSweep::skList, uSweep::sdUp, 1000, 0, 0, 3, 2,
                 "# bench points\n1 kHz, 5\n2000\n3000, 0 ms\n",
                 {{1000, 5}, {2000, 3}, {3000, 0}, {1000, 5}}},
        KindCase{"ListDown", uSweep::skList, uSweep::sdDown, 1000, 0, 0, 0, 2, "1000\n2000\n3000\n",
                 {{3000, 0}, {2000, 0}, {1000, 0}, {3000, 0}}},
        KindCase{"ListUpDownOfTwo", uSweep::skList, uSweep::sdUpDown, 1000, 0, 0, 0, 2, "1000\n2000\n",
                 {{1000, 0}, {2000, 0}, {1000, 0}, {2000, 0}}},
        // The stop is written with its dwell when a step lands on it or passes it.
        KindCase{"LinearDown", uSweep::skLinear, uSweep::sdDown, 1000, 2000, 300, 1, 2, "",
                 {{2000, 1}, {1900, 1}, {1600, 1}, {1300, 1}, {1000, 1}, {2000, 1}}},
        KindCase{"LinearUpDown", uSweep::skLinear, uSweep::sdUpDown, 1000, 2000, 500, 0, 2, "",
                 {{1000, 0}, {1500, 0}, {2000, 0}, {1500, 0}, {1000, 0}, {1500, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Relay option ----------------------------------------------------------------

struct RelayOptionCase {
    const char* name;
    friend void PrintTo(const RelayOptionCase& c, std::ostream* out) { *out << c.name; }
    bool relayBoxBefore;
    Timeline relayAtStart;  // before the first FTW1
};

class RelayOnChangeTest : public RunControlTest, public ::testing::WithParamInterface<RelayOptionCase> {};

TEST_P(RelayOnChangeTest, OnlyTheFirstRelayFrameOfARunGoesOutWhileTheRelayStays)
{
    window->SweepPanel->chkRelayOnChange->setChecked(true);
    window->chkReleOn->setChecked(GetParam().relayBoxBefore);  // stopped: nothing is sent
    window->chkSweepMode->setChecked(true);
    // The last addition passes the stop, which is then written without a pump.
    uFnc::GeneratorValues = {1000, 100, 300, 1500, 300, 0};
    At(4, [this] { ClickStop(); });

    ClickRun();

    const Timeline expected = Cat({
        {ControlFrame(false)},
        GetParam().relayAtStart,
        {Ftw1Frame(1000), Ftw1Frame(1300), Ftw1Frame(1500), Ftw1Frame(1000), Ftw1Frame(1300)},
        StopSequence(1000, 100, 300),
        {Ftw1Frame(0), ControlFrame(true)},
    });
    EXPECT_EQ(TakeTimeline(), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RelayOnChangeTest,
                         ::testing::Values(RelayOptionCase{"BoxSwitchedByTheFirstStep", false, {RelayFrame(true)}},
                                           RelayOptionCase{"BoxAlreadyOn", true, {RelayFrame(true)}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunControlTest, RelayOptionStillSendsARelayChangeMadeOnTheControlTabDuringTheSweep)
{
    window->SweepPanel->chkRelayOnChange->setChecked(true);
    window->chkSweepMode->setChecked(true);
    window->chkReleOn2->setChecked(true);  // sends the relay on at once
    EXPECT_EQ(TakeTimeline(), Timeline{RelayFrame(true)});
    uFnc::GeneratorValues = {1000, 100, 300, 1500, 300, 0};
    At(1, [this] { window->chkReleOn2->setChecked(false); });  // sends the relay off
    At(3, [this] { ClickStop(); });

    ClickRun();

    // The auto-switch puts the relay back on at the next step.
    const Timeline expected = Cat({
        {ControlFrame(false), RelayFrame(true), Ftw1Frame(1000)},
        {RelayFrame(false), RelayFrame(true), Ftw1Frame(1300), Ftw1Frame(1500)},
        {Ftw1Frame(1000)},
        StopSequence(1000, 100, 300),
        {Ftw1Frame(0), ControlFrame(true)},
    });
    EXPECT_EQ(TakeTimeline(), expected);
}

// ---- Refusals ----------------------------------------------------------------------

struct KindRefusalCase {
    const char* name;
    friend void PrintTo(const KindRefusalCase& c, std::ostream* out) { *out << c.name; }
    uSweep::TSweepKind kind;
    std::int32_t start, stop;
    const char* reason;
};

class SweepKindRefusalTest : public RunControlTest, public ::testing::WithParamInterface<KindRefusalCase> {};

TEST_P(SweepKindRefusalTest, RunIsRefusedWithTheReasonInTheStatusLine)
{
    window->chkSweepMode->setChecked(true);
    SelectData(window->SweepPanel->cbSweepKind, GetParam().kind);
    uFnc::GeneratorValues = {GetParam().start, 100, 300, GetParam().stop, 100, 0};

    ClickRun();

    EXPECT_EQ(TakeTimeline(), StopSequence(GetParam().start, 100, 300));
    EXPECT_TRUE(window->rbStop->isChecked());
    const QString status = window->lbPortStatus->text();
    EXPECT_TRUE(status.startsWith("RUN refused, nothing is output: ")) << status.toStdString();
    EXPECT_TRUE(status.contains(GetParam().reason)) << status.toStdString();

    // A RUN that starts clears the reason.
    SelectData(window->SweepPanel->cbSweepKind, uSweep::skLinear);
    uFnc::GeneratorValues = {1000, 100, 300, 2000, 100, 0};
    At(pumpCalls + 1, [this] { ClickStop(); });
    ClickRun();
    EXPECT_FALSE(window->lbPortStatus->text().contains("RUN refused"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SweepKindRefusalTest,
    ::testing::Values(KindRefusalCase{"LogFromZero", uSweep::skLog, 0, 1000, "above 0 Hz"},
                      KindRefusalCase{"EmptyList", uSweep::skList, 1000, 0, "list is empty"}),
    [](const auto& info) { return std::string(info.param.name); });

// A list writes its own points: neither a start nor a stop frequency of 0 stops it.
TEST_F(RunControlTest, ListSweepNeedsNoStartOrStopFrequency)
{
    window->chkSweepMode->setChecked(true);
    window->SweepPanel->edSweepList->setPlainText("5000\n");
    const struct {
        std::int32_t start, stop;
    } cases[] = {{1000, 0}, {0, 0}, {0, 2000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " ... " << c.stop);
        uFnc::GeneratorValues = {c.start, 100, 300, c.stop, 0, 0};
        SelectData(window->SweepPanel->cbSweepKind, uSweep::skList);
        EXPECT_TRUE(window->CanRun());
        SelectData(window->SweepPanel->cbSweepKind, uSweep::skLog);
        EXPECT_FALSE(window->CanRun());
    }
}

// ---- Progress ------------------------------------------------------------------------

TEST_F(RunControlTest, ProgressShowsStepOfPassFrequencyPassCountAndFollowsOnlyWhileRunning)
{
    window->chkSweepMode->setChecked(true);
    SelectData(window->SweepPanel->cbSweepKind, uSweep::skLog);
    window->SweepPanel->edSweepPoints->setValue(5);
    uFnc::GeneratorValues = {1000, 100, 300, 100000, 0, 0};
    TSweepProgressView& view = *window->SweepPanel->pnSweepProgress;
    QString atStep3;
    QString atStep7;
    bool followed = false;
    At(3, [&] {
        followed = view.refresh->isActive();
        view.ShowProgress();
        atStep3 = view.lbSweepProgress->text();
        EXPECT_EQ(view.pbSweep->maximum(), 5);
        EXPECT_EQ(view.pbSweep->value(), 3);
    });
    At(7, [&] {
        view.ShowProgress();
        atStep7 = view.lbSweepProgress->text();
        ClickStop();
    });

    ClickRun();

    EXPECT_TRUE(followed);
    EXPECT_EQ(atStep3, "Step 3 of 5 · 10 000 Hz · pass 1");
    EXPECT_TRUE(atStep7.startsWith("Step 2 of 5 · 3 162 Hz · pass 2 · ")) << atStep7.toStdString();
    EXPECT_TRUE(atStep7.endsWith(" s per pass")) << atStep7.toStdString();
    EXPECT_FALSE(view.refresh->isActive());
    EXPECT_TRUE(view.lbSweepProgress->text().endsWith("stopped"));
}
