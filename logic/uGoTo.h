#pragma once
// The "Go to" field: a value typed with its unit ("10.7M", "455k", "1e6",
// "125 kHz", "20 ms") and the keypad keys that enter it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace uGoTo {

// The value of the text in the unit of the value kind (Hz for frequencies,
// steps for amplitudes, ms for the dwell). Besides the units of uQuantity the
// field takes a bare "k" (kilo) or "M" (mega) after the number; "m" means mega
// too, as the keypad's m key does. nullopt for anything else: no number, a
// unit that does not fit the kind, a negative value or a fraction of the unit.
std::optional<std::int64_t> ParseValue(std::string_view text, std::int32_t kind);

// Digits and one set key (n, 10n, 100n, kn, 10kn, 100kn, Mn) that enter the
// value on the keypad, with the largest unit that divides it. nullopt when
// the digits would not fit the keypad's entry.
struct TKeypadPath {
    std::string Entry;
    std::int32_t UnitKey = 0;
};
std::optional<TKeypadPath> KeypadPathFor(std::int64_t value);

} // namespace uGoTo
