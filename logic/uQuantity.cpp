/*
 * Parses text as a number followed by an optional unit suffix, and converts the result to Hz or to
 * seconds. NumberLength finds where the number ends from the grammar alone. Parse hands exactly
 * that span to from_chars and matches the trimmed rest against the suffix table in any case.
 * FrequencyHz and TimeSeconds both accept a value with no unit and refuse a unit of the other
 * kind.
 */
#include "logic/uQuantity.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace uQuantity {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Length of the number at the start of text: [+-] digits [. digits] [E [+-] digits],
// with at least one mantissa digit; 0 when there is none.
std::size_t NumberLength(std::string_view text)
{
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    // Digits before and after the point count together, so "5." and ".5" are numbers, but "." and
    // "+" alone are not.
    std::size_t digits = 0;
    for (; at < text.size() && IsDigit(text[at]); ++at)
        ++digits;
    if (at < text.size() && text[at] == '.') {
        ++at;
        for (; at < text.size() && IsDigit(text[at]); ++at)
            ++digits;
    }
    if (digits == 0)
        return 0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        // Example: in "1.5e6" the E sits at 3, the exponent digit at 4, and the length comes to 5.
        std::size_t exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        std::size_t exponentDigits = 0;
        for (; exponent < text.size() && IsDigit(text[exponent]); ++exponent)
            ++exponentDigits;
        // "5E" alone is no exponent: the E would have to be a unit, and none starts so.
        if (exponentDigits == 0)
            return 0;
        at = exponent;
    }
    return at;
}

struct TSuffix {
    std::string_view Name;
    TUnit Unit;
};
// Each entry is compared with the whole upper-cased rest, so "kHz", "KHZ" and "khz" all give kHz,
// while "k" or "Hz/s" match nothing.
constexpr std::array<TSuffix, 5> Suffixes{{
    {"HZ", TUnit::Hz},
    {"KHZ", TUnit::kHz},
    {"MHZ", TUnit::MHz},
    {"S", TUnit::s},
    {"MS", TUnit::ms},
}};

std::optional<TUnit> SuffixUnit(std::string_view text)
{
    // An empty rest means a bare number, which is accepted with no unit.
    if (text.empty())
        return TUnit::None;
    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const TSuffix& suffix : Suffixes)
        if (upper == suffix.Name)
            return suffix.Unit;
    return std::nullopt;
}

} // namespace

std::optional<TQuantity> Parse(std::string_view text)
{
    text = TrimBlanks(text);
    const std::size_t length = NumberLength(text);
    if (length == 0)
        return std::nullopt;
    // from_chars takes no leading '+'.
    std::string number(text.substr(text.front() == '+' ? 1 : 0, length - (text.front() == '+' ? 1 : 0)));
    TQuantity quantity;
    // The span is exactly what NumberLength measured, so from_chars must consume all of it; a
    // value out of the double's range gives an error and is refused, and so does any value that is
    // not finite.
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), quantity.Number);
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(quantity.Number))
        return std::nullopt;
    // Example: " 125 kHz " trims to "125 kHz", the number takes 3 characters, and the rest " kHz"
    // trims to "kHz", which gives {125, kHz}.
    const std::optional<TUnit> unit = SuffixUnit(TrimBlanks(text.substr(length)));
    if (!unit)
        return std::nullopt;
    quantity.Unit = *unit;
    return quantity;
}

bool StartsWithNumber(std::string_view text)
{
    return NumberLength(TrimBlanks(text)) > 0;
}

std::optional<double> FrequencyHz(const TQuantity& quantity)
{
    switch (quantity.Unit) {
    case TUnit::None:
    case TUnit::Hz:
        return quantity.Number;
    case TUnit::kHz:
        // Example: {125, kHz} gives 125000 Hz.
        return quantity.Number * 1e3;
    case TUnit::MHz:
        return quantity.Number * 1e6;
    case TUnit::s:
    case TUnit::ms:
        break;
    }
    return std::nullopt;
}

std::optional<double> TimeSeconds(const TQuantity& quantity)
{
    switch (quantity.Unit) {
    case TUnit::None:
    case TUnit::s:
        return quantity.Number;
    case TUnit::ms:
        // Example: {20, ms} gives 0.02 s.
        return quantity.Number / 1e3;
    case TUnit::Hz:
    case TUnit::kHz:
    case TUnit::MHz:
        break;
    }
    return std::nullopt;
}

} // namespace uQuantity
