// Text to signed 32-bit integer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/StrToInt.h"

namespace {

struct TValidCase {
    std::string Text;
    std::int32_t Value;
};

TEST(StrToInt, AcceptsDecimalAndHexadecimal)
{
    // Leading blanks and tabs are skipped, and any number of leading zeros is allowed. A sign may
    // come before any of the hex prefixes $, x, X, 0x or 0X, and the hex digits may be in either
    // case.
    const TValidCase cases[] = {
        {"0", 0},
        {"-0", 0},
        {"123", 123},
        {"+5", 5},
        {"-5", -5},
        {"   42", 42},
        {"\t 7", 7},
        {"000000000000012", 12},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"$FF", 255},
        {"$ff", 255},
        {"xFF", 255},
        {"XfF", 255},
        {"0xFF", 255},
        {"0X1f", 31},
        {"-$10", -16},
        {"+0x10", 16},
        {"  -x10", -16},
        {"$00000000000FF", 255},
        {"$7FFFFFFF", INT32_MAX},
    };
    // StrToInt and TryStrToInt must agree on every valid text, and the Try form must store the
    // value it reports.
    for (const TValidCase& c : cases) {
        EXPECT_EQ(platform::StrToInt(c.Text), c.Value) << "'" << c.Text << "'";
        std::int32_t value = 0;
        EXPECT_TRUE(platform::TryStrToInt(c.Text, value));
        EXPECT_EQ(value, c.Value);
    }
}

// Hexadecimal text has the same signed 32-bit range as decimal text.
TEST(StrToInt, HexadecimalMustFitTheSigned32BitRange)
{
    const TValidCase cases[] = {
        {"$7FFFFFFF", INT32_MAX},
        {"-$80000000", INT32_MIN},
        {"-0x7fffffff", -INT32_MAX},
    };
    for (const TValidCase& c : cases)
        EXPECT_EQ(platform::StrToInt(c.Text), c.Value) << "'" << c.Text << "'";
    // The range is signed for hex as well. "$80000000" is refused, but "-$80000000" gives
    // INT32_MIN because the sign is applied within the range.
    for (const char* tooLarge : {"$80000000", "$FFFFFFFF", "-$80000001", "-$FFFFFFFF", "$100000000"})
        EXPECT_THROW(platform::StrToInt(tooLarge), platform::EConvertError) << tooLarge;
}

TEST(StrToInt, RejectsEverythingElseWithTheTextInTheMessage)
{
    // Trailing blanks, a bare sign or prefix, doubled signs or prefixes, decimal points, exponents
    // and binary prefixes are all refused, as is any value outside the signed 32-bit range.
    const std::string cases[] = {
        "",           " ",          "abc",        "12a",  "1 ",    " 1 2",  "2147483648", "-2147483649",
        "5000000000", "99999999999999999999",     "$",    "0x",    "x",     "+",          "-",
        "--1",        "+-1",        "- 1",        "1.5",  "1,5",   "1e3",   "$G",         "0x-1",
        "$ FF",       "0x0x1",      "$$1",        "0b101", "\xEF\xBB\xBF" "1"};
    for (const std::string& text : cases) {
        try {
            platform::StrToInt(text);
            ADD_FAILURE() << "'" << text << "' converted";
        } catch (const platform::EConvertError& error) {
            EXPECT_EQ(std::string(error.what()), "'" + text + "' is not a valid integer value");
        }
        // The value 77 serves as a marker: a failed TryStrToInt must leave its output argument
        // untouched.
        std::int32_t value = 77;
        EXPECT_FALSE(platform::TryStrToInt(text, value)) << "'" << text << "'";
        EXPECT_EQ(value, 77) << "a failed conversion leaves the value";
    }
    std::int32_t value = 0;
    // The string holds two characters, "1" and a NUL. This shows that the parser uses the string's
    // length rather than stopping at a terminator.
    EXPECT_FALSE(platform::TryStrToInt(std::string("1\0", 2), value)) << "nothing may follow the digits";
}

} // namespace
