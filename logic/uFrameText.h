#pragma once
// Frames and register values in words, for a person reading a trace: the
// panel's frame trace and the virtual board's log both speak this way.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "logic/uAD9854.h"

namespace uFrameText {

// printf-style formatting into a string of at most 127 characters.
std::string Format(const char* format, auto... args)
{
    char text[128];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// "02 00 DA 74": bytes in hexadecimal with a separator between them.
std::string HexBytes(const std::uint8_t* bytes, std::size_t count, const char* separator = " ");

// "0x00DA740DA741 = 1000000.000 Hz": a register's data bytes and their meaning;
// a command without data shows its meaning alone.
std::string ValueText(const uAd9854Df::TRegister& reg, const std::uint8_t* data);

// "FTW1 0x00DA740DA741 = 1000000.000 Hz": a frame's command and what it carries.
std::string FrameMeaning(const uAD9854::CommandFrame& frame);

// Tuning word (48 bits, taken as unsigned or as two's complement) to Hz at the system clock.
double FrequencyOfWord(std::uint64_t word, bool isSigned);

} // namespace uFrameText
