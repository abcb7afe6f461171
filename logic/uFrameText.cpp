/*
 * Turns a command frame into one readable line. FrameMeaning looks up the register row for the
 * command byte, and ValueText reads the row's data bytes as one big-endian number. That number
 * goes to the describer at the command's index in kDescribers, which renders a phase, a frequency,
 * a count, the control bits or the fixed meaning of a command without data. Frequency words are
 * scaled to Hz by FrequencyOfWord at the system clock, and the delta word is read as two's
 * complement.
 */
#include "logic/uFrameText.h"

#include <initializer_list>
#include <iterator>

namespace uFrameText {

namespace {

// ---- Values of the registers, for a person ---------------------------------

std::string PhaseText(std::uint64_t value)
{
    // The chip uses the low bits only: a full turn is 2^14 steps.
    const std::uint64_t turn = std::uint64_t{1} << uAd9854Df::Registers[uAd9854Df::cmdPhase1].Bits;
    // Masking with turn - 1 drops the unused upper bits before scaling, so a value of half a turn
    // gives "180.000 deg".
    return Format("%.3f deg", static_cast<double>(value & (turn - 1)) * 360.0 / static_cast<double>(turn));
}

std::string FrequencyText(std::uint64_t value)
{
    return Format("%.3f Hz", FrequencyOfWord(value, false));
}

std::string DeltaFrequencyText(std::uint64_t value)
{
    return Format("%.3f Hz per ramp step", FrequencyOfWord(value, true));
}

std::string CountText(std::uint64_t value)
{
    return std::to_string(value);
}

struct NamedBit {
    unsigned Bit;
    const char* Name;
};

// Lists the set bits in the order given, separated by spaces; gives "none" when none of them is
// set.
std::string BitNames(std::uint64_t value, std::initializer_list<NamedBit> bits)
{
    std::string names;
    for (const NamedBit& bit : bits) {
        if ((value >> bit.Bit) & 1)
            names += std::string(names.empty() ? "" : " ") + bit.Name;
    }
    return names.empty() ? "none" : names;
}

unsigned BitField(std::uint64_t value, unsigned lowestBit, int width)
{
    // width must stay below the bit count of unsigned, or the mask shift is undefined; a width of
    // 1 tests a single flag.
    return static_cast<unsigned>((value >> lowestBit) & ((1u << width) - 1));
}

std::string ModeName(unsigned mode)
{
    static const char* const names[] = {"single tone", "FSK", "ramped FSK", "chirp", "BPSK"};
    // A mode past the five named ones shows its number, e.g. 5 gives "undefined mode 5".
    return mode < std::size(names) ? names[mode] : "undefined mode " + std::to_string(mode);
}

std::string ClockText(std::uint64_t value)
{
    using namespace uAd9854Df;
    // With the bypass bit set, the multiplier and PLL range fields are not shown at all.
    if (BitField(value, crPllBypass, 1))
        return "REFCLK multiplier bypassed";
    return Format("REFCLK x%u, PLL range %s", BitField(value, crMultiplier0, ControlMultiplierBits),
                  BitField(value, crPllRange, 1) ? "high" : "low");
}

std::string ControlText(std::uint64_t value)
{
    using namespace uAd9854Df;
    return "mode " + ModeName(BitField(value, crMode0, ControlModeBits)) + "; " + ClockText(value) + "; power-down: "
        + BitNames(value,
                   {{crComparatorPowerDown, "COMP"},
                    {crQDacPowerDown, "QDAC"},
                    {crDacPowerDown, "DAC"},
                    {crDigitalPowerDown, "DIG"}})
        + "; set: "
        + BitNames(value,
                   {{crClearAcc1, "CLR-ACC1"},
                    {crClearAcc2, "CLR-ACC2"},
                    {crTriangle, "TRIANGLE"},
                    {crQDacSource, "SRC-QDAC"},
                    {crInternalUpdateClock, "INT-UPDCLK"},
                    {crBypassInvSinc, "BYPASS-INV-SINC"},
                    {crKeyingEnable, "OSK-EN"},
                    {crKeyingInternal, "OSK-INT"},
                    {crLsbFirst, "LSB-FIRST"},
                    {crSdoActive, "SDO"}});
}

std::string NoOperationText(std::uint64_t)
{
    return "no operation";
}

std::string ResetText(std::uint64_t)
{
    return "AD9854 master reset";
}

std::string RelayText(std::uint64_t value)
{
    return value != 0 ? "relay ON" : "relay OFF";
}

using Describer = std::string (*)(std::uint64_t value);

// Indexed by command number, beside the device table's rows.
constexpr Describer kDescribers[] = {
    PhaseText, // Phase1
    PhaseText, // Phase2
    FrequencyText, // FTW1
    FrequencyText, // FTW2
    DeltaFrequencyText, // Delta
    CountText, // UpdateClock
    CountText, // RampRateClock
    ControlText, // Control
    CountText, // AmplitudeI
    CountText, // AmplitudeQ
    CountText, // OSKRampRate
    CountText, // QDAC
    NoOperationText, // Board-12
    ResetText, // RESET
    RelayText, // RELAY
};
static_assert(std::size(kDescribers) == uAd9854Df::Registers.size(), "one describer per command");

// The first byte is the most significant, e.g. 01 02 gives 258; a count of 0 gives 0.
std::uint64_t BigEndianValue(const std::uint8_t* bytes, std::size_t count)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

} // namespace

std::string HexBytes(const std::uint8_t* bytes, std::size_t count, const char* separator)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0)
            text += separator;
        // Two upper-case hex digits per byte; a count of 0 gives an empty string.
        text += Format("%02X", bytes[i]);
    }
    return text;
}

// "0x00DA740DA741 = 1000000.000 Hz"; a command without data shows its meaning alone.
std::string ValueText(const uAd9854Df::TRegister& row, const std::uint8_t* data)
{
    const std::uint64_t value = BigEndianValue(data, row.DataBytes);
    // row.Command indexes kDescribers directly, so the array must stay in command order; the
    // static_assert checks only the count.
    const std::string meaning = kDescribers[row.Command](value);
    if (row.DataBytes == 0)
        return meaning;
    return "0x" + HexBytes(data, row.DataBytes, "") + " = " + meaning;
}

double FrequencyOfWord(std::uint64_t word, bool isSigned)
{
    constexpr int kBits = uAd9854Df::TuningWordBits;
    constexpr long double kWordRange = static_cast<long double>(std::uint64_t{1} << kBits);
    // Bits above the tuning word are dropped. With isSigned, a set top bit makes the word
    // negative, e.g. all 48 bits set is -1 step, a tiny negative frequency.
    word &= (std::uint64_t{1} << kBits) - 1;
    long double steps = static_cast<long double>(word);
    if (isSigned && (word >> (kBits - 1)) != 0)
        steps -= kWordRange;
    return static_cast<double>(steps * static_cast<long double>(uAd9854Df::SystemClockHz) / kWordRange);
}

std::string FrameMeaning(const uAD9854::CommandFrame& frame)
{
    // An unknown command byte yields "unknown command N", and its data bytes are not read.
    const uAd9854Df::TRegister* reg = uAd9854Df::FindRegister(frame[0]);
    if (!reg)
        return Format("unknown command %u", frame[0]);
    return std::string(reg->Name) + " " + ValueText(*reg, frame.data() + 1);
}

} // namespace uFrameText
