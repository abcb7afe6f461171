#pragma once
// TSweepPlot: one pass of the sweep as set now, frequency against time (a log
// axis for log sweeps, a triangle for the ramp in the chip), so the user sees
// the sweep before RUN.
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "logic/uFnc.h"
#include "logic/uSweep.h"

class TSweepPlot : public QWidget {
    Q_OBJECT
public:
    explicit TSweepPlot(QWidget* parent = nullptr);

    // Frames on the line per step: 2 (relay and FTW1) or 1 when the relay
    // frame goes out only on a change.
    void SetFramesPerStep(int frames);
    // Draws the sweep values and settings as they are now; called by every
    // place that changes them.
    void Refresh();

    // What the last paint showed, for tests and the caption.
    std::int64_t StepsShown() const { return steps_; }
    double PassSeconds() const { return passSeconds_; }
    std::uint64_t Paints() const { return paints_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct TInputs {
        uFnc::TGeneratorValues Values;
        uSweep::TSweepKind Kind = uSweep::skLinear;
        std::int32_t Points = 0;
        uSweep::TSweepDirection Direction = uSweep::sdUp;
        std::vector<uSweep::TSweepPoint> List;
        std::int64_t RampTimeUs = 0;
        int FramesPerStep = 2;
    };
    struct TSample {
        double Seconds;
        std::int32_t Frequency;
    };

    TInputs CurrentInputs() const;
    void Compute();
    // The ramp in the chip: a triangle, up and down in the time reached.
    void ComputeRamp();

    TInputs drawn_;
    int framesPerStep_ = 2;
    std::vector<TSample> samples_;  // step starts, with one closing sample at the pass end
    std::int64_t steps_ = 0;
    double passSeconds_ = 0;
    std::string refusal_; // why the ramp in the chip cannot run these values
    std::uint64_t paints_ = 0;
};
