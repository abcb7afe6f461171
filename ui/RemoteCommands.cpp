#include "ui/RemoteCommands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "logic/uAD9854.h"
#include "logic/uAd9854Df.h"
#include "logic/uFnc.h"
#include "logic/uInstance.h"
#include "logic/uRamp.h"
#include "logic/uSweepList.h"
#include "ui/DirectRegisterRows.h"
#include "ui/PresetPanel.h"
#include "ui/RampControl.h"
#include "ui/SweepPanel.h"
#include "ui/fAD9854.h"

namespace remotecommands {

namespace {

using scpi::EScpiError;
using scpi::TCall;
using scpi::TCommand;

constexpr const char* ScpiVersion = "1999.0";

std::string Text(std::int64_t number)
{
    return std::to_string(number);
}

std::string OnOff(bool on)
{
    return on ? "1" : "0";
}

void SelectSweepKind(TfrmAD9854& w, uSweep::TSweepKind kind)
{
    w.SweepPanel->cbSweepKind->setCurrentIndex(w.SweepPanel->cbSweepKind->findData(kind));
}

bool IsSpacing(uSweep::TSweepKind kind)
{
    return kind == uSweep::skLinear || kind == uSweep::skLog;
}

// Linear or log: the spacing of the stepped sweep, also while LIST or the
// ramp in the chip is chosen.
uSweep::TSweepKind SweepSpacing(uSweep::TSweepKind spacing)
{
    return IsSpacing(uSweep::SweepSettings.Kind) ? uSweep::SweepSettings.Kind : spacing;
}

// The kind FREQuency:MODE SWEep chooses: the current one unless it is the
// list, else the stepped spacing or the ramp as SWEep:GENeration last said.
uSweep::TSweepKind SweptKind(uSweep::TSweepKind spacing, bool analog)
{
    const uSweep::TSweepKind kind = uSweep::SweepSettings.Kind;
    if (kind != uSweep::skList)
        return kind;
    return analog ? uSweep::skRamp : spacing;
}

// A time in seconds as a reply: up to nine figures.
std::string SecondsReply(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", seconds);
    return text;
}

// The time of one ramp up and its bounds: what the counter gives for the
// steps of start, stop and step now (the time field's bounds while those
// make no ramp).
scpi::TRampTimes RampTimes(const TfrmAD9854& w)
{
    const uRamp::TRampPlan plan = w.SweepPanel->Ramp()->Plan();
    const std::int64_t steps = plan.Ramp.Steps;
    scpi::TRampTimes times;
    times.UpSeconds = plan.Ok() ? plan.Ramp.UpSeconds() : static_cast<double>(w.SweepPanel->Ramp()->TimeUs()) / 1e6;
    times.MinUs = steps > 0 ? uRamp::MinTimeUsFor(steps) : uRamp::MinTimeUs;
    times.MaxUs = steps > 0 ? uRamp::MaxTimeUsFor(steps) : uRamp::MaxTimeUs;
    return times;
}

// The points of a list command, frequencies still to be read; -223 beyond
// the list's limit.
std::vector<uSweep::TSweepPoint> ListPoints(const TCall& call)
{
    if (call.Params.empty())
        throw EScpiError(scpi::MissingParameter);
    if (call.Params.size() > static_cast<std::size_t>(uSweep::MaxPoints))
        throw EScpiError(scpi::TooMuchData, "at most " + std::to_string(uSweep::MaxPoints) + " points");
    return std::vector<uSweep::TSweepPoint>(call.Params.size());
}

// A numeric query's parameter: MINimum, MAXimum or DEFault ask for a limit or
// the value of a fresh settings file; without one the query asks for the value.
std::optional<std::int64_t> LimitAsked(const TCall& call, std::int64_t min, std::int64_t max, std::int64_t fresh)
{
    if (call.Params.empty())
        return std::nullopt;
    const std::size_t word = scpi::ChoiceParam(call.Param(), {"MINimum", "MAXimum", "DEFault"});
    return word == 0 ? min : word == 1 ? max : fresh;
}

// A generator value as the query reads it, or the limit asked for.
std::int64_t QueriedValue(const TCall& call, std::int32_t kind)
{
    return LimitAsked(call, 0, uFnc::MaxValueOf(kind), FreshGeneratorValue(kind)).value_or(call.Panel().Values[kind]);
}

// A generator value's query: the stored value.
std::function<void(TCall&)> ValueQuery(std::int32_t kind)
{
    return [kind](TCall& call) { call.Reply = Text(QueriedValue(call, kind)); };
}

// How a value's parameter is read, within 0 ... max.
using TValueReader = std::int64_t (*)(const std::string& text, std::int32_t max);

// Stores a generator value from its parameter; DEFault gives the value of a
// fresh settings file.
std::function<void(TCall&)> ValueSetter(std::int32_t kind, TValueReader read)
{
    return [kind, read](TCall& call) {
        const std::string& text = call.Param();
        uFnc::StoreValue(kind, scpi::ChoiceIs(text, "DEFault")
                                   ? FreshGeneratorValue(kind)
                                   : static_cast<std::int32_t>(read(text, uFnc::MaxValueOf(kind))));
    };
}

std::int64_t ReadFrequency(const std::string& text, std::int32_t max)
{
    return scpi::FrequencyParam(text, max);
}

std::int64_t ReadInteger(const std::string& text, std::int32_t max)
{
    return scpi::IntegerParam(text, 0, max);
}

std::int64_t ReadMilliseconds(const std::string& text, std::int32_t max)
{
    return scpi::MillisecondsParam(text, max);
}

// The start and stop around a centre with a span; -222 where either leaves the range.
void StoreCentreAndSpan(std::int64_t centre, std::int64_t span)
{
    const std::int64_t start = centre - span / 2;
    const std::int64_t stop = start + span;
    if (start < 0 || stop > uFnc::MaxValueOf(uFnc::vkFreqStop))
        throw scpi::OutOfRange("0", std::to_string(uFnc::MaxValueOf(uFnc::vkFreqStop)), "Hz");
    uFnc::StoreValue(uFnc::vkFreqStart, static_cast<std::int32_t>(start));
    uFnc::StoreValue(uFnc::vkFreqStop, static_cast<std::int32_t>(stop));
}

// A choice of one word that the board offers; any other is -221 with the reason.
TCommand OnlyChoice(const char* pattern, const char* word, const char* reply, const char* reason)
{
    return {pattern,
            [word, reason](TCall& call) {
                if (!scpi::ChoiceIs(call.Param(), word))
                    throw EScpiError(scpi::SettingsConflict, reason);
            },
            [reply](TCall& call) {
                call.NoParams();
                call.Reply = reply;
            }};
}

// A query of one of the panel's switches.
std::function<void(TCall&)> SwitchQuery(bool scpi::TPanelState::*field)
{
    return [field](TCall& call) {
        call.NoParams();
        call.Reply = OnOff(call.Panel().*field);
    };
}

// A generator value: the keypad's range, refused beyond it; shown in its frame.
TCommand FrequencyValue(const char* pattern, std::int32_t kind)
{
    return {pattern, ValueSetter(kind, ReadFrequency), ValueQuery(kind)};
}

TCommand AmplitudeValue(const char* pattern, std::int32_t kind)
{
    return {pattern, ValueSetter(kind, ReadInteger), ValueQuery(kind)};
}

// A check box set as a click would; its handler runs when the state changes.
TCommand CheckBox(TfrmAD9854& w, const char* pattern, QCheckBox* TfrmAD9854::*box, bool scpi::TPanelState::*field)
{
    return {pattern, [&w, box](TCall& call) { (w.*box)->setChecked(scpi::BooleanParam(call.Param())); },
            SwitchQuery(field)};
}

// One button of the direct register panel: the number goes into the panel's
// edit and the button's handler logs and writes it.
TCommand DirectWrite(TfrmAD9854& w, const TRegisterButton& row)
{
    // A value the register cannot hold is refused, not clamped.
    const std::int64_t holds = std::min<std::int64_t>(uAd9854Df::DirectBoundOf(row.command),
                                                      uAd9854Df::RegisterMaximum(uAd9854Df::Registers[row.command]));
    return {std::string("REGister:") + row.remoteNode,
            [&w, holds, click = row.handler](TCall& call) {
                w.edIntValue->setText(QString::number(scpi::IntegerParam(call.Param(), 0, holds)));
                (w.*click)();
            },
            {}};
}

std::string ListFrequencies(const scpi::TPanelState& state)
{
    std::string reply;
    for (const uSweep::TSweepPoint& point : *state.List)
        reply += (reply.empty() ? "" : ",") + Text(point.Frequency);
    return reply;
}

std::string ListDwells(const scpi::TPanelState& state)
{
    std::string reply;
    for (const uSweep::TSweepPoint& point : *state.List)
        reply +=
            (reply.empty() ? "" : ",") + scpi::SecondsText(point.DwellMs < 0 ? state.Values.StepSleep : point.DwellMs);
    return reply;
}

std::uint32_t ControlValue(const TfrmAD9854& w)
{
    std::uint32_t value = 0;
    for (std::size_t bit = 0; bit < w.chb.size(); ++bit)
        if (w.chb[bit]->isChecked())
            value |= 1u << bit;
    return value;
}

} // namespace

std::vector<TCommand> CommonCommands(const TContext& context)
{
    TfrmAD9854& w = context.Window;
    return {
        {"*IDN",
         {},
         [](TCall& call) {
             call.NoParams();
             call.Reply = "AD9854 panel,AD9854," + uInstance::SerialField() + "," + AD9854_VERSION;
         }},
        // The reset state: output off (the STOP of a click), the values of a
        // fresh settings file, single tone, linear sweep upwards, no list.
        {"*RST",
         [&w, &spacing = context.Spacing, &analog = context.Analog](TCall& call) {
             call.NoParams();
             w.rbStop->setChecked(true);
             for (const uFnc::TValueKindInfo& info : uFnc::ValueKinds)
                 uFnc::StoreValue(info.Kind, FreshGeneratorValue(info.Kind));
             w.chkSweepMode->setChecked(false);
             spacing = uSweep::skLinear;
             analog = false;
             SelectSweepKind(w, uSweep::skLinear);
             w.SweepPanel->Ramp()->SetTimeUs(uSweep::TSweepSettings{}.RampTimeUs);
             w.SweepPanel->cbSweepDirection->setCurrentIndex(w.SweepPanel->cbSweepDirection->findData(uSweep::sdUp));
             w.SweepPanel->edSweepPoints->setValue(uSweep::TSweepSettings{}.Points);
             w.SweepPanel->edSweepList->setPlainText({});
         },
         {}},
        // The memory slots of Ctrl+Shift+n / Ctrl+n; a failed store of the
        // presets file answers as every failed handler does (-300).
        // The serial device opens and takes a frame: the control register
        // again, as the register image holds it, which changes nothing.
        {"*TST",
         {},
         [](TCall& call) {
             call.NoParams();
             const uFnc::TTransportStatus before = uFnc::TransportStatus;
             std::string reason;
             try {
                 uAD9854::WriteRegister(uAd9854Df::cmdControl);
             } catch (const std::exception& error) {
                 reason = error.what();
             }
             const uFnc::TTransportStatus& after = uFnc::TransportStatus;
             if (reason.empty() && after.FramesSent > before.FramesSent)
                 call.Reply = "0";
             else {
                 call.Reply = "1";
                 if (reason.empty())
                     reason = after.Device + ": "
                         + (after.LastErrno != 0 ? std::strerror(after.LastErrno) : "the frame was not taken");
                 call.Error = EScpiError(scpi::SelfTestFailed, reason);
             }
         },
         true},
        {"*SAV",
         [&w](TCall& call) { w.Presets->StoreSlot(static_cast<int>(scpi::IntegerParam(call.Param(), 1, 9))); },
         {}},
        {"*RCL",
         [&w](TCall& call) {
             const auto slot = static_cast<int>(scpi::IntegerParam(call.Param(), 1, 9));
             if (!w.Presets->RecallSlot(slot))
                 throw EScpiError(scpi::SettingsConflict, "slot " + std::to_string(slot) + " is empty");
         },
         {}},
    };
}

std::vector<TCommand> ValueCommands(const TContext& context)
{
    TfrmAD9854& w = context.Window;
    return {
        FrequencyValue("[SOURce]:FREQuency:[CW|FIXed]", uFnc::vkFreqStart),
        FrequencyValue("[SOURce]:FREQuency:STARt", uFnc::vkFreqStart),
        FrequencyValue("[SOURce]:FREQuency:STOP", uFnc::vkFreqStop),
        {"[SOURce]:FREQuency:CENTer",
         [](TCall& call) {
             const uFnc::TGeneratorValues& values = uFnc::GeneratorValues;
             StoreCentreAndSpan(scpi::FrequencyParam(call.Param(), uFnc::MaxValueOf(uFnc::vkFreqStop)),
                                static_cast<std::int64_t>(values.FreqStop) - values.FreqStart);
         },
         [](TCall& call) {
             call.NoParams();
             const uFnc::TGeneratorValues& values = call.Panel().Values;
             call.Reply = Text((static_cast<std::int64_t>(values.FreqStart) + values.FreqStop) / 2);
         }},
        {"[SOURce]:FREQuency:SPAN",
         [](TCall& call) {
             const uFnc::TGeneratorValues& values = uFnc::GeneratorValues;
             StoreCentreAndSpan((static_cast<std::int64_t>(values.FreqStart) + values.FreqStop) / 2,
                                scpi::FrequencyParam(call.Param(), uFnc::MaxValueOf(uFnc::vkFreqStop)));
         },
         [](TCall& call) {
             call.NoParams();
             const uFnc::TGeneratorValues& values = call.Panel().Values;
             call.Reply = Text(static_cast<std::int64_t>(values.FreqStop) - values.FreqStart);
         }},
        OnlyChoice("[SOURce]:FUNCtion:[SHAPe]", "SINusoid", "SIN", "the board makes a sine"),
        AmplitudeValue("[SOURce]:AMPLitude:I", uFnc::vkAmplI),
        AmplitudeValue("[SOURce]:AMPLitude:Q", uFnc::vkAmplQ),
        CheckBox(w, "[SOURce]:AMPLitude:STATe", &TfrmAD9854::chkAMP, &scpi::TPanelState::AmplitudeOn),
        {"[SOURce]:QUADrature:[STATe]",
         [&w](TCall& call) {
             (scpi::BooleanParam(call.Param()) ? w.rbOutQuadreture : w.rbOutSimple)->setChecked(true);
         },
         SwitchQuery(&scpi::TPanelState::Quadrature)},
    };
}

std::vector<TCommand> SweepCommands(const TContext& context)
{
    TfrmAD9854& w = context.Window;
    uSweep::TSweepKind& spacing = context.Spacing;
    bool& analog = context.Analog;
    return {
        FrequencyValue("[SOURce]:SWEep:STEP", uFnc::vkFreqStep),
        {"[SOURce]:SWEep:DWELl",
         ValueSetter(uFnc::vkStepSleep, ReadMilliseconds),
         [](TCall& call) {
             call.Reply = scpi::SecondsText(static_cast<std::int32_t>(QueriedValue(call, uFnc::vkStepSleep)));
         }},
        // CW is the single tone; SWEep the sweep with its spacing; LIST the
        // sweep over the list.
        {"[SOURce]:FREQuency:MODE",
         [&w, &spacing, &analog](TCall& call) {
             const std::size_t mode = scpi::ChoiceParam(call.Param(), {"CW", "SWEep", "LIST"});
             if (mode == 2 && uSweep::SweepSettings.Kind != uSweep::skList)
                 analog = uSweep::SweepSettings.Kind == uSweep::skRamp;
             if (mode > 0)
                 SelectSweepKind(w, mode == 2 ? uSweep::skList : SweptKind(spacing, analog));
             w.chkSweepMode->setChecked(mode > 0);
         },
         [](TCall& call) {
             call.NoParams();
             const scpi::TPanelState& state = call.Panel();
             call.Reply = !state.SweepMode ? "CW" : state.Kind == uSweep::skList ? "LIST" : "SWE";
         }},
        // The spacing of SWEep mode; while LIST or the ramp in the chip is
        // chosen it is kept for the next stepped SWEep.
        {"[SOURce]:SWEep:SPACing",
         [&w, &spacing](TCall& call) {
             spacing =
                 scpi::ChoiceParam(call.Param(), {"LINear", "LOGarithmic"}) == 1 ? uSweep::skLog : uSweep::skLinear;
             if (IsSpacing(uSweep::SweepSettings.Kind))
                 SelectSweepKind(w, spacing);
         },
         [](TCall& call) {
             call.NoParams();
             call.Reply = call.Panel().Spacing == uSweep::skLog ? "LOG" : "LIN";
         }},
        // STEPped: the panel's sweeps, written step by step; ANALog: the ramp
        // the chip runs by itself.
        {"[SOURce]:SWEep:GENeration",
         [&w, &spacing, &analog](TCall& call) {
             analog = scpi::ChoiceParam(call.Param(), {"STEPped", "ANALog"}) == 1;
             if (analog)
                 SelectSweepKind(w, uSweep::skRamp);
             else if (uSweep::SweepSettings.Kind == uSweep::skRamp)
                 SelectSweepKind(w, spacing);
         },
         [](TCall& call) {
             call.NoParams();
             call.Reply = call.Panel().Kind == uSweep::skRamp ? "ANAL" : "STEP";
         }},
        // One ramp up of the ramp in the chip; MINimum and MAXimum are what
        // the counter gives for the steps of start, stop and step now (the
        // time field's bounds while those make no ramp).
        {"[SOURce]:SWEep:TIME",
         [&w](TCall& call) {
             const scpi::TRampTimes bounds = RampTimes(w);
             w.SweepPanel->Ramp()->SetTimeUs(scpi::MicrosecondsParam(call.Param(), bounds.MinUs, bounds.MaxUs));
         },
         [](TCall& call) {
             const scpi::TRampTimes& ramp = call.Panel().Ramp;
             const std::optional<std::int64_t> us =
                 LimitAsked(call, ramp.MinUs, ramp.MaxUs, uSweep::TSweepSettings{}.RampTimeUs);
             call.Reply = SecondsReply(us ? static_cast<double>(*us) / 1e6 : ramp.UpSeconds);
         }},
        {"[SOURce]:SWEep:POINts",
         // In a linear sweep the points set the step, (stop - start) / (points - 1).
         [&w, &spacing](TCall& call) {
             const auto points =
                 static_cast<int>(scpi::IntegerParam(call.Param(), uSweep::MinLogPoints, uSweep::MaxPoints));
             if (SweepSpacing(spacing) == uSweep::skLog) {
                 w.SweepPanel->edSweepPoints->setValue(points);
                 return;
             }
             const uFnc::TGeneratorValues& values = uFnc::GeneratorValues;
             const double step = (static_cast<double>(values.FreqStop) - values.FreqStart) / (points - 1);
             if (step < 1 || step > uFnc::MaxValueOf(uFnc::vkFreqStep))
                 throw EScpiError(scpi::SettingsConflict, "the points need a stop above the start, 1 Hz apart each");
             uFnc::StoreValue(uFnc::vkFreqStep, static_cast<std::int32_t>(std::lround(step)));
         },
         [](TCall& call) {
             call.NoParams();
             const scpi::TPanelState& state = call.Panel();
             call.Reply = state.Spacing == uSweep::skLog
                 ? Text(state.Points)
                 : Text(uSweep::TSweepPlan::Linear(state.Values.FreqStart, state.Values.FreqStop, state.Values.FreqStep)
                            .Count());
         }},
        // Sweeps here repeat, started by OUTPut ON.
        OnlyChoice("[SOURce]:SWEep:MODE", "AUTO", "AUTO", "the sweep runs by itself"),
        {"[SOURce]:SWEep:CONTinuous:[STATe]",
         [](TCall& call) {
             if (!scpi::BooleanParam(call.Param()))
                 throw EScpiError(scpi::SettingsConflict, "sweeps always repeat until OUTPut OFF");
         },
         [](TCall& call) {
             call.NoParams();
             call.Reply = "1";
         }},
        {"[SOURce]:SWEep:DIRection",
         [&w](TCall& call) {
             const auto direction =
                 static_cast<uSweep::TSweepDirection>(scpi::ChoiceParam(call.Param(), {"UP", "DOWN", "UPDown"}));
             w.SweepPanel->cbSweepDirection->setCurrentIndex(w.SweepPanel->cbSweepDirection->findData(direction));
         },
         [](TCall& call) {
             call.NoParams();
             static constexpr const char* Names[] = {"UP", "DOWN", "UPD"};
             call.Reply = Names[call.Panel().Direction];
         }},
        // The list goes into the list editor as if typed there.
        {"[SOURce]:LIST:FREQuency",
         [&w](TCall& call) {
             std::vector<uSweep::TSweepPoint> points = ListPoints(call);
             const std::vector<uSweep::TSweepPoint>& current = uSweep::SweepSettings.List;
             for (std::size_t i = 0; i < points.size(); ++i) {
                 points[i].Frequency = scpi::FrequencyParam(call.Params[i], uAd9854Df::MaxFrequencyHz);
                 // The dwells a client set stay with their places while the length stays.
                 if (current.size() == points.size())
                     points[i].DwellMs = current[i].DwellMs;
             }
             w.SweepPanel->edSweepList->setPlainText(QString::fromStdString(uSweepList::ListText(points)));
         },
         [](TCall& call) {
             call.NoParams();
             call.Reply = ListFrequencies(call.Panel());
         }},
        {"[SOURce]:LIST:FREQuency:POINts",
         {},
         [](TCall& call) {
             call.NoParams();
             call.Reply = Text(static_cast<std::int64_t>(call.Panel().List->size()));
         }},
        {"[SOURce]:LIST:DWELl:POINts",
         {},
         [](TCall& call) {
             call.NoParams();
             call.Reply = Text(static_cast<std::int64_t>(call.Panel().List->size()));
         }},
        // One dwell for every point, or one per point.
        {"[SOURce]:LIST:DWELl",
         [&w](TCall& call) {
             std::vector<uSweep::TSweepPoint> points = uSweep::SweepSettings.List;
             if (call.Params.size() != 1 && call.Params.size() != points.size())
                 throw EScpiError(scpi::SettingsConflict,
                                  "give one dwell, or one per point of the list (" + std::to_string(points.size())
                                      + ")");
             for (std::size_t i = 0; i < points.size(); ++i)
                 points[i].DwellMs = scpi::MillisecondsParam(call.Params[call.Params.size() == 1 ? 0 : i],
                                                             uFnc::MaxValueOf(uFnc::vkStepSleep));
             w.SweepPanel->edSweepList->setPlainText(QString::fromStdString(uSweepList::ListText(points)));
         },
         [](TCall& call) {
             call.NoParams();
             call.Reply = ListDwells(call.Panel());
         }},
    };
}

std::vector<TCommand> OutputCommands(const TContext& context)
{
    TfrmAD9854& w = context.Window;
    return {
        {"OUTPut:[STATe]",
         [&w](TCall& call) {
             if (!scpi::BooleanParam(call.Param())) {
                 w.rbStop->setChecked(true);
                 return;
             }
             // RUN refuses these values by running STOP; the client learns why.
             const bool canRun = w.CanRun();
             if (canRun)
                 call.Continue(); // the loop runs inside the RUN handler until STOP
             w.rbRun->setChecked(true);
             if (!canRun) {
                 const std::string reason = w.SweepPanel->SweepRefusal();
                 // A ramp the counter cannot time is a value out of range.
                 if (w.chkSweepMode->isChecked() && uSweep::SweepSettings.Kind == uSweep::skRamp &&
                     w.SweepPanel->Ramp()->Plan().TimeOutOfRange)
                     throw EScpiError(scpi::DataOutOfRange, reason);
                 throw EScpiError(scpi::SettingsConflict,
                                  reason.empty() ? "RUN needs a start frequency, and in sweep mode a stop "
                                                   "frequency not below it"
                                                 : reason);
             }
         },
         SwitchQuery(&scpi::TPanelState::Run)},
        CheckBox(w, "OUTPut:RELay:[STATe]", &TfrmAD9854::chkReleOn2, &scpi::TPanelState::Relay),
        CheckBox(w, "OUTPut:RELay:AUTO", &TfrmAD9854::chkReleOn, &scpi::TPanelState::RelayAuto),
    };
}

std::vector<TCommand> StatusCommands(const TContext&)
{
    return {
        {"SYSTem:VERSion",
         {},
         [](TCall& call) {
             call.NoParams();
             call.Reply = ScpiVersion;
         }},
    };
}

std::vector<TCommand> RegisterCommands(const TContext& context)
{
    TfrmAD9854& w = context.Window;
    std::vector<TCommand> commands = {
        {"CONTrol:[REGister]",
         [&w](TCall& call) {
             const auto value = static_cast<std::uint32_t>(scpi::IntegerParam(call.Param(), 0, 0xFFFFFFFFLL));
             for (std::size_t bit = 0; bit < w.chb.size(); ++bit)
                 w.chb[bit]->setChecked(((value >> bit) & 1u) != 0);
             w.vtnControlClick();
         },
         [](TCall& call) {
             call.NoParams();
             call.Reply = Text(call.Panel().Control);
         }},
    };
    for (const TRegisterButton& row : RegisterButtons())
        commands.push_back(DirectWrite(w, row));
    return commands;
}

void UpdateState(const TContext& context, scpi::TPanelState& state)
{
    const TfrmAD9854& w = context.Window;
    const uSweep::TSweepSettings& sweep = uSweep::SweepSettings;
    state.Values = uFnc::GeneratorValues;
    state.Kind = sweep.Kind;
    state.Spacing = SweepSpacing(context.Spacing);
    state.Ramp = RampTimes(w);
    state.Points = sweep.Points;
    state.Direction = sweep.Direction;
    if (!state.List || *state.List != sweep.List)
        state.List = std::make_shared<const std::vector<uSweep::TSweepPoint>>(sweep.List);
    state.SweepMode = w.chkSweepMode->isChecked();
    state.Run = w.rbRun->isChecked();
    state.AmplitudeOn = w.chkAMP->isChecked();
    state.Quadrature = w.rbOutQuadreture->isChecked();
    state.Relay = w.chkReleOn2->isChecked();
    state.RelayAuto = w.chkReleOn->isChecked();
    state.Control = ControlValue(w);
    const bool outputOn = w.LoopRunning() && state.Run;
    state.Operation.Update(static_cast<std::uint16_t>((uSweep::Progress.Running ? scpi::OperationSweeping : 0)
                                                      | (outputOn ? scpi::OperationOutputOn : 0)));
    // Every frame lost is an event, also when the next one goes through again.
    const uFnc::TTransportStatus& transport = uFnc::TransportStatus;
    state.Questionable.Update(transport.LastError != TPortError::None ? scpi::QuestionablePort : 0);
    const auto portBit = static_cast<unsigned>(std::countr_zero(scpi::QuestionablePort));
    state.Questionable.Rises[portBit] =
        std::max(state.Questionable.Rises[portBit], transport.FramesDropped + transport.WriteStalls);
}

std::vector<TCommand> AllCommands(const TContext& context)
{
    std::vector<TCommand> commands;
    for (const auto group :
         {CommonCommands, ValueCommands, SweepCommands, OutputCommands, StatusCommands, RegisterCommands}) {
        std::vector<TCommand> rows = group(context);
        commands.insert(commands.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    }
    return commands;
}

} // namespace remotecommands
