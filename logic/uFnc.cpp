// The generator module: the serial transport, the shared generator state, the
// output loops and the keypad logic.
#include "logic/uFnc.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include "logic/uCfg.h"
#include "logic/uFrameTrace.h"
#include "logic/uSweep.h"
#include "platform/MessageLoop.h"

namespace uFnc {

// ---- Transport ------------------------------------------------------------

std::unique_ptr<TCommPortDriver> PortDriver;
std::function<void()> OnNeedPort;
TTransportStatus TransportStatus;
std::function<void()> OnTransportStatus;

void Initialize()
{
    uAD9854::InitRegisters();
    uAD9854::SendFrame = SendFrame;
}

// CRC-8/MAXIM (Dallas 1-Wire): reflected polynomial 0x8C, initial value 0.
std::uint8_t Crc8(const std::uint8_t* bytes, std::size_t count)
{
    std::uint8_t crc = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t byte = bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            const bool mix = ((crc ^ byte) & 1) != 0;
            crc >>= 1;
            if (mix)
                crc ^= 0x8C;
            byte >>= 1;
        }
    }
    return crc;
}

namespace {

// Silence kept after a cut write: the board's resync pause, plus time for what
// the line already holds to get through (a UART's FIFO, a receiver catching
// up with its backlog).
constexpr std::uint32_t QuietAfterCutMs = uAD9854::ResyncPauseMs + 200;

// Records what became of one frame for the port status line and the trace.
void NoteFrame(const uAD9854::CommandFrame& frame, bool delivered)
{
    if (delivered) {
        ++TransportStatus.FramesSent;
        TransportStatus.LastError = TPortError::None;
        TransportStatus.LastErrno = 0;
    } else {
        ++TransportStatus.FramesDropped;
        TransportStatus.LastError = PortDriver ? PortDriver->LastError() : TPortError::NoPort;
        TransportStatus.LastErrno = PortDriver ? PortDriver->LastErrno() : 0;
    }
    TransportStatus.Device = PortDriver ? PortDriver->LastDevice() : std::string();
    uFrameTrace::Trace(frame, delivered ? "sent to " + TransportStatus.Device : "dropped: " + DropReason());
    if (OnTransportStatus)
        OnTransportStatus();
}

} // namespace

std::string DropReason()
{
    if (TransportStatus.LastError == TPortError::NoPort)
        return "no port set up";
    std::string reason = TransportStatus.LastError == TPortError::WriteTimeout
        ? "write timed out after " + std::to_string(PortDriver->OutputTimeout) + " ms"
        : TransportStatus.LastErrno != 0 ? std::strerror(TransportStatus.LastErrno)
                                         : "unknown error";
    return TransportStatus.Device + ": " + reason;
}

void SendFrame(const uAD9854::CommandFrame& frame)
{
    uAD9854::CommandFrame buffer = frame;
    // An error from the port set-up travels to the operation that caused the
    // frame; PortDriver stays absent so the next frame asks again.
    if (!PortDriver && OnNeedPort)
        OnNeedPort();
    if (PortDriver)
        PortDriver->Device = uCfg::ComDevice(uCfg::ComNumberOfIndex(PortDriver->ComPort));
    if (!PortDriver || !PortDriver->Connect()) {
        NoteFrame(buffer, false);
        return;
    }
    // A fragment on the line would make the board read this frame shifted.
    // While the line still takes nothing the frame is dropped at once: one
    // timeout per stall, not one per frame, keeps the window answering.
    if (TransportStatus.LineCut && !PortDriver->AwaitQuietLine(QuietAfterCutMs)) {
        PortDriver->Disconnect();
        NoteFrame(buffer, false);
        return;
    }
    TransportStatus.LineCut = false;
    buffer[7] = Crc8(buffer.data(), 7);
    const bool written = PortDriver->SendData(buffer.data(), buffer.size());
    PortDriver->Disconnect();
    if (!written) {
        ++TransportStatus.WriteStalls;
        TransportStatus.LineCut = true;
    }
    NoteFrame(buffer, written);
}

void OpenPort(std::uint8_t number)
{
    if (!PortDriver)
        PortDriver = std::make_unique<TCommPortDriver>();
    PortDriver->ComPort = uCfg::ComIndexOf(number);
    PortDriver->ComPortSpeed = br9600;
    PortDriver->ComPortStopBits = sb1BITS;
    PortDriver->ComPortParity = ptNONE;
    PortDriver->ComPortDataBits = db8BITS;
}

