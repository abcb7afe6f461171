#pragma once
// The generator module: the shared generator state and the hooks through which
// logic reaches the window, the serial transport, the output loops and the
// keypad logic.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "logic/uAD9854.h"
#include "platform/CommPortDriver.h"

namespace uFnc {

// ---- Start-up -------------------------------------------------------------

// Sets the register image to its start values and installs the transport in
// uAD9854::SendFrame. Called once by main before any window exists.
void Initialize();

// ---- Transport ------------------------------------------------------------

std::uint8_t Crc8(const std::uint8_t* bytes, std::size_t count);
// Opens the port, fills byte 7 with the CRC, writes the frame, closes the port.
void SendFrame(const uAD9854::CommandFrame& frame);
// Creates PortDriver when absent and gives it the line settings; does not open.
void OpenPort(std::uint8_t number);

extern std::unique_ptr<TCommPortDriver> PortDriver;
// Asked for the port when the first frame finds no PortDriver.
extern std::function<void()> OnNeedPort;

// What became of the frames so far, for the window's port status line.
struct TTransportStatus {
    std::uint64_t FramesSent = 0;
    std::uint64_t FramesDropped = 0;
    // Why the last frame was dropped; None once a frame went through again.
    TPortError LastError = TPortError::None;
    int LastErrno = 0;
    // The device the last frame tried.
    std::string Device;
    // Writes cut short so far (timed out or failed part-way): the frames
    // queued behind each were lost with it.
    std::uint64_t WriteStalls = 0;
    // A write was cut short and the next frame still has to wait for the
    // line to go quiet, so the board drops the fragment first.
    bool LineCut = false;
};
extern TTransportStatus TransportStatus;
// Why the last frame was dropped, "<device>: <cause>" or "no port set up".
std::string DropReason();
// Called after every frame, delivered or dropped; cheap callers only.
extern std::function<void()> OnTransportStatus;

// ---- Shared generator state ----------------------------------------------

enum TValueKind : std::int32_t { vkFreqStart = 1, vkAmplI, vkAmplQ, vkFreqStop, vkFreqStep, vkStepSleep };
constexpr std::size_t ValueKindCount = vkStepSleep;

struct TGeneratorValues {
    std::int32_t FreqStart = 0;
    std::int32_t AmplI = 0;
    std::int32_t AmplQ = 0;
    std::int32_t FreqStop = 0;
    std::int32_t FreqStep = 0;
    std::int32_t StepSleep = 0;

