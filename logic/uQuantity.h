#pragma once
// Numbers with units as lab instruments take them: "125 kHz", "125KHZ",
// "1.5e6", "20 ms". One grammar for the remote interface and the files and
// fields that promise the same units.
#include <optional>
#include <string_view>

#include "platform/Blanks.h"

namespace uQuantity {

// The project's one blank rule, for the parsers that read quantities.
using platform::IsBlank;
using platform::TrimBlanks;

enum class TUnit { None, Hz, kHz, MHz, s, ms };

struct TQuantity {
    double Number = 0;  // as written, before the unit
    TUnit Unit = TUnit::None;
};

// A decimal number with optional sign, fraction and exponent, then an optional
// unit suffix (HZ, KHZ, MHZ, S, MS; any case, blanks allowed before it).
// Blanks around the whole are ignored. nullopt when anything else is there.
std::optional<TQuantity> Parse(std::string_view text);
// True when the text begins with a number, whatever follows: a quantity with a
// suffix Parse does not know rather than no quantity at all.
bool StartsWithNumber(std::string_view text);

// The quantity as a frequency in Hz (no unit means Hz; MHZ is megahertz, as
// instruments read it for frequencies). nullopt for a time unit.
std::optional<double> FrequencyHz(const TQuantity& quantity);
// The quantity as a time in seconds (no unit means seconds). nullopt for a
// frequency unit.
std::optional<double> TimeSeconds(const TQuantity& quantity);

} // namespace uQuantity