// ---- Shared generator state ----------------------------------------------

const std::array<TValueKindInfo, ValueKindCount> ValueKinds{{
    {vkFreqStart, &TGeneratorValues::FreqStart, uAd9854Df::MaxFrequencyHz, vuHz},
    {vkAmplI, &TGeneratorValues::AmplI, uAd9854Df::MaxAmplitude, vuSteps},
    {vkAmplQ, &TGeneratorValues::AmplQ, uAd9854Df::MaxAmplitude, vuSteps},
    {vkFreqStop, &TGeneratorValues::FreqStop, uAd9854Df::MaxFrequencyHz, vuHz},
    {vkFreqStep, &TGeneratorValues::FreqStep, uAd9854Df::MaxFrequencyStepHz, vuHz},
    {vkStepSleep, &TGeneratorValues::StepSleep, uAd9854Df::MaxStepSleepMs, vuMs},
}};

TGeneratorValues GeneratorValues;
TPageMode PageMode = pmGenerator;
std::int32_t SelectedKind = 0;
std::string EntryText;
bool EntryUsed = false;
std::int64_t WorkValue = 0;

std::function<void(std::int32_t)> OnEntryChanged;
std::function<void(std::int32_t, std::int32_t)> OnShowValue;
std::function<void(std::int32_t)> OnValueStored;
std::function<void(std::int64_t)> OnRunFrequency;
std::function<void(bool&)> OnQueryRun;

void ResetHooks()
{
    OnNeedPort = nullptr;
    OnTransportStatus = nullptr;
    OnEntryChanged = nullptr;
    OnShowValue = nullptr;
    OnValueStored = nullptr;
    OnRunFrequency = nullptr;
    OnQueryRun = nullptr;
    uAD9854::OnFreq1Write = nullptr;
}

namespace {

const TValueKindInfo& KindInfo(std::int32_t kind)
{
    if (!IsValueKind(kind))
        throw std::out_of_range("not a generator value kind: " + std::to_string(kind));
    return ValueKinds[static_cast<std::size_t>(kind - vkFreqStart)];
}

// Hooks are filled by the window when it is first shown; until then every
// call is skipped.
template <class Hook, class... Args>
void CallHook(const Hook& hook, Args&&... args)
{
    if (hook)
        hook(std::forward<Args>(args)...);
}

} // namespace

bool IsValueKind(std::int32_t kind)
{
    return kind >= vkFreqStart && kind <= vkStepSleep;
}

std::int32_t MaxValueOf(std::int32_t kind)
{
    return KindInfo(kind).MaxValue;
}

TValueUnit UnitOf(std::int32_t kind)
{
    return KindInfo(kind).Unit;
}

bool IsFrequencyKind(std::int32_t kind)
{
    return IsValueKind(kind) && UnitOf(kind) == vuHz;
}

std::int32_t& TGeneratorValues::operator[](std::int32_t kind)
{
    return this->*KindInfo(kind).Field;
}

std::int32_t TGeneratorValues::operator[](std::int32_t kind) const
{
    return this->*KindInfo(kind).Field;
}

void StoreValue(std::int32_t kind, std::int32_t value)
{
    GeneratorValues[kind] = value;
    CallHook(OnShowValue, kind, value);
}

void SetValueAsKeypad(std::int32_t kind, std::int64_t value)
{
    if (IsValueKind(kind))
        StoreValue(kind, static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, MaxValueOf(kind))));
}

// ---- Output loops ---------------------------------------------------------

