#pragma once
// The facts of the AD9854 board in one place: its commands and registers, the
// control register's bits, the system clock and every value limit. The panel,
// its direct register panel and the virtual board all read these tables; a
// new register or limit is added here and nowhere else.
#include <array>
#include <cstddef>
#include <cstdint>

namespace uAd9854Df {

// ---- System clock -------------------------------------------------------

constexpr std::int32_t ReferenceClockMHz = 20;
constexpr std::int32_t ClockMultiplier = 15;
constexpr std::int64_t SystemClockHz = std::int64_t{ReferenceClockMHz} * 1000000 * ClockMultiplier;
// Frequency tuning words and the delta frequency word are 48 bits wide.
constexpr int TuningWordBits = 48;

// ---- Commands and registers ---------------------------------------------

// Command numbers 0-11 are the AD9854 serial register addresses; 12-14
// address the board's controller.
enum TCommand : std::uint16_t {
    cmdPhase1 = 0,
    cmdPhase2 = 1,
    cmdFrequency1 = 2,
    cmdFrequency2 = 3,
    cmdDeltaFrequency = 4,
    cmdUpdateClock = 5,
    cmdRampRateClock = 6,
    cmdControl = 7,
    cmdAmplitudeI = 8,
    cmdAmplitudeQ = 9,
    cmdOSKRampRate = 10,
    cmdQDAC = 11,
    cmdBoardNop = 12,
    cmdReset = 13,
    cmdRelay = 14,
};

constexpr std::size_t RegisterImageSize = 40;
// Address of a command that carries nothing from the register image.
constexpr int NoAddress = -1;

struct TRegister {
    TCommand Command;
    // First byte in the image (most significant byte first), or NoAddress.
    int Address;
    // Data bytes the frame carries after the command byte.
    std::size_t DataBytes;
    // Bits the chip uses: the largest value the register holds is 2^Bits - 1.
    int Bits;
    // Short name, as the board's trace shows it.
    const char* Name;
};

// Indexed by command number.
constexpr std::array<TRegister, 15> Registers{{
    {cmdPhase1, 0x00, 2, 14, "Phase1"},
    {cmdPhase2, 0x02, 2, 14, "Phase2"},
    {cmdFrequency1, 0x04, 6, TuningWordBits, "FTW1"},
    {cmdFrequency2, 0x0A, 6, TuningWordBits, "FTW2"},
    {cmdDeltaFrequency, 0x10, 6, TuningWordBits, "Delta"},
    {cmdUpdateClock, 0x16, 4, 32, "UpdateClock"},
    {cmdRampRateClock, 0x1A, 3, 20, "RampRateClock"}, // the chip uses 20 of the three bytes
    {cmdControl, 0x1D, 4, 32, "Control"},
    {cmdAmplitudeI, 0x21, 2, 12, "AmplitudeI"},
    {cmdAmplitudeQ, 0x23, 2, 12, "AmplitudeQ"},
    {cmdOSKRampRate, 0x25, 1, 8, "OSKRampRate"},
    {cmdQDAC, 0x26, 2, 12, "QDAC"},
    {cmdBoardNop, NoAddress, 1, 0, "Board-12"},
    {cmdReset, NoAddress, 0, 0, "RESET"},
    {cmdRelay, NoAddress, 1, 1, "RELAY"},
}};

constexpr const TRegister* FindRegister(std::uint16_t command)
{
    return command < Registers.size() ? &Registers[command] : nullptr;
}

// Largest value a register holds; the signed delta word is not meant here.
constexpr std::int64_t RegisterMaximum(const TRegister& reg)
{
    return reg.Bits >= 63 ? INT64_MAX : (std::int64_t{1} << reg.Bits) - 1;
}

constexpr bool HoldsImage(const TRegister& reg)
{
    return reg.Address != NoAddress;
}

static_assert(
    [] {
        for (std::size_t i = 0; i < Registers.size(); ++i) {
            const TRegister& reg = Registers[i];
            if (reg.Command != i || reg.DataBytes > 6 || reg.Bits > int(8 * reg.DataBytes))
                return false;
            if (HoldsImage(reg) && std::size_t(reg.Address) + reg.DataBytes > RegisterImageSize)
                return false;
        }
        return true;
    }(),
    "registers are listed by command number and lie inside the image");

// ---- Control register (command 7, image 0x1D-0x20, bit 31 first) ----------

enum TControlBit : std::uint8_t {
    crSdoActive = 0,
    crLsbFirst = 1,
    crKeyingInternal = 4,
    crKeyingEnable = 5,
    crBypassInvSinc = 6,
    crInternalUpdateClock = 8,
    crMode0 = 9, // mode bits 11-9
    crMode1 = 10,
    crMode2 = 11,
    crQDacSource = 12,
    crTriangle = 13,
    crClearAcc2 = 14,
    crClearAcc1 = 15,
    crMultiplier0 = 16, // reference clock multiplier bits 20-16
    crPllBypass = 21,
    crPllRange = 22,
    crDigitalPowerDown = 24,
    crDacPowerDown = 25,
    crQDacPowerDown = 26,
    crComparatorPowerDown = 28,
};
// The datasheet names of the 32 bits, by bit number ("-" for a bit not used).
constexpr std::array<const char*, 32> ControlBitNames{{
    "SDO ACTIVE",            // 0
    "LSB FIRST",             // 1
    "-",                     // 2
    "-",                     // 3
    "OSK INT",               // 4
    "OSK EN",                // 5
    "BYPASS INV SINC",       // 6
    "-",                     // 7
    "INT/EXT UPDATE CLK",    // 8
    "MODE0",                 // 9
    "MODE1",                 // 10
    "MODE2",                 // 11
    "SRC QDAC",              // 12
    "TRIANGLE",              // 13
    "CLR ACC2",              // 14
    "CLR ACC1",              // 15
    "REF MULT 0",            // 16
    "REF MULT 1",            // 17
    "REF MULT 2",            // 18
    "REF MULT 3",            // 19
    "REF MULT 4",            // 20
    "BYPASS PLL",            // 21
    "PLL RANGE",             // 22
    "-",                     // 23
    "DIG PD",                // 24
    "DAC PD",                // 25
    "Q DAC PD",              // 26
    "RESERVED",              // 27
    "COMP PD",               // 28
    "-",                     // 29
    "-",                     // 30
    "-",                     // 31
}};
constexpr int ControlModeBits = 3;
constexpr int ControlMultiplierBits = 5;

// ---- Value limits ---------------------------------------------------------

// Generator values: the upper limits where values are entered (the lower is 0).
constexpr std::int32_t MaxFrequencyHz = 99999999;
constexpr std::int32_t MaxAmplitude = std::int32_t(RegisterMaximum(Registers[cmdAmplitudeI])); // 4095
constexpr std::int32_t MaxFrequencyStepHz = 25000000;
constexpr std::int32_t MaxStepSleepMs = 10000;
// The amplitude setters refuse anything the 12-bit multiplier cannot hold.
constexpr std::int32_t AmplitudeLimit = MaxAmplitude + 1; // 4096
static_assert(MaxAmplitude == 4095);

// Upper bounds of the direct register panel, one per register it writes.
// They are the board software's bounds, not the registers' widths: the ramp
// rate clock takes the frequencies' bound, the keying ramp rate 1048275, the
// QDAC 4096; the panel refuses what the register cannot hold after bounding.
struct TDirectBound {
    TCommand Command;
    std::int32_t UpperBound;
};
constexpr std::int32_t DirectFrequencyBound = 100000000;
constexpr std::array<TDirectBound, 10> DirectBounds{{
    {cmdPhase1, 16383},
    {cmdPhase2, 16383},
    {cmdFrequency1, DirectFrequencyBound},
    {cmdFrequency2, DirectFrequencyBound},
    {cmdDeltaFrequency, DirectFrequencyBound},
    {cmdRampRateClock, DirectFrequencyBound},
    {cmdOSKRampRate, 1048275},
    {cmdQDAC, 4096},
    {cmdAmplitudeI, MaxAmplitude},
    {cmdAmplitudeQ, MaxAmplitude},
}};

constexpr std::int32_t DirectBoundOf(TCommand command)
{
    for (const TDirectBound& bound : DirectBounds)
        if (bound.Command == command)
            return bound.UpperBound;
    return 0;
}

} // namespace uAd9854Df
