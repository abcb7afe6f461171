/*
 * Formats generator values for display with integer arithmetic only. Frequencies are scaled to Hz,
 * kHz or MHz, and other value kinds get the unit uFnc gives them. Value feeds both Limits and
 * UnitKeyPreview, so all three show a number the same way.
 */
#include "logic/uUnitText.h"

#include <optional>

#include "logic/uFnc.h"

namespace uUnitText {

namespace {

// value / 10^decimals with the needless zeros of the fraction dropped.
std::string Scaled(std::int64_t value, int decimals)
{
    std::int64_t divisor = 1;
    for (int i = 0; i < decimals; ++i)
        divisor *= 10;
    std::string text = std::to_string(value / divisor);
    // Adding divisor pads the remainder with leading zeros before the leading 1 is cut: 1250 with
    // 3 decimals gives "1" and "1250" -> "250" -> "25", so "1.25". value must not be negative.
    std::string fraction = std::to_string(value % divisor + divisor).substr(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    if (!fraction.empty())
        text += "." + fraction;
    return text;
}

} // namespace

std::string Frequency(std::int64_t hz)
{
    // The sign is split off so that Scaled only sees the magnitude; -1500 becomes "-1.5 kHz".
    const std::string sign = hz < 0 ? "-" : "";
    const std::int64_t size = hz < 0 ? -hz : hz;
    if (size >= 1000000)
        return sign + Scaled(size, 6) + " MHz";
    if (size >= 1000)
        return sign + Scaled(size, 3) + " kHz";
    return sign + std::to_string(size) + " Hz";
}

std::string Value(std::int32_t kind, std::int64_t value)
{
    if (!uFnc::IsValueKind(kind))
        return std::to_string(value);
    switch (uFnc::UnitOf(kind)) {
    case uFnc::vuHz: return Frequency(value);
    case uFnc::vuSteps: return std::to_string(value) + " steps";
    case uFnc::vuMs: return std::to_string(value) + " ms";
    }
    return std::to_string(value);
}

std::string Limits(std::int32_t kind)
{
    if (!uFnc::IsValueKind(kind))
        return {};
    return "0 ... " + Value(kind, uFnc::MaxValueOf(kind));
}

std::string UnitKeyPreview(const std::string& entry, char sign, std::int32_t unitKey, std::int32_t kind)
{
    const uFnc::TUnitOperation operation = sign == '+'   ? uFnc::TUnitOperation::Add
                                           : sign == '-' ? uFnc::TUnitOperation::Subtract
                                                         : uFnc::TUnitOperation::Set;
    const uFnc::TUnitKey* setKey = uFnc::FindUnitKey(unitKey);
    const uFnc::TUnitKey* key = uFnc::SameUnitKey(unitKey, operation);
    const std::optional<std::int32_t> number = uFnc::KeypadValue(entry);
    if (!setKey || setKey->Operation != uFnc::TUnitOperation::Set || !key || !number)
        return {};
    const std::string prefix = sign ? std::string(1, sign) : std::string();
    // Widened to 64 bits before multiplying, so an int32 entry times the key's unit cannot
    // overflow.
    const std::int64_t amount = std::int64_t(*number) * key->Unit;
    std::string text = prefix + entry + " -> " + key->Caption + " = " + prefix;
    if (!uFnc::IsValueKind(kind))
        return text + std::to_string(amount);
    const std::int64_t max = uFnc::MaxValueOf(kind);
    // Only a set is clipped to the kind's maximum and marked; an add or subtract shows its signed
    // step unclipped.
    if (!sign && amount > max)
        return text + Value(kind, max) + " (max)";
    return text + Value(kind, amount);
}

} // namespace uUnitText
