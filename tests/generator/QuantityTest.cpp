/*
 * Checks that uQuantity::Parse reads numbers with optional frequency or time units and that
 * converting to Hz or seconds refuses the wrong kind of unit. Hz and Seconds chain parsing and
 * conversion, giving nullopt when either step fails.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "logic/uQuantity.h"

namespace {

std::optional<double> Hz(const std::string& text)
{
    const auto quantity = uQuantity::Parse(text);
    return quantity ? uQuantity::FrequencyHz(*quantity) : std::nullopt;
}

std::optional<double> Seconds(const std::string& text)
{
    const auto quantity = uQuantity::Parse(text);
    return quantity ? uQuantity::TimeSeconds(*quantity) : std::nullopt;
}

TEST(Quantity, FrequenciesWithAndWithoutUnits)
{
    // Units match in any case, with or without spaces or a tab before them, and combine with
    // signs, exponents and a bare leading or trailing point.
    const std::pair<std::string, double> cases[] = {
        {"1000", 1000},       {"125 kHz", 125000}, {"125KHZ", 125000},  {"1.5 MHz", 1.5e6},
        {"1.5mhz", 1.5e6},    {"10 Hz", 10},       {"1e6", 1e6},        {"1.5E+3 kHz", 1.5e6},
        {" +2.5e-1 ", 0.25},  {"-3", -3},          {".5", 0.5},         {"5.", 5},
        {"7\tHZ", 7},         {"0", 0},
    };
    for (const auto& [text, hz] : cases)
        EXPECT_EQ(Hz(text), hz) << text;
}

TEST(Quantity, TimesWithAndWithoutUnits)
{
    EXPECT_EQ(Seconds("0.02"), 0.02);
    EXPECT_EQ(Seconds("20 ms"), 0.02);
    EXPECT_EQ(Seconds("20MS"), 0.02);
    EXPECT_EQ(Seconds("2 s"), 2.0);
}

TEST(Quantity, MalformedTextAndWrongUnitsAreRefused)
{
    for (const std::string text : {"", " ", "abc", "1x", "1 2", "1e", "E5", ".", "+", "1..2", "1 kHz x",
                                   "--1", "1e999", "5 kz", "0x10", "1,5"}) {
        EXPECT_FALSE(uQuantity::Parse(text)) << text;
    }
    // Both texts parse; only the conversion to the other kind of quantity refuses them.
    EXPECT_EQ(Hz("5 ms"), std::nullopt);
    EXPECT_EQ(Seconds("5 kHz"), std::nullopt);
}

} // namespace
