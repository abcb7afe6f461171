#include "logic/uGoTo.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "logic/uFnc.h"
#include "logic/uQuantity.h"

namespace uGoTo {

namespace {

// "455k" and "10.7M": the letter alone after the number scales it.
std::optional<double> LetterScaled(std::string_view text)
{
    text = uQuantity::TrimBlanks(text);
    if (text.empty())
        return std::nullopt;
    double factor = 0;
    switch (text.back()) {
    case 'k': case 'K': factor = 1e3; break;
    case 'M': case 'm': factor = 1e6; break;
    default: return std::nullopt;
    }
    const auto quantity = uQuantity::Parse(text.substr(0, text.size() - 1));
    if (!quantity || quantity->Unit != uQuantity::TUnit::None)
        return std::nullopt;
    return quantity->Number * factor;
}

// The number in the unit of the kind, before the check for a whole value.
std::optional<double> InKindUnit(std::string_view text, std::int32_t kind)
{
    if (const auto scaled = LetterScaled(text))
        return scaled;
    const auto quantity = uQuantity::Parse(text);
    if (!quantity)
        return std::nullopt;
    if (uFnc::IsFrequencyKind(kind))
        return uQuantity::FrequencyHz(*quantity);
    if (uFnc::IsValueKind(kind) && uFnc::UnitOf(kind) == uFnc::vuMs) {
        // A bare number is ms, as on the keypad.
        if (quantity->Unit == uQuantity::TUnit::None)
            return quantity->Number;
        const auto seconds = uQuantity::TimeSeconds(*quantity);
        return seconds ? std::optional<double>(*seconds * 1e3) : std::nullopt;
    }
    // Amplitudes are plain steps.
    if (quantity->Unit != uQuantity::TUnit::None)
        return std::nullopt;
    return quantity->Number;
}

} // namespace

std::optional<std::int64_t> ParseValue(std::string_view text, std::int32_t kind)
{
    const auto number = InKindUnit(text, kind);
    // 9e15 keeps every whole number exact in a double and fits 64 bits.
    if (!number || *number < 0 || *number > 9e15)
        return std::nullopt;
    const double whole = std::round(*number);
    // "10.7M" comes out of binary arithmetic a hair off 10700000: allow that
    // much, never a real fraction of the unit.
    if (std::fabs(*number - whole) > 1e-9 * std::max(1.0, whole))
        return std::nullopt;
    return static_cast<std::int64_t>(whole);
}

std::optional<TKeypadPath> KeypadPathFor(std::int64_t value)
{
    if (value < 0)
        return std::nullopt;
    // The set keys, largest unit first.
    for (auto row = uFnc::UnitKeys.rbegin(); row != uFnc::UnitKeys.rend(); ++row) {
        const uFnc::TUnitKey& key = *row;
        if (key.Operation != uFnc::TUnitOperation::Set)
            continue;
        if (value % key.Unit != 0 && key.Unit != 1)
            continue;
        const std::int64_t entry = value / key.Unit;
        if (entry > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        // Zero is entered as "0" with n.
        if (value == 0 && key.Unit != 1)
            continue;
        return TKeypadPath{std::to_string(entry), key.Code};
    }
    return std::nullopt;
}

} // namespace uGoTo
