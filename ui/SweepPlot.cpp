/*
 * Draws one pass of the sweep as currently set, frequency against time. Refresh copies the shared
 * settings and generator values into drawn_. Compute turns that copy into samples_ (time and
 * frequency pairs), a step count and the pass time, and paintEvent only scales and draws them.
 * Linear, log and list passes step through a uSweep::TSweepPass and time each step as line frames
 * plus a dwell; the ramp kind takes a triangle from uRamp::PlanRamp. Painting can happen often,
 * but Compute runs only on construction and Refresh.
 */
#include "ui/SweepPlot.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "logic/uRamp.h"

namespace {

// A 9600-baud frame: 8 bytes of 10 bits.
constexpr double FrameSeconds = 8 * 10 / 9600.0;
// Beyond this many steps a linear or log pass is drawn from evenly spread samples.
constexpr std::int64_t MaxSamples = 4000;

// For example, 1500000 gives "1.5 MHz", 2500 gives "2.5 kHz" and 999 gives "999 Hz", each with up
// to 6 significant digits.
QString FrequencyText(double hz)
{
    if (hz >= 1e6)
        return QString::number(hz / 1e6, 'g', 6) + " MHz";
    if (hz >= 1e3)
        return QString::number(hz / 1e3, 'g', 6) + " kHz";
    return QString::number(hz, 'g', 6) + " Hz";
}

// For example, 0.25 gives "250 ms" and 12.34567 gives "12.35 s".
QString SecondsText(double seconds)
{
    if (seconds < 1)
        return QString::number(seconds * 1000, 'f', 0) + " ms";
    return QString::number(seconds, 'g', 4) + " s";
}

} // namespace

TSweepPlot::TSweepPlot(QWidget* parent) : QWidget(parent)
{
    // paintEvent fills its whole rectangle with the base colour itself, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    drawn_ = CurrentInputs();
    Compute();
}

TSweepPlot::TInputs TSweepPlot::CurrentInputs() const
{
    const uSweep::TSweepSettings& settings = uSweep::SweepSettings;
    TInputs inputs;
    inputs.Values = uFnc::GeneratorValues;
    inputs.Kind = settings.Kind;
    inputs.Points = settings.Points;
    inputs.Direction = settings.Direction;
    // The list is copied only for the list kind and the ramp time only for the ramp kind; other
    // kinds keep an empty list and zero.
    if (settings.Kind == uSweep::skList)
        inputs.List = settings.List;
    if (settings.Kind == uSweep::skRamp)
        inputs.RampTimeUs = settings.RampTimeUs;
    inputs.FramesPerStep = framesPerStep_;
    return inputs;
}

void TSweepPlot::SetFramesPerStep(int frames)
{
    // Takes 1 or 2 from the relay check box and recomputes at once, because the pass time depends
    // on it.
    framesPerStep_ = frames;
    Refresh();
}

void TSweepPlot::Refresh()
{
    drawn_ = CurrentInputs();
    Compute();
    update();
}

// When the plan fails, steps and pass time are 0 and samples_ stays empty (Compute cleared it), so
// paintEvent shows the refusal. When it succeeds, the chip runs up and back down in equal time, so
// the pass is twice UpSeconds.
void TSweepPlot::ComputeRamp()
{
    const uFnc::TGeneratorValues& values = drawn_.Values;
    const uRamp::TRampPlan plan =
        uRamp::PlanRamp(values.FreqStart, values.FreqStop, values.FreqStep, drawn_.RampTimeUs);
    refusal_ = plan.Refusal;
    steps_ = plan.Ok() ? plan.Ramp.Steps : 0;
    passSeconds_ = plan.Ok() ? 2 * plan.Ramp.UpSeconds() : 0;
    if (plan.Ok())
        samples_ = {{0, values.FreqStart}, {passSeconds_ / 2, values.FreqStop}, {passSeconds_, values.FreqStart}};
}

void TSweepPlot::Compute()
{
    samples_.clear();
    refusal_.clear();
    if (drawn_.Kind == uSweep::skRamp) {
        ComputeRamp();
        return;
    }
    // A local settings object built from drawn_, so the plan uses the copy rather than the live
    // shared settings.
    uSweep::TSweepSettings settings;
    settings.Kind = drawn_.Kind;
    settings.Points = drawn_.Points;
    settings.Direction = drawn_.Direction;
    settings.List = drawn_.List;
    const uSweep::TSweepPass pass(uSweep::PlanOf(drawn_.Values, settings), drawn_.Direction);
    steps_ = pass.Steps();
    const double lineSeconds = drawn_.FramesPerStep * FrameSeconds;
    // A negative StepSleep counts as 0, and milliseconds become seconds.
    const double sweepDwell = std::max(drawn_.Values.StepSleep, 0) / 1000.0;
    const auto stepSeconds = [&](const uSweep::TSweepPoint& point) {
        // A point's own DwellMs of 0 or more overrides the sweep dwell. For example, 2 frames give
        // 2 × 0.00833 = 16.7 ms on the line, and a 20 ms dwell makes a step last 36.7 ms.
        return lineSeconds + (point.DwellMs >= 0 ? point.DwellMs / 1000.0 : sweepDwell);
    };
    double seconds = 0;
    // A list's points may each hold for their own time: all of them are
    // drawn (at most 19998 steps).
    if (steps_ <= MaxSamples || drawn_.Kind == uSweep::skList) {
        for (std::int64_t step = 0; step < steps_; ++step) {
            const uSweep::TSweepPoint point = pass.StepAt(step);
            samples_.push_back({seconds, point.Frequency});
            seconds += stepSeconds(point);
        }
    } else {
        // Linear and log passes: every step takes as long, so time is even.
        const double perStep = lineSeconds + sweepDwell;
        for (std::int64_t sample = 0; sample < MaxSamples; ++sample) {
            // Spreads the samples evenly from step 0 to step steps_ − 1. With 10000 steps, sample
            // 1 maps to 9999 / 3999 = step 2 (integer division), and sample 3999 maps to step
            // 9999.
            const std::int64_t step = sample * (steps_ - 1) / (MaxSamples - 1);
            samples_.push_back({step * perStep, pass.StepAt(step).Frequency});
        }
        // The pass time still counts every step, not only the sampled ones.
        seconds = steps_ * perStep;
    }
    if (!samples_.empty())
        samples_.push_back({seconds, samples_.back().Frequency});
    passSeconds_ = seconds;
}

