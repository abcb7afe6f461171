#include "ui/RemoteControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QRadioButton>

#include <algorithm>
#include <cstdio>
#include <exception>

#include "logic/uAd9854Df.h"
#include "logic/uFnc.h"
#include "logic/uRamp.h"
#include "logic/uRemoteCfg.h"
#include "logic/uSweepList.h"
#include "platform/MessageLoop.h"
#include "ui/RampControl.h"
#include "ui/fAD9854.h"

using scpi::TCall;
using scpi::EScpiError;

namespace {

constexpr const char* IdentityPrefix = "AD9854 panel,AD9854,0,";
constexpr const char* ScpiVersion = "1999.0";

std::string Text(std::int64_t number)
{
    return std::to_string(number);
}

std::string OnOff(bool on)
{
    return on ? "1" : "0";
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

} // namespace

TRemoteControl::TRemoteControl(TfrmAD9854& window)
    : QObject(&window), window_(window), server_(table_, this)
{
    BuildCommands();
    connect(&server_, &scpi::TServer::StateChanged, this, &TRemoteControl::StateChanged);
}

void TRemoteControl::Start()
{
    const uRemoteCfg::TRemoteSettings settings = uRemoteCfg::ReadRemoteSettings();
    enabled_ = settings.Enabled;
    address_ = QString::fromStdString(settings.Address);
    port_ = settings.Port;
    if (enabled_)
        server_.Listen(address_, port_);
    else
        server_.Close();
    emit StateChanged();
}

void TRemoteControl::Configure(bool enabled, std::uint16_t port)
{
    uRemoteCfg::TRemoteSettings settings = uRemoteCfg::ReadRemoteSettings();
    settings.Enabled = enabled;
    settings.Port = port;
    settingsError_.clear();
    try {
        uRemoteCfg::WriteRemoteSettings(settings);
    } catch (const std::exception& error) {
        settingsError_ = QString::fromStdString(error.what());
    }
    enabled_ = enabled;
    address_ = QString::fromStdString(settings.Address);
    port_ = port;
    if (enabled_)
        server_.Listen(address_, port_);
    else
        server_.Close();
    emit StateChanged();
}

QString TRemoteControl::StateText() const
{
    QString text;
    const QString where = QStringLiteral("%1:%2").arg(address_).arg(port_);
    if (!enabled_) {
        text = QStringLiteral("Remote control is switched off.");
    } else if (server_.IsListening()) {
        const int clients = server_.ClientCount();
        text = QStringLiteral("Listening on %1, %2.")
                   .arg(where, clients == 0   ? QStringLiteral("no client connected")
                               : clients == 1 ? QStringLiteral("1 client connected")
                                              : QStringLiteral("%1 clients connected").arg(clients));
    } else {
        text = QStringLiteral("Not listening on %1: %2.").arg(where, server_.ErrorText());
    }
    if (!settingsError_.isEmpty())
        text += QStringLiteral(" Not stored: %1.").arg(settingsError_);
    return text;
}

QString TRemoteControl::WarningText() const
{
    if (!server_.IsListening() || uRemoteCfg::IsLoopback(address_.toStdString()))
        return {};
    return QStringLiteral("Other machines can reach this panel on %1 port %2. Instruments have no login: "
                          "anyone who reaches the port drives the generator.")
        .arg(address_)
        .arg(port_);
}

void TRemoteControl::SelectSweepKind(uSweep::TSweepKind kind)
{
    window_.cbSweepKind->setCurrentIndex(window_.cbSweepKind->findData(kind));
}

namespace {

bool IsSpacing(uSweep::TSweepKind kind)
{
    return kind == uSweep::skLinear || kind == uSweep::skLog;
}

} // namespace

uSweep::TSweepKind TRemoteControl::SweepSpacing() const
{
    return IsSpacing(uSweep::SweepSettings.Kind) ? uSweep::SweepSettings.Kind : spacing_;
}

uSweep::TSweepKind TRemoteControl::SweptKind() const
{
    const uSweep::TSweepKind kind = uSweep::SweepSettings.Kind;
    if (kind != uSweep::skList)
        return kind;
    return analog_ ? uSweep::skRamp : spacing_;
}

void TRemoteControl::BuildCommands()
{
    if (IsSpacing(uSweep::SweepSettings.Kind))
        spacing_ = uSweep::SweepSettings.Kind;
    analog_ = uSweep::SweepSettings.Kind == uSweep::skRamp;
    TfrmAD9854& w = window_;
    table_.Post = [](std::function<void()> action) { platform::PostAsInput(std::move(action)); };

    // A generator value: the keypad's range, refused beyond it; shown in its frame.
    const auto frequencyValue = [&w](const char* pattern, std::int32_t kind) {
        return scpi::TCommand{
            pattern,
            [&w, kind](TCall& call) {
                w.StoreValue(kind, scpi::FrequencyParam(call.Param(), uFnc::MaxValueOf(kind)));
            },
            [kind](TCall& call) {
                call.NoParams();
                call.Reply = Text(uFnc::GeneratorValues[kind]);
            }};
    };
    const auto amplitudeValue = [&w](const char* pattern, std::int32_t kind) {
        return scpi::TCommand{
            pattern,
            [&w, kind](TCall& call) {
                w.StoreValue(kind, static_cast<std::int32_t>(
                                       scpi::IntegerParam(call.Param(), 0, uFnc::MaxValueOf(kind))));
            },
            [kind](TCall& call) {
                call.NoParams();
                call.Reply = Text(uFnc::GeneratorValues[kind]);
            }};
    };
    // A check box set as a click would; its handler runs when the state changes.
    const auto checkBox = [&w](const char* pattern, QCheckBox* TfrmAD9854::*box) {
        return scpi::TCommand{
            pattern,
            [&w, box](TCall& call) { (w.*box)->setChecked(scpi::BooleanParam(call.Param())); },
            [&w, box](TCall& call) {
                call.NoParams();
                call.Reply = OnOff((w.*box)->isChecked());
            }};
    };
    // One button of the direct register panel: the number goes into the
    // panel's edit and the button's handler logs and writes it.
    // A value the panel would not write (above what the register holds) is refused.
    const auto directWrite = [&w](const char* pattern, std::int32_t bound, uAd9854Df::TCommand command,
                                  void (TfrmAD9854::*click)()) {
        return scpi::TCommand{pattern,
                              [&w, bound, command, click](TCall& call) {
                                  // A value the register cannot hold is refused, not clamped.
                                  const std::int64_t holds = std::min<std::int64_t>(
                                      bound, uAd9854Df::RegisterMaximum(uAd9854Df::Registers[command]));
                                  const QString text = QString::number(scpi::IntegerParam(call.Param(), 0, holds));
                                  w.edIntValue->setText(text);
                                  (w.*click)();
                              },
                              {}};
    };

    table_.Commands = {
        {"*IDN", {},
         [](TCall& call) {
             call.NoParams();
             call.Reply = std::string(IdentityPrefix) + AD9854_VERSION;
         }},
        {"*RST",
         [&w](TCall& call) {
             call.NoParams();
             w.rbStop->setChecked(true);
         },
         {}},
        // The memory slots of Ctrl+Shift+n / Ctrl+n; a failed store of the
        // presets file answers as every failed handler does (-300).
        {"*SAV",
         [&w](TCall& call) { w.StoreSlot(static_cast<int>(scpi::IntegerParam(call.Param(), 1, 9))); },
         {}},
        {"*RCL",
         [&w](TCall& call) {
             const auto slot = static_cast<int>(scpi::IntegerParam(call.Param(), 1, 9));
             if (!w.RecallSlot(slot))
                 throw EScpiError(scpi::SettingsConflict, "slot " + std::to_string(slot) + " is empty");
         },
         {}},
        {"SYSTem:VERSion", {},
         [](TCall& call) {
             call.NoParams();
             call.Reply = ScpiVersion;
         }},
        frequencyValue("[SOURce]:FREQuency:[CW|FIXed]", uFnc::vkFreqStart),
        frequencyValue("[SOURce]:FREQuency:STARt", uFnc::vkFreqStart),
        frequencyValue("[SOURce]:FREQuency:STOP", uFnc::vkFreqStop),
        frequencyValue("[SOURce]:SWEep:STEP", uFnc::vkFreqStep),
        {"[SOURce]:SWEep:DWELl",
         [&w](TCall& call) {
             w.StoreValue(uFnc::vkStepSleep,
                          scpi::MillisecondsParam(call.Param(), uFnc::MaxValueOf(uFnc::vkStepSleep)));
         },
         [](TCall& call) {
             call.NoParams();
             call.Reply = scpi::SecondsText(uFnc::GeneratorValues.StepSleep);
         }},
        // CW is the single tone; SWEep the sweep with its spacing; LIST the
        // sweep over the list.
        {"[SOURce]:FREQuency:MODE",
         [this, &w](TCall& call) {
             const std::size_t mode = scpi::ChoiceParam(call.Param(), {"CW", "SWEep", "LIST"});
             if (mode == 2 && uSweep::SweepSettings.Kind != uSweep::skList)
                 analog_ = uSweep::SweepSettings.Kind == uSweep::skRamp;
             if (mode > 0)
                 SelectSweepKind(mode == 2 ? uSweep::skList : SweptKind());
             w.chkSweepMode->setChecked(mode > 0);
         },
         [&w](TCall& call) {
             call.NoParams();
             call.Reply = !w.chkSweepMode->isChecked()                       ? "CW"
                          : uSweep::SweepSettings.Kind == uSweep::skList ? "LIST"
                                                                         : "SWE";
         }},
        // The spacing of SWEep mode; while LIST is chosen it is kept for the next SWEep.
        {"[SOURce]:SWEep:SPACing",
         [this](TCall& call) {
             spacing_ = scpi::ChoiceParam(call.Param(), {"LINear", "LOGarithmic"}) == 1 ? uSweep::skLog
                                                                                       : uSweep::skLinear;
             if (IsSpacing(uSweep::SweepSettings.Kind))
                 SelectSweepKind(spacing_);
         },
         [this](TCall& call) {
             call.NoParams();
             call.Reply = SweepSpacing() == uSweep::skLog ? "LOG" : "LIN";
         }},
        // STEPped: the panel's sweeps, written step by step; ANALog: the ramp
        // the chip runs by itself.
        {"[SOURce]:SWEep:GENeration",
         [this](TCall& call) {
             analog_ = scpi::ChoiceParam(call.Param(), {"STEPped", "ANALog"}) == 1;
             if (analog_)
                 SelectSweepKind(uSweep::skRamp);
             else if (uSweep::SweepSettings.Kind == uSweep::skRamp)
                 SelectSweepKind(spacing_);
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
             const std::int64_t steps = w.Ramp()->Plan().Ramp.Steps;
             const std::int64_t min = steps > 0 ? uRamp::MinTimeUsFor(steps) : uRamp::MinTimeUs;
             const std::int64_t max = steps > 0 ? uRamp::MaxTimeUsFor(steps) : uRamp::MaxTimeUs;
             w.Ramp()->SetTimeUs(scpi::MicrosecondsParam(call.Param(), min, max));
         },
         [&w](TCall& call) {
             call.NoParams();
             const uRamp::TRampPlan plan = w.Ramp()->Plan();
             const double seconds =
                 plan.Ok() ? plan.Ramp.UpSeconds() : static_cast<double>(w.Ramp()->TimeUs()) / 1e6;
             char text[32];
             std::snprintf(text, sizeof text, "%.9g", seconds);
             call.Reply = text;
         }},
        {"[SOURce]:SWEep:POINts",
         [&w](TCall& call) {
             w.edSweepPoints->setValue(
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
             w.cbSweepDirection->setCurrentIndex(w.cbSweepDirection->findData(direction));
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
             w.edSweepList->setPlainText(QString::fromStdString(uSweepList::ListText(points)));
         },
         [](TCall& call) {
             call.NoParams();
             std::string reply;
             for (const uSweep::TSweepPoint& point : uSweep::SweepSettings.List)
                 reply += (reply.empty() ? "" : ",") + Text(point.Frequency);
             call.Reply = reply;
         }},
        // One dwell for every point, or one per point.
        {"[SOURce]:LIST:DWELl",
         [&w](TCall& call) {
             std::vector<uSweep::TSweepPoint> points = uSweep::SweepSettings.List;
             if (call.Params.size() != 1 && call.Params.size() != points.size())
                 throw EScpiError(scpi::SettingsConflict, "give one dwell, or one per point of the list (" +
                                                              std::to_string(points.size()) + ")");
             for (std::size_t i = 0; i < points.size(); ++i)
                 points[i].DwellMs = scpi::MillisecondsParam(call.Params[call.Params.size() == 1 ? 0 : i],
                                                             uFnc::MaxValueOf(uFnc::vkStepSleep));
             w.edSweepList->setPlainText(QString::fromStdString(uSweepList::ListText(points)));
         },
         [](TCall& call) {
             call.NoParams();
             std::string reply;
             for (const uSweep::TSweepPoint& point : uSweep::SweepSettings.List)
                 reply += (reply.empty() ? "" : ",") +
                          scpi::SecondsText(point.DwellMs < 0 ? uFnc::GeneratorValues.StepSleep : point.DwellMs);
             call.Reply = reply;
         }},
        amplitudeValue("[SOURce]:AMPLitude:I", uFnc::vkAmplI),
        amplitudeValue("[SOURce]:AMPLitude:Q", uFnc::vkAmplQ),
        checkBox("[SOURce]:AMPLitude:STATe", &TfrmAD9854::chkAMP),
        {"[SOURce]:QUADrature:[STATe]",
         [&w](TCall& call) {
             (scpi::BooleanParam(call.Param()) ? w.rbOutQuadreture : w.rbOutSimple)->setChecked(true);
         },
         [&w](TCall& call) {
             call.NoParams();
             call.Reply = OnOff(w.rbOutQuadreture->isChecked());
         }},
        {"OUTPut:[STATe]",
         [&w](TCall& call) {
             if (!scpi::BooleanParam(call.Param())) {
                 w.rbStop->setChecked(true);
                 return;
             }
             // RUN refuses these values by running STOP; the client learns why.
             const bool canRun = w.CanRun();
             if (canRun)
                 call.Continue();  // the loop runs inside the RUN handler until STOP
             w.rbRun->setChecked(true);
             if (!canRun) {
                 const std::string reason = w.SweepRefusal();
                 // A ramp the counter cannot time is a value out of range.
                 if (uSweep::SweepSettings.Kind == uSweep::skRamp && w.chkSweepMode->isChecked() &&
                     w.Ramp()->Plan().TimeOutOfRange)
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
        checkBox("OUTPut:RELay:[STATe]", &TfrmAD9854::chkReleOn2),
        checkBox("OUTPut:RELay:AUTO", &TfrmAD9854::chkReleOn),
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
        directWrite("REGister:PHASe1", 16383, uAd9854Df::cmdPhase1, &TfrmAD9854::btnTPhase1Click),
        directWrite("REGister:PHASe2", 16383, uAd9854Df::cmdPhase2, &TfrmAD9854::btnTPhase2Click),
        directWrite("REGister:FREQuency1", 100000000, uAd9854Df::cmdFrequency1, &TfrmAD9854::btnTFreq1Click),
        directWrite("REGister:FREQuency2", 100000000, uAd9854Df::cmdFrequency2, &TfrmAD9854::btnTFreq2Click),
        directWrite("REGister:DFRequency", 100000000, uAd9854Df::cmdDeltaFrequency, &TfrmAD9854::btnTDeltaClick),
        directWrite("REGister:RCLock", 100000000, uAd9854Df::cmdRampRateClock, &TfrmAD9854::btnTRampClockClick),
        directWrite("REGister:ORATe", 1048275, uAd9854Df::cmdOSKRampRate, &TfrmAD9854::btnTRampRateClick),
        directWrite("REGister:QDAC", 4096, uAd9854Df::cmdQDAC, &TfrmAD9854::btnTQDACClick),
        directWrite("REGister:IAMPlitude", 4095, uAd9854Df::cmdAmplitudeI, &TfrmAD9854::btnTAmplIClick),
        directWrite("REGister:QAMPlitude", 4095, uAd9854Df::cmdAmplitudeQ, &TfrmAD9854::btnTAmplQClick),
    };
}
