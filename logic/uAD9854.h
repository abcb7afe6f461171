#pragma once
// The AD9854 register image and the register writes that turn user values into
// command frames. The chip is never read back: RegisterImage is the only record
// of what it holds.
#include <array>
#include <cstdint>
#include <functional>

#include "logic/uAd9854Df.h"

namespace uAD9854 {

// Command byte, six data bytes (most significant first, zero padded), check byte.
using CommandFrame = std::array<std::uint8_t, 8>;

// Command numbers and the control register's bits, as the device table names them.
using uAd9854Df::TCommand;
using enum uAd9854Df::TCommand;
using uAd9854Df::TControlBit;
using enum uAd9854Df::TControlBit;

// Frames carry no start marker: the board drops a partial frame after this
// much silence on the line and takes the next byte as a new frame. A frame
// takes about 8 ms at 9600 baud, so a sender never pauses this long inside one.
constexpr int ResyncPauseMs = 50;

// Indexed by the parallel register address 0x00-0x27, most significant byte of
// each register at the lowest address.
extern std::array<std::uint8_t, uAd9854Df::RegisterImageSize> RegisterImage;
// Amplifier relay flag sent with command 14 (1 when non-zero).
extern std::uint8_t RelayState;

// Takes every frame WriteRegister builds; empty until the transport installs itself.
extern std::function<void(const CommandFrame&)> SendFrame;
// Called before every change of frequency tuning word 1.
extern std::function<void()> OnFreq1Write;

void InitRegisters();
void WriteRegister(std::uint16_t command);

void WriteFrequencyWord1(std::int64_t word);
void WriteFrequencyWord2(std::int64_t word);
void WriteDeltaFrequencyWord(std::int64_t word);

// Tuning word for a frequency in Hz at the system clock, rounded exactly
// as the board's reference software rounds it (extended-precision steps).
std::int64_t FrequencyToWord(std::int32_t frequency);

void SetFrequency1(std::int32_t frequency);
void SetFrequency2(std::int32_t frequency);
void SetDeltaFrequency(std::int32_t frequency);
void SetPhase1(std::uint16_t value);
void SetPhase2(std::uint16_t value);
void SetAmplitudeI(std::uint16_t value);
void SetAmplitudeQ(std::uint16_t value);
void SetRampRateClock(std::uint32_t value);
void SetOSKRampRate(std::uint32_t value);
void SetQDAC(std::uint16_t value);
void ResetDevice();
void SetRelay(std::uint8_t on);

} // namespace uAD9854
