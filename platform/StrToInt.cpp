#include "platform/StrToInt.h"

#include <optional>
#include <string_view>

namespace platform {

EConvertError::EConvertError(const std::string& text)
    : std::runtime_error("'" + text + "' is not a valid integer value")
{
}

namespace {

struct TNumberText {
    bool negative = false;
    unsigned base = 10;
    std::string_view digits;
};

// Splits the text into sign, base and digit run; blanks are allowed only in front.
TNumberText SplitNumber(std::string_view text)
{
    TNumberText number;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        number.negative = text.front() == '-';
        text.remove_prefix(1);
    }
    for (std::string_view prefix : {"$", "0x", "0X", "x", "X"}) {
        if (text.substr(0, prefix.size()) == prefix) {
            number.base = 16;
            text.remove_prefix(prefix.size());
            break;
        }
    }
    number.digits = text;
    return number;
}

std::optional<unsigned> DigitValue(char c, unsigned base)
{
    unsigned value = 0;
    if (c >= '0' && c <= '9')
        value = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
        value = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
        value = static_cast<unsigned>(c - 'A' + 10);
    else
        return std::nullopt;
    if (value >= base)
        return std::nullopt;
    return value;
}

// Magnitude of the digit run, or nothing when it is empty, holds another
// character or exceeds the limit.
std::optional<std::uint64_t> Magnitude(std::string_view digits, unsigned base, std::uint64_t limit)
{
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        const auto digit = DigitValue(c, base);
        if (!digit)
            return std::nullopt;
        value = value * base + *digit;
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

} // namespace

// Decimal or hexadecimal, the value must lie within -2147483648 ... 2147483647:
// $7FFFFFFF and -$80000000 convert, $80000000 and $FFFFFFFF do not.
bool TryStrToInt(const std::string& text, std::int32_t& value)
{
    const TNumberText number = SplitNumber(text);
    const std::uint64_t limit = number.negative ? 0x80000000u : 0x7FFFFFFFu;
    const auto magnitude = Magnitude(number.digits, number.base, limit);
    if (!magnitude)
        return false;
    const auto pattern = static_cast<std::uint32_t>(*magnitude);
    value = static_cast<std::int32_t>(number.negative ? 0u - pattern : pattern);
    return true;
}

std::int32_t StrToInt(const std::string& text)
{
    std::int32_t value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError(text);
    return value;
}

} // namespace platform
