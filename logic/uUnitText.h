#pragma once
// Generator values as a person reads them: "125 kHz", "10.7 MHz", "4095 steps",
// "20 ms", and what a unit key would do with the keypad's entry.
#include <cstdint>
#include <string>

namespace uUnitText {

// "0 Hz", "999 Hz", "125 kHz", "1.25 kHz", "10.7 MHz", "99.999999 MHz":
// the largest unit that keeps a digit before the point, no trailing zeros.
std::string Frequency(std::int64_t hz);

// A value of a kind in its unit; frequencies as Frequency does.
std::string Value(std::int32_t kind, std::int64_t value);

// The kind's limits, e.g. "0 ... 99.999999 MHz", "0 ... 4095 steps".
std::string Limits(std::int32_t kind);

// What a unit key would do with the entry for the selected kind, e.g.
// "125 -> kn = 125 kHz", "+5 -> +kn = +5 kHz", "4295 -> Mn = 99.999999 MHz (max)".
// sign is '+', '-' or 0 for a set key; unitKey is a set key (uFnc::kcSet1 ...).
// Empty when the entry is not a number the keypad takes.
std::string UnitKeyPreview(const std::string& entry, char sign, std::int32_t unitKey, std::int32_t kind);

} // namespace uUnitText