    // The value of a kind 1-6; any other kind is a programming error.
    std::int32_t& operator[](std::int32_t kind);
    std::int32_t operator[](std::int32_t kind) const;
};

// The unit a value is entered and shown in: frequencies in Hz, amplitudes in
// the multiplier's steps, the dwell in ms.
enum TValueUnit : std::uint8_t { vuHz, vuSteps, vuMs };

struct TValueKindInfo {
    TValueKind Kind;
    std::int32_t TGeneratorValues::*Field;
    std::int32_t MaxValue;
    TValueUnit Unit;
};
// One row per kind, in kind order: the field, the upper limit (the lower is 0)
// and the unit.
extern const std::array<TValueKindInfo, ValueKindCount> ValueKinds;

bool IsValueKind(std::int32_t kind);
std::int32_t MaxValueOf(std::int32_t kind);
// The unit of a kind 1-6; any other kind is a programming error.
TValueUnit UnitOf(std::int32_t kind);
// A kind whose unit is Hz; false for anything that is no value kind.
bool IsFrequencyKind(std::int32_t kind);

extern TGeneratorValues GeneratorValues;

// The one store path that the keypad shares with the remote commands, the
// presets and the history: sets the value, then OnShowValue shows it.
void StoreValue(std::int32_t kind, std::int32_t value);
// Stores a value as a keypad unit key would: limited to 0 ... the kind's
// maximum. Anything that is no value kind is ignored.
void SetValueAsKeypad(std::int32_t kind, std::int64_t value);

enum TPageMode : std::uint8_t { pmGenerator, pmControl, pmConfig };
extern TPageMode PageMode;
extern std::int32_t SelectedKind;
extern std::string EntryText;
// A unit key has used the entry: it stays for the wheel and a repeated unit
// key, and the next digit starts a new number instead of appending to it.
extern bool EntryUsed;
extern std::int64_t WorkValue;

// Window hooks; each is skipped while empty.
extern std::function<void(std::int32_t)> OnEntryChanged;
extern std::function<void(std::int32_t, std::int32_t)> OnShowValue;
extern std::function<void(std::int32_t)> OnValueStored;
extern std::function<void(std::int64_t)> OnRunFrequency;
extern std::function<void(bool&)> OnQueryRun;

// Empties every window hook of this module and the register module's
// OnFreq1Write (SendFrame stays: it is the transport, not a window hook).
void ResetHooks();

// ---- Output loops ---------------------------------------------------------

void RunSingleTone();
void RunSweep();

// What RUN does with a value outside its kind's limits (one loaded from a
// hand-edited file), e.g. "RUN sends no amplitude frame"; empty when the
// value lies within them.
std::string OutOfRangeEffect(std::int32_t kind, std::int32_t value);

// ---- Keypad ---------------------------------------------------------------

// The codes the keypad's buttons send: digits 0-9, Back, Clear, and the unit
// keys (n, 10n, 100n, kn, 10kn, 100kn, Mn) that set, add or subtract.
enum TKeypadCode : std::int32_t {
    kcBack = 10,
    kcClear = 11,
    kcSet1 = 14,
    kcSet10 = 14010,
    kcSet100 = 14100,
    kcSet1k = 15,
    kcSet10k = 15010,
    kcSet100k = 15100,
    kcSet1M = 16,
    kcAdd1 = 17,
    kcAdd10 = 17010,
    kcAdd100 = 17100,
    kcAdd1k = 18,
    kcAdd10k = 18010,
    kcAdd100k = 18100,
    kcAdd1M = 19,
    kcSubtract1 = 20,
    kcSubtract10 = 20010,
    kcSubtract100 = 20100,
    kcSubtract1k = 21,
    kcSubtract10k = 21010,
    kcSubtract100k = 21100,
    kcSubtract1M = 22,
};

enum class TUnitOperation { Set, Add, Subtract };

struct TUnitKey {
    TKeypadCode Code;
    TUnitOperation Operation;
    // The entry is multiplied by this.
    std::int64_t Unit;
    // The key's caption ("kn", "+kn") and, for a frequency, what the unit
    // stands for ("kHz"); empty below 1 kHz.
    const char* Caption;
    const char* UnitName;
    // The keyboard key that stands for it (after '+' or '-' for the add and
    // subtract keys); nullptr for a unit the keyboard does not have.
    const char* KeyboardKey;
};
// The only codes that act on WorkValue; every other code outside the entry
// keys is ignored. The set keys come first, smallest unit first.
extern const std::array<TUnitKey, 21> UnitKeys;
// The row of a unit key code, or nullptr.
const TUnitKey* FindUnitKey(std::int32_t code);
// The key that does operation with the same unit as the given unit key, or nullptr.
const TUnitKey* SameUnitKey(std::int32_t code, TUnitOperation operation);
// The key with this caption ("kn", "+kn", blanks around it ignored), or nullptr.
const TUnitKey* UnitKeyCaptioned(std::string caption);
// The key the keyboard key does with operation, or nullptr.
const TUnitKey* KeyboardUnitKey(const std::string& keyboardKey, TUnitOperation operation);

// The entry as the keypad takes it: decimal digits up to 2147483647; nullopt
// for an empty entry or anything else.
std::optional<std::int32_t> KeypadValue(const std::string& entry);
// The same for EntryText; value is 0 when false.
bool KeypadValue(std::int32_t& value);
void KeypadInput(std::int32_t code);
void NotifyEntryChanged();

} // namespace uFnc
