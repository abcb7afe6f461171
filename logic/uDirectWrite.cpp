/*
 * Turns a typed register text into a write plan: it parses the text, caps the value at the
 * command's direct bound, then refuses any value above what the register holds.
 */
#include "logic/uDirectWrite.h"

#include <algorithm>

#include "platform/StrToInt.h"

namespace uDirectWrite {

TDirectWrite Plan(uAd9854Df::TCommand command, const std::string& caption, const std::string& text)
{
    std::int32_t typed = 0;
    if (!platform::TryStrToInt(text, typed))
        return {false, 0, caption + ": " + platform::EConvertError(text).what() + ", nothing written"};
    // Only the upper side is capped, so a negative value passes through unchanged.
    const std::int32_t value = std::min(typed, uAd9854Df::DirectBoundOf(command));
    const std::string line = caption + " = " + std::to_string(value);
    const std::int64_t maximum = uAd9854Df::RegisterMaximum(uAd9854Df::Registers[command]);
    // The comparison is done in 64 bits, because the register maximum can exceed the 32-bit value
    // range.
    if (value > maximum)
        return {false, value, line + ": the register holds 0 ... " + std::to_string(maximum) + ", nothing written"};
    return {true, value, line};
}

} // namespace uDirectWrite
