#include "ui/RampControl.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <charconv>
#include <cmath>

#include "logic/uAD9854.h"
#include "logic/uCfg.h"
#include "logic/uFnc.h"
#include "logic/uSweep.h"
#include "platform/ErrorDisplay.h"
#include "platform/MessageLoop.h"
#include "ui/SweepPanel.h"
#include "ui/SweepPlot.h"
#include "ui/SweepProgressView.h"
#include "ui/WindowParts.h"
#include "ui/fAD9854.h"

namespace {

// While the chip ramps the panel only looks for changes, as often as the
// single tone does.
constexpr int RampPollMs = 100;
// The values behind the reached time have several writers (keypad, wheels,
// remote); a cheap look a few times a second catches them all.
constexpr int WatchMs = 250;

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

std::array<QRadioButton*, 5> ModeRadios(const TfrmAD9854& w)
{
    return {w.rbMOSE0, w.rbMOSE1, w.rbMOSE2, w.rbMOSE3, w.rbMOSE4};
}

} // namespace

TRampControl::TRampControl(TfrmAD9854& window, QWidget* sweepPanel) : QObject(&window), window_(window)
{
    using windowparts::NewLabel;
    lbRampTime = NewLabel(sweepPanel, "lbRampTime", "Ramp up", 404, 158);
    edRampTime = new QDoubleSpinBox(sweepPanel);
    edRampTime->setObjectName("edRampTime");
    edRampTime->setDecimals(3);
    edRampTime->setRange(uRamp::MinTimeUs / 1000.0, uRamp::MaxTimeUs / 1000.0);
    edRampTime->setSuffix(" ms");
    edRampTime->setValue(uSweep::SweepSettings.RampTimeUs / 1000.0);
    edRampTime->setToolTip("Time of one ramp up from the start to the stop frequency, in ms to the µs. "
                           "The chip then ramps down in the same time, up and down until STOP.");
    for (QLineEdit* inner : edRampTime->findChildren<QLineEdit*>())
        inner->setToolTip(edRampTime->toolTip());
    design::Place(edRampTime, 466, 154, 110, 21);
    lbRampReached = new QLabel(sweepPanel);
    lbRampReached->setObjectName("lbRampReached");
    lbRampReached->setWordWrap(true);
    lbRampReached->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    design::Place(lbRampReached, 404, 177, 180, 24);
    connect(edRampTime, &QDoubleSpinBox::valueChanged, this,
            [this] { platform::RunGuarded([this] { edRampTimeChange(); }); });
    auto* watch = new QTimer(this);
    watch->setInterval(WatchMs);
    connect(watch, &QTimer::timeout, this, [this] {
        if (lbRampReached->isVisibleTo(lbRampReached->parentWidget()))
            ShowReached();
    });
    watch->start();
    ShowReached();
    ShowKind(false);
}

void TRampControl::ShowKind(bool ramp)
{
    lbRampTime->setVisible(ramp);
    edRampTime->setVisible(ramp);
    lbRampReached->setVisible(ramp);
    if (ramp)
        ShowReached();
}

void TRampControl::SetTimeUs(std::int64_t timeUs)
{
    edRampTime->setValue(static_cast<double>(timeUs) / 1000.0); // takes it through edRampTimeChange
}

std::int64_t TRampControl::TimeUs() const
{
    return uSweep::SweepSettings.RampTimeUs;
}

uRamp::TRampPlan TRampControl::Plan() const
{
    const uFnc::TGeneratorValues& values = uFnc::GeneratorValues;
    return uRamp::PlanRamp(values.FreqStart, values.FreqStop, values.FreqStep, TimeUs());
}

void TRampControl::edRampTimeChange()
{
    uSweep::SweepSettings.RampTimeUs = std::llround(edRampTime->value() * 1000.0);
    ShowReached();
    window_.SweepPanel->pbSweepPlot->Refresh();
}

void TRampControl::ShowReached()
{
    const uRamp::TRampPlan plan = Plan();
    if (!plan.Ok()) {
        lbRampReached->setText("Cannot ramp: see the tooltip");
        lbRampReached->setToolTip(Text(plan.Refusal));
        return;
    }
    const uRamp::TRamp& ramp = plan.Ramp;
    lbRampReached->setText(QString("%1 × %2 = %3 up")
                               .arg(ramp.Steps)
                               .arg(Text(uRamp::DurationText(ramp.StepSeconds())))
                               .arg(Text(uRamp::DurationText(ramp.UpSeconds()))));
    lbRampReached->setToolTip(QString("%1 steps of %2 Hz, each %3 system clocks (ramp rate clock %4)")
                                  .arg(ramp.Steps)
                                  .arg(ramp.Step)
                                  .arg(ramp.ClocksPerStep())
                                  .arg(ramp.RateClock));
}

