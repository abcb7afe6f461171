#include "logic/uUnitText.h"

#include <algorithm>
#include <limits>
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
    std::string fraction = std::to_string(value % divisor + divisor).substr(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    if (!fraction.empty())
        text += "." + fraction;
    return text;
}

bool IsFrequencyKind(std::int32_t kind)
{
    return kind == uFnc::vkFreqStart || kind == uFnc::vkFreqStop || kind == uFnc::vkFreqStep;
}

struct TSetKey {
    std::int32_t Code;
    const char* Caption;
    std::int64_t Unit;
};
constexpr TSetKey SetKeys[] = {
    {14, "n", 1},         {14010, "10n", 10},     {14100, "100n", 100}, {15, "kn", 1000},
    {15010, "10kn", 10000}, {15100, "100kn", 100000}, {16, "Mn", 1000000},
};

// The entry as the keypad takes it: decimal digits up to 2147483647.
std::optional<std::int32_t> EntryNumber(const std::string& entry)
{
    if (entry.empty())
        return std::nullopt;
    std::int64_t number = 0;
    for (char digit : entry) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        number = number * 10 + (digit - '0');
        if (number > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
    }
    return static_cast<std::int32_t>(number);
}

} // namespace

std::string Frequency(std::int64_t hz)
{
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
    if (IsFrequencyKind(kind))
        return Frequency(value);
    if (kind == uFnc::vkStepSleep)
        return std::to_string(value) + " ms";
    if (kind == uFnc::vkAmplI || kind == uFnc::vkAmplQ)
        return std::to_string(value) + " steps";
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
    const TSetKey* key = std::find_if(std::begin(SetKeys), std::end(SetKeys),
                                      [unitKey](const TSetKey& candidate) { return candidate.Code == unitKey; });
    const std::optional<std::int32_t> number = EntryNumber(entry);
    if (key == std::end(SetKeys) || !number)
        return {};
    const std::string prefix = sign ? std::string(1, sign) : std::string();
    const std::int64_t amount = std::int64_t(*number) * key->Unit;
    std::string text = prefix + entry + " -> " + prefix + key->Caption + " = " + prefix;
    if (!uFnc::IsValueKind(kind))
        return text + std::to_string(amount);
    const std::int64_t max = uFnc::MaxValueOf(kind);
    if (!sign && amount > max)
        return text + Value(kind, max) + " (max)";
    return text + Value(kind, amount);
}

} // namespace uUnitText
