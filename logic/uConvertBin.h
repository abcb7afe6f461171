#pragma once
#include <cstdint>
#include <string>

namespace uConvertBin {

// Text of binary digits, first character most significant. Each character is
// taken as a one-digit decimal number and OR-ed in; a non-digit throws
// platform::EConvertError.
std::int32_t BinToInt(const std::string& text);

} // namespace uConvertBin