void TRampControl::Run()
{
    bool running = false;
    window_.ReportRunState(running);
    const uRamp::TRampPlan plan = Plan();
    if (!running || !plan.Ok())
        return; // RUN checked the plan just before; nothing half-written
    ramping_ = true;
    written_.reset();
    struct TEnd {
        TRampControl& ramp;
        ~TEnd()
        {
            // Also when a frame error ends the ramp: the editor gets its mode back.
            ramp.GiveEditorModeBack();
            ramp.ramping_ = false;
            ramp.written_.reset();
            ramp.ShowRampingProgress(false);
        }
    } end{*this};
    TakeEditorMode();
    WriteRamp(plan.Ramp);
    ShowRampingProgress(true);
    for (;;) {
        platform::Wait(RampPollMs);
        platform::ProcessMessages();
        window_.ReportRunState(running);
        if (!running || !ramping_)
            break;
        const uRamp::TRampPlan now = Plan();
        ShowReached();
        // A ramp the chip cannot run leaves the last one going.
        if (now.Ok() && now.Ramp != *written_) {
            WriteRamp(now.Ramp);
            ShowRampingProgress(true);
        }
    }
    uAD9854::SetFrequency1(0);
}

void TRampControl::Stop()
{
    if (!ramping_ || !editorMode_)
        return;
    GiveEditorModeBack();
    window_.WriteControlRegister();
}

void TRampControl::WriteRamp(const uRamp::TRamp& ramp)
{
    const bool all = !written_;
    // FTW1 goes through the register module like any other, so the relay
    // follows the start frequency.
    if (all || ramp.Start != written_->Start)
        uAD9854::SetFrequency1(ramp.Start);
    if (all || ramp.Stop != written_->Stop)
        uAD9854::SetFrequency2(ramp.Stop);
    if (all || ramp.Step != written_->Step)
        uAD9854::SetDeltaFrequency(ramp.Step);
    if (all || ramp.RateClock != written_->RateClock)
        uAD9854::SetRampRateClock(static_cast<std::uint32_t>(ramp.RateClock));
    written_ = ramp;
    // Clearing the frequency accumulator (CLR ACC1 low-high-low) starts the
    // ramp from FTW1 with the new registers.
    QCheckBox* clearAcc1 = window_.chb[uAD9854::crClearAcc1];
    clearAcc1->setChecked(true);
    window_.WriteControlRegister();
    clearAcc1->setChecked(false);
    window_.WriteControlRegister();
}

void TRampControl::TakeEditorMode()
{
    TfrmAD9854& w = window_;
    TEditorMode mode;
    const auto radios = ModeRadios(w);
    for (std::size_t i = 0; i < radios.size(); ++i)
        mode.Radios[i] = radios[i]->isChecked();
    mode.Mode2 = w.chb[uAD9854::crMode2]->isChecked();
    mode.Mode1 = w.chb[uAD9854::crMode1]->isChecked();
    mode.Mode0 = w.chb[uAD9854::crMode0]->isChecked();
    mode.Triangle = w.chb[uAD9854::crTriangle]->isChecked();
    mode.ClearAcc1 = w.chb[uAD9854::crClearAcc1]->isChecked();
    editorMode_ = mode;
    // The editor shows what the chip does: ramped FSK, up and down.
    w.rbMOSE2->setChecked(true); // its handler sets the mode boxes to 010
    w.chb[uAD9854::crMode2]->setChecked(false);
    w.chb[uAD9854::crMode1]->setChecked(true);
    w.chb[uAD9854::crMode0]->setChecked(false);
    w.chb[uAD9854::crTriangle]->setChecked(true);
}

void TRampControl::GiveEditorModeBack()
{
    if (!editorMode_)
        return;
    TfrmAD9854& w = window_;
    const TEditorMode mode = *editorMode_;
    editorMode_.reset();
    const auto radios = ModeRadios(w);
    for (std::size_t i = 0; i < radios.size(); ++i) {
        // The radios' handlers would set the mode boxes from the radio; the
        // boxes come back as the user left them instead.
        const QSignalBlocker quiet(radios[i]);
        radios[i]->setChecked(mode.Radios[i]);
    }
    w.chb[uAD9854::crMode2]->setChecked(mode.Mode2);
    w.chb[uAD9854::crMode1]->setChecked(mode.Mode1);
    w.chb[uAD9854::crMode0]->setChecked(mode.Mode0);
    w.chb[uAD9854::crTriangle]->setChecked(mode.Triangle);
    w.chb[uAD9854::crClearAcc1]->setChecked(mode.ClearAcc1);
}

void TRampControl::ShowRampingProgress(bool ramping)
{
    TSweepProgressView& view = *window_.SweepPanel->pnSweepProgress;
    view.refresh->stop();
    view.pbSweep->setRange(0, ramping ? 0 : 1); // busy while the chip ramps
    view.pbSweep->setValue(0);
    if (!ramping) {
        view.lbSweepProgress->setText("Ramp in the chip stopped");
        return;
    }
    const uRamp::TRamp& ramp = *written_;
    view.lbSweepProgress->setText(QString("The chip is ramping: %1 up, %2 a pass up and down, no frames")
                                      .arg(Text(uRamp::DurationText(ramp.UpSeconds())))
                                      .arg(Text(uRamp::DurationText(2 * ramp.UpSeconds()))));
}

void TRampControl::LoadSettings()
{
    // A file without the entry gives 1 ms; a value out of the field's range is bounded by it.
    std::string text;
    uCfg::ReadSetting(uCfg::RampTimeEntry, text);
    std::int64_t timeUs = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, timeUs);
    if (error == std::errc() && stop == end && !text.empty())
        SetTimeUs(timeUs);
}

void TRampControl::SaveSettings() const
{
    uCfg::WriteSetting(uCfg::RampTimeEntry, std::to_string(TimeUs()));
}
