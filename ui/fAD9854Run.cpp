// Run control: RUN and STOP around the output loops, and the amplifier relay.
#include "ui/fAD9854.h"

#include <QCheckBox>
#include <QColor>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalBlocker>

#include "logic/uAD9854.h"
#include "logic/uFnc.h"
#include "logic/uSweep.h"
#include "platform/MessageLoop.h"
#include "ui/PortStatus.h"
#include "ui/RampControl.h"
#include "ui/Shape.h"
#include "ui/SweepPanel.h"
#include "ui/SweepProgressView.h"
#include "ui/WindowParts.h"

namespace {

// The relay serves the low frequencies: on below this start frequency.
constexpr std::int32_t RelayThresholdHz = 300000;

const QColor LampRunning(0, 128, 0);
const QColor LampIdle(255, 0, 0);

// The loops hold the thread between their message steps, so the lamp is
// painted at once instead of waiting for the next paint pass.
void ShowLamp(TShape& lamp, const QColor& colour)
{
    lamp.SetBrushColor(colour);
    lamp.repaint();
}

void SendRelayStateOf(const QCheckBox& box)
{
    uAD9854::RelayState = box.isChecked() ? 1 : 0;
    uAD9854::SetRelay(uAD9854::RelayState);
}

// The digital section is powered up only while a RUN or STOP handler runs.
void WriteDigitalPowerDown(TfrmAD9854& window, bool powerDown)
{
    window.chb[uAD9854::crDigitalPowerDown]->setChecked(powerDown);
    window.WriteControlRegister();
}

bool OnGeneratorPage()
{
    return uFnc::PageMode == uFnc::pmGenerator;
}

} // namespace

void TfrmAD9854::ConnectRunControl()
{
    windowparts::ConnectChecked(rbRun, this, &TfrmAD9854::rbRunClick);
    windowparts::ConnectChecked(rbStop, this, &TfrmAD9854::rbStopClick);
    windowparts::ConnectToggle(chkReleOn, this, &TfrmAD9854::chkReleOnClick);
    windowparts::ConnectToggle(chkReleOn2, this, &TfrmAD9854::chkReleOn2Click);
}

bool TfrmAD9854::CanRun() const
{
    const uFnc::TGeneratorValues& values = uFnc::GeneratorValues;
    const bool sweep = chkSweepMode->isChecked();
    // A list sweep writes its own points: the start and stop frequencies do not apply.
    if (sweep && uSweep::SweepSettings.Kind == uSweep::skList)
        return SweepPanel->SweepRefusal().empty();
    if (values.FreqStart == 0)
        return false;
    if (!sweep)
        return true;
    if (!SweepPanel->SweepRefusal().empty())
        return false;
    return values.FreqStop != 0 && values.FreqStop >= values.FreqStart;
}

void TfrmAD9854::rbRunClick()
{
    if (!CanRun()) {
        windowparts::SetCheckedByCode(rbStop, true, this, &TfrmAD9854::rbStopClick);  // the whole STOP sequence
        const std::string sweepReason = SweepPanel->SweepRefusal();
        ShowRunNote(sweepReason.empty()
                        ? portstatus::RunRefusedText(uFnc::GeneratorValues.FreqStart, chkSweepMode->isChecked(),
                                                     uFnc::GeneratorValues.FreqStop)
                        : "RUN refused, nothing is output: " + sweepReason);
        return;
    }
    std::string note = OutOfRangeNote();
    if (!OnGeneratorPage())
        note += (note.empty() ? "" : " · ") + portstatus::RunArmedText();
    ShowRunNote(note);
    relayKnown_ = false;
    try {
        chb[uAD9854::crKeyingEnable]->setChecked(chkAMP->isChecked());
        WriteDigitalPowerDown(*this, false);
        if (chkAMP->isChecked()) {
            uAD9854::SetAmplitudeI(static_cast<std::uint16_t>(vgAmplI->GetValue()));
            uAD9854::SetAmplitudeQ(static_cast<std::uint16_t>(vgAmplQ->GetValue()));
        }
        if (OnGeneratorPage()) {
            if (chkSweepMode->isChecked())
                RunOutputLoop([this] { SweepPanel->RunSweepShown(); });
            else {
                SweepPanel->pnSweepProgress->ShowSingleTone(true);
                const auto ended = qScopeGuard([this] { SweepPanel->pnSweepProgress->ShowSingleTone(false); });
                RunOutputLoop([this] {
                    RelayAutoSwitch();
                    uFnc::RunSingleTone();
                });
            }
        }
        WriteDigitalPowerDown(*this, true);
    } catch (...) {
        // Nothing is output after an error (the port could not be set up):
        // the selector must not claim RUN, so it goes back to STOP without
        // sending the STOP frames that would fail the same way.
        {
            const QSignalBlocker quiet(rbStop);
            rbStop->setChecked(true);
        }
        chb[uAD9854::crDigitalPowerDown]->setChecked(true);
        ShowLamp(*shSweep, LampIdle);
        ShowRunNote({});
        throw;
    }
    HandOnHeldInputAfterLoops();
}

