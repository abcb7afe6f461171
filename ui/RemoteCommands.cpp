#include "ui/RemoteCommands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>
#include <cstdio>
#include <string>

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

// A generator value's query: the stored value.
std::function<void(TCall&)> ValueQuery(std::int32_t kind)
{
    return [kind](TCall& call) {
        call.NoParams();
        call.Reply = Text(uFnc::GeneratorValues[kind]);
    };
}

// A generator value: the keypad's range, refused beyond it; shown in its frame.
TCommand FrequencyValue(const char* pattern, std::int32_t kind)
{
    return {pattern,
            [kind](TCall& call) { uFnc::StoreValue(kind, scpi::FrequencyParam(call.Param(), uFnc::MaxValueOf(kind))); },
            ValueQuery(kind)};
}

TCommand AmplitudeValue(const char* pattern, std::int32_t kind)
{
    return {pattern,
            [kind](TCall& call) {
                uFnc::StoreValue(
                    kind, static_cast<std::int32_t>(scpi::IntegerParam(call.Param(), 0, uFnc::MaxValueOf(kind))));
            },
            ValueQuery(kind)};
}

// A check box set as a click would; its handler runs when the state changes.
TCommand CheckBox(TfrmAD9854& w, const char* pattern, QCheckBox* TfrmAD9854::*box)
{
    return {pattern, [&w, box](TCall& call) { (w.*box)->setChecked(scpi::BooleanParam(call.Param())); },
            [&w, box](TCall& call) {
                call.NoParams();
                call.Reply = OnOff((w.*box)->isChecked());
            }};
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

std::string ListFrequencies()
{
    std::string reply;
    for (const uSweep::TSweepPoint& point : uSweep::SweepSettings.List)
        reply += (reply.empty() ? "" : ",") + Text(point.Frequency);
    return reply;
}

std::string ListDwells()
{
    std::string reply;
    for (const uSweep::TSweepPoint& point : uSweep::SweepSettings.List)
        reply += (reply.empty() ? "" : ",")
            + scpi::SecondsText(point.DwellMs < 0 ? uFnc::GeneratorValues.StepSleep : point.DwellMs);
    return reply;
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
        {"*RST",
         [&w](TCall& call) {
             call.NoParams();
             w.rbStop->setChecked(true);
         },
         {}},
        // The memory slots of Ctrl+Shift+n / Ctrl+n; a failed store of the
        // presets file answers as every failed handler does (-300).
        {"*SAV", [&w](TCall& call) { w.Presets->StoreSlot(static_cast<int>(scpi::IntegerParam(call.Param(), 1, 9))); }, {}},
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
        AmplitudeValue("[SOURce]:AMPLitude:I", uFnc::vkAmplI),
        AmplitudeValue("[SOURce]:AMPLitude:Q", uFnc::vkAmplQ),
        CheckBox(w, "[SOURce]:AMPLitude:STATe", &TfrmAD9854::chkAMP),
        {"[SOURce]:QUADrature:[STATe]",
         [&w](TCall& call) {
             (scpi::BooleanParam(call.Param()) ? w.rbOutQuadreture : w.rbOutSimple)->setChecked(true);
         },
         [&w](TCall& call) {
             call.NoParams();
             call.Reply = OnOff(w.rbOutQuadreture->isChecked());
         }},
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
         [](TCall& call) {
             uFnc::StoreValue(uFnc::vkStepSleep,
                              scpi::MillisecondsParam(call.Param(), uFnc::MaxValueOf(uFnc::vkStepSleep)));
         },
         [](TCall& call) {
             call.NoParams();
             call.Reply = scpi::SecondsText(uFnc::GeneratorValues.StepSleep);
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
         [&w](TCall& call) {
             call.NoParams();
             call.Reply = !w.chkSweepMode->isChecked()          ? "CW"
                 : uSweep::SweepSettings.Kind == uSweep::skList ? "LIST"
                                                                : "SWE";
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
         [&spacing](TCall& call) {
             call.NoParams();
             call.Reply = SweepSpacing(spacing) == uSweep::skLog ? "LOG" : "LIN";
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
             call.Reply = uSweep::SweepSettings.Kind == uSweep::skRamp ? "ANAL" : "STEP";
         }},
        // One ramp up of the ramp in the chip; MINimum and MAXimum are what
        // the counter gives for the steps of start, stop and step now (the
        // time field's bounds while those make no ramp).
        {"[SOURce]:SWEep:TIME",
         [&w](TCall& call) {
             const std::int64_t steps = w.SweepPanel->Ramp()->Plan().Ramp.Steps;
             const std::int64_t min = steps > 0 ? uRamp::MinTimeUsFor(steps) : uRamp::MinTimeUs;
             const std::int64_t max = steps > 0 ? uRamp::MaxTimeUsFor(steps) : uRamp::MaxTimeUs;
             w.SweepPanel->Ramp()->SetTimeUs(scpi::MicrosecondsParam(call.Param(), min, max));
         },
         [&w](TCall& call) {
             call.NoParams();
             const uRamp::TRampPlan plan = w.SweepPanel->Ramp()->Plan();
             call.Reply = SecondsReply(plan.Ok() ? plan.Ramp.UpSeconds()
                                                 : static_cast<double>(w.SweepPanel->Ramp()->TimeUs()) / 1e6);
         }},
        {"[SOURce]:SWEep:POINts",
         [&w](TCall& call) {
             w.SweepPanel->edSweepPoints->setValue(
                 static_cast<int>(scpi::IntegerParam(call.Param(), uSweep::MinLogPoints, uSweep::MaxPoints)));
         },
         [](TCall& call) {
             call.NoParams();
             call.Reply = Text(uSweep::SweepSettings.Points);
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
             call.Reply = Names[uSweep::SweepSettings.Direction];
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
             call.Reply = ListFrequencies();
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
             call.Reply = ListDwells();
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
         [&w](TCall& call) {
             call.NoParams();
             call.Reply = OnOff(w.rbRun->isChecked());
         }},
        CheckBox(w, "OUTPut:RELay:[STATe]", &TfrmAD9854::chkReleOn2),
        CheckBox(w, "OUTPut:RELay:AUTO", &TfrmAD9854::chkReleOn),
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
         [&w](TCall& call) {
             call.NoParams();
             std::uint32_t value = 0;
             for (std::size_t bit = 0; bit < w.chb.size(); ++bit)
                 if (w.chb[bit]->isChecked())
                     value |= 1u << bit;
             call.Reply = Text(value);
         }},
    };
    for (const TRegisterButton& row : RegisterButtons())
        commands.push_back(DirectWrite(w, row));
    return commands;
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