void TSweepPlot::paintEvent(QPaintEvent*)
{
    // Counted for Paints(), so a caller can tell whether a repaint happened.
    ++paints_;
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QFontMetrics metrics(font());
    const int line = metrics.height();
    painter.setPen(palette().color(QPalette::Text));

    if (samples_.empty()) {
        // A ramp refusal comes first. Otherwise a linear pass with no samples is reported as
        // endless (step 0), and any other kind as having no points.
        const QString why = !refusal_.empty() ? QString::fromStdString(refusal_)
            : drawn_.Kind == uSweep::skLinear ? QString("endless: the step is 0")
                                              : QString("no points to sweep");
        painter.drawText(rect().adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap, why);
        return;
    }
    const bool ramp = drawn_.Kind == uSweep::skRamp;
    std::int32_t low = samples_.front().Frequency;
    std::int32_t high = low;
    for (const TSample& sample : samples_) {
        low = std::min(low, sample.Frequency);
        high = std::max(high, sample.Frequency);
    }
    // The log axis is used only when every frequency is above 0, since log10 is undefined at 0 and
    // below.
    const bool logAxis = drawn_.Kind == uSweep::skLog && low > 0;
    const auto axisValue = [logAxis](double hz) { return logAxis ? std::log10(hz) : hz; };
    double bottom = axisValue(low);
    double top = axisValue(high);
    // For example, a linear pass that stays at 1000 Hz gets bottom 999 and top 1001, so the line
    // sits in the middle and toPoint never divides by zero.
    if (top <= bottom)  // a flat pass: draw it in the middle
        bottom -= 1, top += 1;

    const int labelWidth = std::max(metrics.horizontalAdvance(FrequencyText(high)),
                                    metrics.horizontalAdvance(FrequencyText(low)));
    // Leaves room for the frequency labels on the left, the caption above and the time labels
    // below.
    const QRectF area(labelWidth + 8, line + 4, width() - labelWidth - 14, height() - 2 * line - 10);
    // A floor of 1e-9 s keeps toPoint from dividing by zero when the pass time is 0.
    const double end = std::max(passSeconds_, 1e-9);
    const auto toPoint = [&](double seconds, std::int32_t hz) {
        return QPointF(area.left() + area.width() * seconds / end,
                       area.bottom() - area.height() * (axisValue(hz) - bottom) / (top - bottom));
    };

    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(area.bottomLeft(), area.bottomRight());
    painter.drawLine(area.bottomLeft(), area.topLeft());
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(QRectF(0, area.top() - line / 2.0, labelWidth + 4, line), Qt::AlignRight | Qt::AlignVCenter,
                     FrequencyText(high));
    painter.drawText(QRectF(0, area.bottom() - line / 2.0, labelWidth + 4, line), Qt::AlignRight | Qt::AlignVCenter,
                     FrequencyText(low));
    painter.drawText(QRectF(area.left(), area.bottom() + 2, area.width(), line), Qt::AlignLeft, "0");
    painter.drawText(QRectF(area.left(), area.bottom() + 2, area.width(), line), Qt::AlignRight,
                     ramp ? QString::fromStdString(uRamp::DurationText(passSeconds_)) : SecondsText(passSeconds_));
    const QString caption = QString::number(steps_) + (steps_ == 1 ? " step" : " steps")
        + (logAxis ? " · log axis" : "") + (ramp ? " up · triangle" : " · one pass");
    painter.drawText(QRectF(area.left(), 1, area.width(), line), Qt::AlignLeft, caption);

    // Each step holds its frequency until the next one; the chip's steps
    // are too fine to see, its ramp is drawn as a line.
    QPainterPath path(toPoint(samples_.front().Seconds, samples_.front().Frequency));
    for (std::size_t i = 1; i < samples_.size(); ++i) {
        // Each step draws a horizontal line at the previous frequency up to the next step's time,
        // then a vertical jump. The ramp skips the horizontal part, so its samples join as
        // straight slopes.
        if (!ramp)
            path.lineTo(toPoint(samples_[i].Seconds, samples_[i - 1].Frequency));
        path.lineTo(toPoint(samples_[i].Seconds, samples_[i].Frequency));
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 90, 180), 1.5));
    painter.drawPath(path);
}
