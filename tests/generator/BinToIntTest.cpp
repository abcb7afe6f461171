/*
 * Checks that BinToInt reads a digit string as a binary number whose first character is the most
 * significant bit, and that any non-digit character raises the platform's integer conversion error
 * naming that character.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logic/uConvertBin.h"
#include "platform/StrToInt.h"

namespace {

TEST(BinToInt, ReadsBinaryDigitsFirstCharacterMostSignificant)
{
    // Each digit is OR-ed into the result shifted left by one: "19" gives (1 << 1) | 9 = 11, and
    // thirty-two ones wrap to -1.
    const std::vector<std::pair<std::string, std::int32_t>> cases = {
        {"", 0},
        {"00000000", 0},
        {"00010001", 17},
        {"11111111", 255},
        {"10000000", 128},
        {"1", 1},
        {"0000000000000000000000000000000000000001", 1},  // leading zeros of any length
        {std::string(32, '1'), -1},
        {"1" + std::string(31, '0'), std::int32_t(0x80000000u)},
        // Other digits are OR-ed into the shifted result, not added.
        {"13", 3},
        {"33", 7},
        {"19", 11},
        {"2", 2},
        {"0009", 9},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(uConvertBin::BinToInt(text), value) << text;
}

TEST(BinToInt, ANonDigitRaisesTheIntegerConversionError)
{
    for (const std::string text : {"1a", "a", " ", "1 0", "-1", "+1", "$"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(uConvertBin::BinToInt(text), platform::EConvertError);
    }
    // The message quotes the first character that is not a digit.
    try {
        uConvertBin::BinToInt("10x1");
        ADD_FAILURE() << "no error";
    } catch (const platform::EConvertError& error) {
        EXPECT_EQ(std::string(error.what()), "'x' is not a valid integer value");
    }
}

} // namespace