namespace {

constexpr int SingleTonePollMs = 100;

// The amplitude setters take the low 16 bits; values above 4095 are dropped there.
std::uint16_t LowWord(std::int32_t value)
{
    return static_cast<std::uint16_t>(value);
}

void SendSingleToneFrequency(std::int32_t frequency)
{
    uAD9854::SetFrequency1(frequency);
    CallHook(OnRunFrequency, static_cast<std::int64_t>(frequency));
}

// Compares the value with the low word last sent, as an unsigned number, so
// a value outside 0-65535 counts as changed at every poll.
void ResendAmplitudeIfChanged(std::int32_t value, std::uint16_t& sent, void (*setAmplitude)(std::uint16_t))
{
    if (value == sent)
        return;
    sent = LowWord(value);
    setAmplitude(sent);
}

// Without a run-state hook the single tone keeps the state it has.
bool SingleToneGoesOn(bool& running)
{
    CallHook(OnQueryRun, running);
    return running;
}

// Settings may load any 32-bit step, so the running frequency saturates
// instead of wrapping round to a negative value.
std::int32_t Saturated(std::int64_t frequency)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        frequency, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The window fills OnQueryRun before it starts a sweep. Should it ever be
// empty, the sweep stops instead of running with nobody able to end it.
void AskSweepRunState(bool& running)
{
    if (OnQueryRun)
        OnQueryRun(running);
    else
        running = false;
}

void DwellAfterStep()
{
    const std::int32_t dwell = GeneratorValues.StepSleep;
    if (dwell >= 1)
        platform::Wait(dwell);
}

// Every step of every sweep kind goes out the same way: FTW1 (after the relay
// frame that OnFreq1Write sends while RUN is on), noted for the progress display.
void WriteSweepStep(std::int32_t frequency)
{
    uAD9854::SetFrequency1(frequency);
    uSweep::NoteStep(frequency);
}

// One step: write the frequency, dwell, advance, let the window answer.
// Returns the exact sum, which tells a step that lands on the end of the
// 32-bit range from one that was cut to it.
std::int64_t SweepStep(std::int32_t& frequency, bool& running)
{
    WriteSweepStep(frequency);
    DwellAfterStep();
    const std::int64_t next = static_cast<std::int64_t>(frequency) + GeneratorValues.FreqStep;
    frequency = Saturated(next);
    platform::ProcessMessages();
    AskSweepRunState(running);
    return next;
}

// One pass from FreqStart towards FreqStop; ends early when RUN is left.
void SweepPass(bool& running)
{
    std::int32_t frequency = GeneratorValues.FreqStart;
    std::int64_t next = 0;
    do
        next = SweepStep(frequency, running);
    while (running && frequency < GeneratorValues.FreqStop);
    if (!running)
        return;
    if (next == GeneratorValues.FreqStop)
        SweepStep(frequency, running);  // a step that lands on the stop frequency is a step like any other
    else if (frequency != GeneratorValues.FreqStop)
        WriteSweepStep(GeneratorValues.FreqStop);  // the last addition went past it: end the pass on it
}

// One pass of a log or list sweep, or of a linear one down or up and down:
// the points are fixed at the start of the pass; each step is written, held
// for the point's own dwell or else StepSleep, and followed by the message
// step and the run-state query, as in the linear pass.
void PlannedSweepPass(const uSweep::TSweepPass& pass, bool& running)
{
    const std::int64_t steps = pass.Steps();
    if (steps == 0) {
        // Nothing to write (the points were changed while running): wait like
        // the single tone so STOP is still handled.
        platform::Wait(SingleTonePollMs);
        platform::ProcessMessages();
        AskSweepRunState(running);
        return;
    }
    for (std::int64_t step = 0; running && step < steps; ++step) {
        const uSweep::TSweepPoint point = pass.StepAt(step);
        WriteSweepStep(point.Frequency);
        if (point.DwellMs < 0)
            DwellAfterStep();
        else if (point.DwellMs >= 1)
            platform::Wait(point.DwellMs);
        platform::ProcessMessages();
        AskSweepRunState(running);
    }
}

// The linear sweep upwards keeps its own loop; every other kind and
// direction walks a planned pass.
void SweepOnePass(bool& running)
{
    const uSweep::TSweepSettings& settings = uSweep::SweepSettings;
    uSweep::TSweepPlan plan = uSweep::PlanOf(GeneratorValues, settings);
    if (settings.Kind == uSweep::skLinear && settings.Direction == uSweep::sdUp) {
        uSweep::NotePassStart(plan.Count());
        SweepPass(running);
        return;
    }
    const uSweep::TSweepPass pass(std::move(plan), settings.Direction);
    uSweep::NotePassStart(pass.Steps());
    PlannedSweepPass(pass, running);
}

} // namespace

std::string OutOfRangeEffect(std::int32_t kind, std::int32_t value)
{
    if (value >= 0 && value <= MaxValueOf(kind))
        return {};
    if (kind == vkAmplI || kind == vkAmplQ) {
        const std::uint16_t low = LowWord(value);
        return low <= uAd9854Df::MaxAmplitude ? "RUN sends " + std::to_string(low) + ", its low 16 bits"
                                              : std::string("RUN sends no amplitude frame");
    }
    if (kind == vkStepSleep && value < 1)
        return "RUN holds no dwell";
    return "RUN uses it as it stands";
}

