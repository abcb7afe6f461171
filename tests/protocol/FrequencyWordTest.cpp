// The frequency-to-tuning-word conversion must reproduce the x87 extended
// precision steps of the reference software bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "logic/uAD9854.h"

namespace {

constexpr std::uint64_t Low48 = (std::uint64_t(1) << 48) - 1;
constexpr std::int64_t SystemClock = 300000000;

std::uint64_t Register48(std::int64_t word)
{
    return static_cast<std::uint64_t>(word) & Low48;
}

// f * 2^48 / 300 MHz rounded once, exactly (the quotient is never exactly one
// half: the divisor reduced by the power of two is odd).
std::int64_t ExactlyRounded(std::int32_t f)
{
    using int128 = __int128;
    const int128 numerator = int128(f) << 48;
    const int128 magnitude = numerator < 0 ? -numerator : numerator;
    int128 word = magnitude / SystemClock;
    if (2 * (magnitude % SystemClock) > SystemClock)
        ++word;
    return static_cast<std::int64_t>(numerator < 0 ? -word : word);
}

// The same formula carried out wholly in double precision.
std::int64_t InDoublePrecision(std::int32_t f)
{
    const double quotient = 281474976710656.0 / 300000000.0;
    return std::llrint(quotient * static_cast<double>(f));
}

// The reference steps on the x87 unit: extended quotient and product, stored
// as a double, rounded to an integer.
std::int64_t InExtendedPrecision(std::int32_t f)
{
    volatile long double twoTo48 = 281474976710656.0L;
    const long double quotient = twoTo48 / 300000000.0L;
    const long double product = quotient * static_cast<long double>(f);
    return std::llrint(static_cast<double>(product));
}

// Small ranges around zero and the wrap point, random frequencies over the
// whole signed range, and frequencies whose exact quotient lies close to one
// half, where the double rounding decides the last bit.
std::vector<std::int32_t> FrequencyTable()
{
    std::vector<std::int32_t> table;
    for (std::int32_t f = -100000; f <= 100000; ++f)
        table.push_back(f);
    for (std::int32_t f = 299990000; f <= 300010000; ++f)
        table.push_back(f);
    std::mt19937 random(20240611);
    std::uniform_int_distribution<std::int32_t> anyValue(std::numeric_limits<std::int32_t>::min(),
                                                         std::numeric_limits<std::int32_t>::max());
    std::uniform_int_distribution<std::int32_t> panelRange(-99999999, 99999999);
    for (int i = 0; i < 400000; ++i) {
        table.push_back(anyValue(random));
        table.push_back(panelRange(random));
    }
    // Remainder of f * 2^48 modulo the clock, advanced one frequency at a time.
    const std::int64_t step = static_cast<std::int64_t>((std::uint64_t(1) << 48) % SystemClock);
    std::int64_t remainder = 0;
    for (std::int32_t f = 0; f < 100000000; ++f, remainder = (remainder + step) % SystemClock) {
        if (std::llabs(2 * remainder - SystemClock) < SystemClock / 2000) {
            table.push_back(f);
            table.push_back(-f);
        }
    }
    table.push_back(std::numeric_limits<std::int32_t>::min());
    table.push_back(std::numeric_limits<std::int32_t>::max());
    return table;
}

struct TWordCase {
    std::int32_t Frequency;
    std::uint64_t Register;
};

TEST(FrequencyToWord, GivesTheKnownRegisterContents)
{
    const TWordCase cases[] = {
        {0, 0},
        {1, 938250},
        {1000000, 0x00DA740DA741},
        {10000000, 0x088888888889},
        {100000000, 0x555555555555},
        {150000000, 0x800000000000},
        // exactly 13706894054136.5007; the double in between lands on one half
        {14609001, 13706894054136},
        {2000000, 0x01B4E81B4E82},
        {-1, 0xFFFFFFF1AEF6},
        {-1000000, 0xFF258BF258BF},
        {300000000, 0},
    };
    for (const TWordCase& c : cases)
        EXPECT_EQ(Register48(uAD9854::FrequencyToWord(c.Frequency)), c.Register) << c.Frequency << " Hz";
}

TEST(FrequencyToWord, MatchesExtendedPrecisionOverALargeTable)
{
    if constexpr (std::numeric_limits<long double>::digits != 64) {
        GTEST_SKIP() << "long double is not the 80-bit extended format here";
    } else {
        const std::vector<std::int32_t> table = FrequencyTable();
        ASSERT_GE(table.size(), 1000000u);
        std::size_t mismatches = 0;
        for (std::int32_t f : table) {
            if (uAD9854::FrequencyToWord(f) != InExtendedPrecision(f) && ++mismatches <= 10)
                ADD_FAILURE() << f << " Hz: " << uAD9854::FrequencyToWord(f) << " instead of " << InExtendedPrecision(f);
        }
        EXPECT_EQ(mismatches, 0u) << "of " << table.size();
    }
}

// The reference rounding differs both from the exact result and from plain
// doubles on a small share of frequencies; a conversion that silently became
// either of those would pass the known cases above but fail here.
TEST(FrequencyToWord, DiffersFromExactAndFromDoubleRoundingWhereDocumented)
{
    EXPECT_NE(uAD9854::FrequencyToWord(14609001), ExactlyRounded(14609001));
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int32_t> panelRange(0, 99999999);
    constexpr int Samples = 200000;
    int differsFromExact = 0;
    int differsFromDouble = 0;
    for (int i = 0; i < Samples; ++i) {
        const std::int32_t f = panelRange(random);
        const std::int64_t word = uAD9854::FrequencyToWord(f);
        differsFromExact += word != ExactlyRounded(f);
        differsFromDouble += word != InDoublePrecision(f);
        ASSERT_LE(std::llabs(word - ExactlyRounded(f)), 1) << f << " Hz";
    }
    EXPECT_GT(differsFromExact, 0);
    EXPECT_GT(differsFromDouble, 0);
    EXPECT_LT(differsFromExact, Samples / 20);
    EXPECT_LT(differsFromDouble, Samples / 20);
}

} // namespace
