#include "logic/uConvertBin.h"

#include "platform/StrToInt.h"

namespace uConvertBin {

std::int32_t BinToInt(const std::string& text)
{
    std::uint32_t result = 0;  // unsigned: long texts shift bits out instead of overflowing
    for (char digit : text)
        result = (result << 1) | static_cast<std::uint32_t>(platform::StrToInt(std::string(1, digit)));
    return static_cast<std::int32_t>(result);
}

} // namespace uConvertBin