void RunSingleTone()
{
    std::int32_t frequency = GeneratorValues.FreqStart;
    std::uint16_t amplitudeI = LowWord(GeneratorValues.AmplI);
    std::uint16_t amplitudeQ = LowWord(GeneratorValues.AmplQ);
    uAD9854::SetAmplitudeI(amplitudeI);
    uAD9854::SetAmplitudeQ(amplitudeQ);
    SendSingleToneFrequency(frequency);

    bool running = true;
    for (;;) {
        platform::Wait(SingleTonePollMs);
        if (!SingleToneGoesOn(running))
            break;
        if (GeneratorValues.FreqStart != frequency) {
            frequency = GeneratorValues.FreqStart;
            SendSingleToneFrequency(frequency);
        }
        ResendAmplitudeIfChanged(GeneratorValues.AmplI, amplitudeI, uAD9854::SetAmplitudeI);
        ResendAmplitudeIfChanged(GeneratorValues.AmplQ, amplitudeQ, uAD9854::SetAmplitudeQ);
        if (!SingleToneGoesOn(running))
            break;
        platform::ProcessMessages();
    }
    uAD9854::SetFrequency1(0);
}

void RunSweep()
{
    bool running = false;
    AskSweepRunState(running);
    if (!running)
        return;  // RUN is not selected: nothing at all is sent
    uSweep::NoteSweepStart();
    struct TEndNote {
        ~TEndNote() { uSweep::NoteSweepEnd(); }
    } endNote;  // also when a frame error ends the sweep
    do {
        SweepOnePass(running);
        if (running)
            AskSweepRunState(running);
    } while (running);
    uAD9854::SetFrequency1(0);
}

// ---- Keypad ---------------------------------------------------------------

namespace {

const TUnitKey* FindUnitKeyWhere(auto matches)
{
    const auto key = std::find_if(UnitKeys.begin(), UnitKeys.end(), matches);
    return key == UnitKeys.end() ? nullptr : &*key;
}

// Off the Generator page WorkValue keeps accumulating wheel steps unclamped,
// so even 64 bits could overflow: saturate rather than wrap.
std::int64_t AddWithoutWrap(std::int64_t value, std::int64_t delta)
{
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(value, delta, &sum))
        return sum;
    return delta > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

std::int64_t ApplyOperation(TUnitOperation operation, std::int64_t value, std::int64_t scaled)
{
    switch (operation) {
    case TUnitOperation::Set:
        return scaled;
    case TUnitOperation::Add:
        return AddWithoutWrap(value, scaled);
    case TUnitOperation::Subtract:
        return AddWithoutWrap(value, -scaled);
    }
    return value;
}

// Digits, Back and Clear edit the entry text; false for any other code.
bool ApplyEntryKey(std::int32_t code)
{
    if (code >= 0 && code <= 9) {
        // "455 kn" then "10700 kn" means 10700 kHz, not 45510700 kHz.
        if (EntryUsed)
            EntryText.clear();
        EntryText += static_cast<char>('0' + code);
    } else if (code == kcBack) {
        if (!EntryText.empty())
            EntryText.pop_back();
    } else if (code == kcClear)
        EntryText.clear();
    else
        return false;
    EntryUsed = false;
    NotifyEntryChanged();
    return true;
}

void StoreWorkValue()
{
    WorkValue = std::clamp<std::int64_t>(WorkValue, 0, MaxValueOf(SelectedKind));
    StoreValue(SelectedKind, static_cast<std::int32_t>(WorkValue));
}

void ApplyUnitKey(const TUnitKey& key)
{
    const bool onGenerator = PageMode == pmGenerator;
    const bool editsValue = onGenerator && IsValueKind(SelectedKind);
    if (editsValue)
        WorkValue = GeneratorValues[SelectedKind];
    std::int32_t entry = 0;
    if (!KeypadValue(entry))
        return;
    EntryUsed = true;
    // entry <= 2^31-1 and Unit <= 10^6: the product fits 64 bits.
    WorkValue = ApplyOperation(key.Operation, WorkValue, entry * key.Unit);
    if (editsValue)
        StoreWorkValue();
    if (onGenerator)
        CallHook(OnValueStored, SelectedKind);
}

} // namespace

