#include "logic/uAD9854.h"

#include <cstddef>
#include <cstdlib>
#include <string>

#include "logic/uFrameTrace.h"

namespace uAD9854 {

std::array<std::uint8_t, uAd9854Df::RegisterImageSize> RegisterImage{};
std::uint8_t RelayState = 0;
std::function<void(const CommandFrame&)> SendFrame;
std::function<void()> OnFreq1Write;

namespace {

// Start values that differ from zero.
struct TStartValue {
    std::size_t Address;
    std::uint8_t Value;
};

constexpr std::array<TStartValue, 6> StartValues{{
    {0x19, 0x40}, // update clock 64
    {0x1D, 0x10}, // comparator powered down
    {0x1E, std::uint8_t(uAd9854Df::ClockMultiplier)}, // reference clock multiplier: 20 MHz x 15 = 300 MHz
    {0x1F, 0x02}, // FSK mode
    {0x20, 0x41}, // inverse sinc bypassed, SDO active
    {0x25, 0x80}, // output shaped keying ramp rate 128
}};

// Stores the low bytes of value into a register, most significant byte first.
// Bits above the register's width are dropped.
void StoreRegister(TCommand command, std::uint64_t value)
{
    const uAd9854Df::TRegister& reg = uAd9854Df::Registers[command];
    for (std::size_t i = 0; i < reg.DataBytes; ++i)
        RegisterImage[reg.Address + reg.DataBytes - 1 - i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void WriteWord(TCommand command, std::uint64_t value)
{
    StoreRegister(command, value);
    WriteRegister(command);
}

// The amplitude multipliers refuse what their 12 bits cannot hold.
void WriteAmplitude(TCommand command, std::uint16_t value)
{
    if (value < uAd9854Df::AmplitudeLimit)
        WriteWord(command, value);
    else
        uFrameTrace::TraceRefused(command, value, "above " + std::to_string(uAd9854Df::MaxAmplitude) + ", not sent");
}

// ---- Frequency to tuning word --------------------------------------------
//
// The reference software computes Round(f * (2^48 / SystemClockHz)) with the x87
// unit: the quotient and the product in 80-bit extended precision (64-bit
// significand), the product then stored as a double, and that double rounded
// to an integer. Each of those roundings can move the last bit of the word, so
// they are reproduced here in integer arithmetic, identical on every machine.

using uint128 = unsigned __int128;

constexpr int ExtendedBits = 64;
constexpr int DoubleBits = 53;
// The quotient 2^48 / 3e8 lies in [2^19, 2^20); with a 64-bit significand its
// last bit weighs 2^(19 - 63) = 2^-44.
constexpr int QuotientScale = 44;

// x / 2^shift rounded to the nearest integer, ties to even.
constexpr uint128 ShiftRoundingToEven(uint128 x, int shift)
{
    if (shift <= 0)
        return x;
    const uint128 quotient = x >> shift;
    const uint128 remainder = x & ((uint128(1) << shift) - 1);
    const uint128 half = uint128(1) << (shift - 1);
    const bool up = remainder > half || (remainder == half && (quotient & 1));
    return quotient + (up ? 1 : 0);
}

constexpr int BitLength(uint128 x)
{
    int length = 0;
    for (; x != 0; x >>= 1)
        ++length;
    return length;
}

// x rounded to a significand of the given number of bits (ties to even),
// returned as the integer it then stands for.
constexpr uint128 RoundToSignificantBits(uint128 x, int bits)
{
    const int shift = BitLength(x) - bits;
    if (shift <= 0)
        return x;
    return ShiftRoundingToEven(x, shift) << shift;
}

// 2^48 / SystemClockHz as a 64-bit significand, scaled by 2^44: round(2^92 / 3e8).
constexpr uint128 TuningQuotient()
{
    constexpr uint128 numerator = uint128(1) << (uAd9854Df::TuningWordBits + QuotientScale);
    constexpr uint128 divisor = uAd9854Df::SystemClockHz;
    const uint128 quotient = numerator / divisor;
    const uint128 twiceRemainder = 2 * (numerator % divisor);
    const bool up = twiceRemainder > divisor || (twiceRemainder == divisor && (quotient & 1));
    return quotient + (up ? 1 : 0);
}

constexpr uint128 Quotient = TuningQuotient();
static_assert(BitLength(Quotient) == ExtendedBits, "the quotient fills a 64-bit significand");

} // namespace

std::int64_t FrequencyToWord(std::int32_t frequency)
{
    // Rounding to nearest is symmetric, so the magnitude is rounded and the sign put back.
    const auto magnitude = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(frequency)));
    const uint128 extended = RoundToSignificantBits(Quotient * magnitude, ExtendedBits);
    const uint128 asDouble = RoundToSignificantBits(extended, DoubleBits);
    const auto word = static_cast<std::int64_t>(ShiftRoundingToEven(asDouble, QuotientScale));
    return frequency < 0 ? -word : word;
}

void InitRegisters()
{
    RegisterImage.fill(0);
    for (const TStartValue& start : StartValues)
        RegisterImage[start.Address] = start.Value;
}

void WriteRegister(std::uint16_t command)
{
    CommandFrame frame{};
    frame[0] = static_cast<std::uint8_t>(command);
    const uAd9854Df::TRegister* reg = uAd9854Df::FindRegister(command);
    if (reg && uAd9854Df::HoldsImage(*reg)) {
        for (std::size_t i = 0; i < reg->DataBytes; ++i)
            frame[1 + i] = RegisterImage[reg->Address + i];
    } else if (command == cmdRelay) {
        frame[1] = RelayState != 0 ? 1 : 0;
    }
    if (SendFrame)
        SendFrame(frame);
    else
        uFrameTrace::Trace(frame, "dropped: no transport installed");
}

void WriteFrequencyWord1(std::int64_t word)
{
    // The hook runs first: a relay frame it sends must reach the board before
    // the new frequency, and if it fails FTW1 stays as it was.
    if (OnFreq1Write)
        OnFreq1Write();
    WriteWord(cmdFrequency1, static_cast<std::uint64_t>(word));
}

void WriteFrequencyWord2(std::int64_t word)
{
    WriteWord(cmdFrequency2, static_cast<std::uint64_t>(word));
}

void WriteDeltaFrequencyWord(std::int64_t word)
{
    WriteWord(cmdDeltaFrequency, static_cast<std::uint64_t>(word));
}

void SetFrequency1(std::int32_t frequency)
{
    WriteFrequencyWord1(FrequencyToWord(frequency));
}

void SetFrequency2(std::int32_t frequency)
{
    WriteFrequencyWord2(FrequencyToWord(frequency));
}

void SetDeltaFrequency(std::int32_t frequency)
{
    WriteDeltaFrequencyWord(FrequencyToWord(frequency));
}

void SetPhase1(std::uint16_t value)
{
    WriteWord(cmdPhase1, value);
}

void SetPhase2(std::uint16_t value)
{
    WriteWord(cmdPhase2, value);
}

void SetAmplitudeI(std::uint16_t value)
{
    WriteAmplitude(cmdAmplitudeI, value);
}

void SetAmplitudeQ(std::uint16_t value)
{
    WriteAmplitude(cmdAmplitudeQ, value);
}

void SetRampRateClock(std::uint32_t value)
{
    WriteWord(cmdRampRateClock, value);
}

void SetOSKRampRate(std::uint32_t value)
{
    WriteWord(cmdOSKRampRate, value);
}

void SetQDAC(std::uint16_t value)
{
    WriteWord(cmdQDAC, value);
}

void ResetDevice()
{
    WriteRegister(cmdReset);
}

void SetRelay(std::uint8_t on)
{
    RelayState = on;
    WriteRegister(cmdRelay);
}

} // namespace uAD9854
