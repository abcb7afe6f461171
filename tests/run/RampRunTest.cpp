// The ramp in the chip through the real window and transport: RUN writes the
// ramp's registers once and then leaves the line silent, a change while the
// chip ramps writes only what changed (control register last), STOP gives the
// editor its mode back before the usual STOP; a ramp the counter cannot time
// is refused.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>

#include "RunFixture.h"
#include "logic/uAD9854.h"
#include "logic/uFnc.h"
#include "logic/uRamp.h"
#include "logic/uSweep.h"
#include "tests/support/CapturedErrors.h"
#include "ui/RampControl.h"
#include "ui/SweepPanel.h"
#include "ui/SweepProgressView.h"

namespace {

std::string WordFrame(std::uint8_t command, std::int32_t frequency)
{
    const std::uint64_t word = static_cast<std::uint64_t>(uAD9854::FrequencyToWord(frequency));
    const auto byte = [word](int shift) { return static_cast<std::uint8_t>(word >> shift); };
    return FrameOf(command, {byte(40), byte(32), byte(24), byte(16), byte(8), byte(0)});
}

std::string RateClockFrame(std::uint32_t n)
{
    return FrameOf(
        6, {static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
}

// The default boxes (FSK mode 001) with ramped FSK 010 and the triangle bit in
// their place, the digital section powered up; first with CLR ACC1 set.
Timeline RampStart()
{
    return {FrameOf(7, {0x10, 0x0F, 0xA4, 0x40}), FrameOf(7, {0x10, 0x0F, 0x24, 0x40})};
}

struct EditorView {
    bool rampedFsk, fsk, triangle;
    bool operator==(const EditorView&) const = default;
};

EditorView EditorOf(const TfrmAD9854& w)
{
    return {w.rbMOSE2->isChecked() && w.chb[10]->isChecked() && !w.chb[9]->isChecked() && !w.chb[11]->isChecked(),
            w.rbMOSE1->isChecked() && w.chb[9]->isChecked(), w.chb[13]->isChecked()};
}

} // namespace

class RampRunTest : public RunControlTest {
protected:
    void SetUpRamp(std::int32_t start, std::int32_t stop, std::int32_t step, std::int64_t timeUs)
    {
        window->chkSweepMode->setChecked(true);
        window->SweepPanel->cbSweepKind->setCurrentIndex(window->SweepPanel->cbSweepKind->findData(uSweep::skRamp));
        window->SweepPanel->Ramp()->SetTimeUs(timeUs);
        uFnc::GeneratorValues = {start, 100, 300, stop, step, 0};
    }
};

TEST_F(RampRunTest, RunWritesTheRampOnceAChangeOnlyWhatChangedAndStopEndsTheRampFirst)
{
    SetUpRamp(1000, 1000000, 1000, 1000);
    std::vector<EditorView> editorWhileRamping;
    QString progressWhileRamping;
    At(1, [&] {
        editorWhileRamping.push_back(EditorOf(*window));
        progressWhileRamping = window->SweepPanel->pnSweepProgress->lbSweepProgress->text();
    });
    At(2, [&] { uFnc::GeneratorValues.FreqStop = 2001000; }); // 2001 steps: 150 clocks each
    At(3, [&] { window->SweepPanel->Ramp()->SetTimeUs(4000); }); // 600 clocks each
    At(4, [&] { uFnc::GeneratorValues.FreqStart = 500000; }); // the relay follows: off
    At(5, [&] { ClickStop(); });

    ClickRun();

    const Timeline expected = Cat({
        {ControlFrame(false), RelayFrame(true), RelayFrame(true), Ftw1Frame(1000), WordFrame(3, 1000000),
         WordFrame(4, 1000), RateClockFrame(299)},
        RampStart(),
        {Poll, Poll, WordFrame(3, 2001000), RateClockFrame(149)},
        RampStart(),
        {Poll, RateClockFrame(599)},
        RampStart(),
        // 1502 steps now: 4 ms of 1200000 clocks share out to 799 each.
        {Poll, RelayFrame(false), RelayFrame(false), Ftw1Frame(500000), RateClockFrame(798)},
        RampStart(),
        {Poll, ControlFrame(false)}, // STOP: the editor's own mode, no triangle
        StopSequence(500000, 100, 300),
        {Ftw1Frame(0), ControlFrame(true)},
    });
    EXPECT_EQ(TakeTimeline(), expected);
    EXPECT_EQ(editorWhileRamping, (std::vector<EditorView>{{true, false, true}}));
    EXPECT_EQ(EditorOf(*window), (EditorView{false, true, false}));
    EXPECT_TRUE(progressWhileRamping.contains("ramping")) << progressWhileRamping.toStdString();
    EXPECT_TRUE(progressWhileRamping.contains("1.000 ms up")) << progressWhileRamping.toStdString();
    EXPECT_TRUE(window->rbStop->isChecked());
    EXPECT_TRUE(window->chb[24]->isChecked());
    EXPECT_TRUE(CapturedErrors().empty());
}

TEST_F(RampRunTest, ARampTheCounterCannotTimeIsRefusedAndAChangeToOneKeepsTheLastRamp)
{
    // 602 steps in 1 µs: below one clock a step.
    SetUpRamp(1000, 602000, 1000, 1);
    ClickRun();
    EXPECT_EQ(TakeTimeline(), StopSequence(1000, 100, 300));
    const std::string status = window->lbPortStatus->text().toStdString();
    const std::string refusal = uRamp::PlanRamp(1000, 602000, 1000, 1).Refusal;
    EXPECT_NE(refusal.find("a ramp of 602 steps of 1000 Hz takes from 2.007 µs to"), std::string::npos) << refusal;
    EXPECT_NE(status.find("RUN refused, nothing is output: " + refusal), std::string::npos) << status;

    window->SweepPanel->Ramp()->SetTimeUs(1000);
    At(1, [&] { window->SweepPanel->Ramp()->SetTimeUs(1); });
    At(2, [&] { ClickStop(); });
    ClickRun();
    const Timeline timeline = TakeTimeline();
    // Nothing between the two polls: the chip goes on with the ramp it has.
    const auto firstPoll = std::find(timeline.begin(), timeline.end(), Poll);
    ASSERT_NE(firstPoll, timeline.end());
    EXPECT_EQ(*(firstPoll + 1), Poll);
    EXPECT_EQ(*(firstPoll + 2), ControlFrame(false));
}
