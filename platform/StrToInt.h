#pragma once
// Text to signed 32-bit integer: leading blanks, optional sign, decimal digits
// or hexadecimal after "$", "x", "X", "0x" or "0X"; nothing may follow.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {

class EConvertError : public std::runtime_error {
public:
    // Message: '<text>' is not a valid integer value
    explicit EConvertError(const std::string& text);
};

std::int32_t StrToInt(const std::string& text);
bool TryStrToInt(const std::string& text, std::int32_t& value);

} // namespace platform