void TfrmAD9854::rbStopClick()
{
    ShowRunNote({});
    SweepPanel->Ramp()->Stop();
    WriteDigitalPowerDown(*this, false);
    // With RUN off the single tone sends its values once and ends at its
    // first poll with frequency 0.
    if (OnGeneratorPage())
        RunOutputLoop(uFnc::RunSingleTone);
    WriteDigitalPowerDown(*this, true);
    HandOnHeldInputAfterLoops();
}

void TfrmAD9854::HandOnHeldInputAfterLoops()
{
    // Clicks made during the last wait of the outermost loop are handled now,
    // in order and before anything else; inside a loop its own message
    // processing hands them on.
    if (loopDepth_ == 0)
        platform::HandOnHeldInput();
}

void TfrmAD9854::ShowRunNote(std::string note)
{
    runNote_ = std::move(note);
    ShowPortStatus();
}

void TfrmAD9854::RunOutputLoop(const std::function<void()>& loop)
{
    ShowLamp(*shSweep, LampRunning);
    // A close asked for while a loop runs only stored the settings; it is
    // carried out once the outermost loop has returned, also by an error.
    const auto leaveLoop = [this] {
        --loopDepth_;
        if (loopDepth_ == 0 && closePending_) {
            closePending_ = false;
            close();
        }
    };
    ++loopDepth_;
    try {
        loop();
    } catch (...) {
        leaveLoop();
        throw;
    }
    leaveLoop();
    ShowLamp(*shSweep, LampIdle);
}

void TfrmAD9854::RelayAutoSwitch()
{
    if (!rbRun->isChecked())
        return;
    // A change of the box sends the new state through chkReleOnClick first.
    windowparts::SetCheckedByCode(chkReleOn, uFnc::GeneratorValues.FreqStart < RelayThresholdHz, this,
                                  &TfrmAD9854::chkReleOnClick);
    // With the option, a frame that would repeat the relay state the board
    // already has since this RUN is left out.
    const std::uint8_t state = chkReleOn->isChecked() ? 1 : 0;
    if (SweepPanel->chkRelayOnChange->isChecked() && relayKnown_ && uAD9854::RelayState == state)
        return;
    SendRelayStateOf(*chkReleOn);
    relayKnown_ = true;
}

void TfrmAD9854::chkReleOnClick()
{
    if (rbRun->isChecked()) {
        SendRelayStateOf(*chkReleOn);
        relayKnown_ = true;
    }
}

void TfrmAD9854::chkReleOn2Click()
{
    SendRelayStateOf(*chkReleOn2);
}

void TfrmAD9854::ReportRunState(bool& running)
{
    running = rbRun->isChecked();
}

void TfrmAD9854::CheckSweepStart(std::int32_t& value)
{
    // A start above the stop frequency would fail the next RUN: leave sweep mode.
    if (chkSweepMode->isChecked() && uFnc::GeneratorValues.FreqStop < value)
        windowparts::SetCheckedByCode(chkSweepMode, false, this, &TfrmAD9854::chkSweepModeClick);
}
