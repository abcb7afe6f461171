#pragma once
// TRampControl: the ramp in the chip as a sweep kind of the Sweep mode panel.
// It owns the ramp's time field, runs the ramp inside RUN (the registers
// once, then silence on the line while the chip sweeps, and a change written
// as it comes), shows the ramped FSK mode in the control register editor
// while the chip ramps and gives the editor its own mode back at STOP.
#include <QObject>
#include <array>
#include <cstdint>
#include <optional>

#include "logic/uRamp.h"

class QDoubleSpinBox;
class QLabel;
class QWidget;
class TfrmAD9854;

class TRampControl : public QObject {
    Q_OBJECT
public:
    // Builds the time field into the sweep panel.
    TRampControl(TfrmAD9854& window, QWidget* sweepPanel);

    // Shown only for the ramp kind.
    void ShowKind(bool ramp);
    // The time of one ramp up, as the field and the settings hold it.
    void SetTimeUs(std::int64_t timeUs);
    std::int64_t TimeUs() const;
    // The ramp the values and the time give now, or why there is none.
    uRamp::TRampPlan Plan() const;

    // The output loop of the ramp, inside RUN: writes the ramp and keeps the
    // line silent until RUN is left, writing only what changes; ends with
    // FTW1 = 0 like every sweep.
    void Run();
    // First thing of STOP: the editor's own mode and the control register
    // without the triangle, so the chip stops ramping before the usual STOP.
    void Stop();
    bool Ramping() const { return ramping_; }

    void LoadSettings();
    void SaveSettings() const;

    QLabel* lbRampTime = nullptr;
    QDoubleSpinBox* edRampTime = nullptr; // ms with three decimals: µs resolution
    QLabel* lbRampReached = nullptr; // the time the chip actually gets, or why none

private:
    // The editor's boxes that the ramp takes over, as the user left them.
    struct TEditorMode {
        std::array<bool, 5> Radios{}; // rbMOSE0 ... rbMOSE4
        bool Mode2 = false, Mode1 = false, Mode0 = false, Triangle = false, ClearAcc1 = false;
    };

    void edRampTimeChange();
    void ShowReached();
    void ShowRampingProgress(bool ramping);
    // Writes the registers of ramp that differ from written_ (all of them
    // without it), then starts the ramp from FTW1: control register last.
    void WriteRamp(const uRamp::TRamp& ramp);
    void TakeEditorMode();
    void GiveEditorModeBack();

    TfrmAD9854& window_;
    bool ramping_ = false;
    std::optional<uRamp::TRamp> written_; // what the chip holds while ramping
    std::optional<TEditorMode> editorMode_;
};