const std::array<TUnitKey, 21> UnitKeys{{
    {kcSet1, TUnitOperation::Set, 1, "n", "", "Enter"},
    {kcSet10, TUnitOperation::Set, 10, "10n", "", nullptr},
    {kcSet100, TUnitOperation::Set, 100, "100n", "", nullptr},
    {kcSet1k, TUnitOperation::Set, 1000, "kn", "kHz", "k"},
    {kcSet10k, TUnitOperation::Set, 10000, "10kn", "10 kHz", nullptr},
    {kcSet100k, TUnitOperation::Set, 100000, "100kn", "100 kHz", nullptr},
    {kcSet1M, TUnitOperation::Set, 1000000, "Mn", "MHz", "M"},
    {kcAdd1, TUnitOperation::Add, 1, "+n", "", "Enter"},
    {kcAdd10, TUnitOperation::Add, 10, "+10n", "", nullptr},
    {kcAdd100, TUnitOperation::Add, 100, "+100n", "", nullptr},
    {kcAdd1k, TUnitOperation::Add, 1000, "+kn", "kHz", "k"},
    {kcAdd10k, TUnitOperation::Add, 10000, "+10kn", "10 kHz", nullptr},
    {kcAdd100k, TUnitOperation::Add, 100000, "+100kn", "100 kHz", nullptr},
    {kcAdd1M, TUnitOperation::Add, 1000000, "+Mn", "MHz", "M"},
    {kcSubtract1, TUnitOperation::Subtract, 1, "-n", "", "Enter"},
    {kcSubtract10, TUnitOperation::Subtract, 10, "-10n", "", nullptr},
    {kcSubtract100, TUnitOperation::Subtract, 100, "-100n", "", nullptr},
    {kcSubtract1k, TUnitOperation::Subtract, 1000, "-kn", "kHz", "k"},
    {kcSubtract10k, TUnitOperation::Subtract, 10000, "-10kn", "10 kHz", nullptr},
    {kcSubtract100k, TUnitOperation::Subtract, 100000, "-100kn", "100 kHz", nullptr},
    {kcSubtract1M, TUnitOperation::Subtract, 1000000, "-Mn", "MHz", "M"},
}};

const TUnitKey* FindUnitKey(std::int32_t code)
{
    return FindUnitKeyWhere([code](const TUnitKey& key) { return key.Code == code; });
}

const TUnitKey* SameUnitKey(std::int32_t code, TUnitOperation operation)
{
    const TUnitKey* key = FindUnitKey(code);
    if (!key)
        return nullptr;
    return FindUnitKeyWhere(
        [&](const TUnitKey& other) { return other.Unit == key->Unit && other.Operation == operation; });
}

const TUnitKey* UnitKeyCaptioned(std::string caption)
{
    caption.erase(0, caption.find_first_not_of(' '));
    caption.erase(caption.find_last_not_of(' ') + 1);
    return FindUnitKeyWhere([&](const TUnitKey& key) { return caption == key.Caption; });
}

const TUnitKey* KeyboardUnitKey(const std::string& keyboardKey, TUnitOperation operation)
{
    return FindUnitKeyWhere([&](const TUnitKey& key) {
        return key.Operation == operation && key.KeyboardKey != nullptr && keyboardKey == key.KeyboardKey;
    });
}

std::optional<std::int32_t> KeypadValue(const std::string& entry)
{
    if (entry.empty())
        return std::nullopt;
    std::int64_t number = 0;
    for (char digit : entry) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        number = number * 10 + (digit - '0');
        // Checked per digit, so an entry of any length never overflows.
        if (number > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
    }
    return static_cast<std::int32_t>(number);
}

bool KeypadValue(std::int32_t& value)
{
    const std::optional<std::int32_t> entry = KeypadValue(EntryText);
    value = entry.value_or(0);
    return entry.has_value();
}

void KeypadInput(std::int32_t code)
{
    if (ApplyEntryKey(code))
        return;
    if (const TUnitKey* key = FindUnitKey(code))
        ApplyUnitKey(*key);
}

void NotifyEntryChanged()
{
    if (PageMode == pmGenerator)
        CallHook(OnEntryChanged, SelectedKind);
}

} // namespace uFnc
