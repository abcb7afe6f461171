// Keypad logic: entry keys, unit keys, clamping, the page rule and the order
// in which the window hooks are called.
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "logic/uFnc.h"
#include "tests/generator/GeneratorTest.h"

namespace {

using Calls = std::vector<std::string>;
using uFnc::pmConfig;
using uFnc::pmControl;
using uFnc::pmGenerator;

// Hook calls are recorded as strings so an expected sequence compares as one vector, in order.
std::string Entry(int kind) { return "OnEntryChanged " + std::to_string(kind); }
std::string Show(int kind, int value) { return "OnShowValue " + std::to_string(kind) + " " + std::to_string(value); }
std::string Stored(int kind) { return "OnValueStored " + std::to_string(kind); }

// Fixture that records each call of the three window hooks, in order, into calls.
class KeypadTest : public GeneratorTest {
protected:
    void SetUp() override
    {
        GeneratorTest::SetUp();
        InstallHookRecorders();
    }

    // Used between the rows of a table test: resetting empties the hooks, so the recorders have to
    // be installed again.
    void StartCase()
    {
        ResetToStartState();
        calls.clear();
        InstallHookRecorders();
    }

    void InstallHookRecorders()
    {
        uFnc::OnEntryChanged = [this](std::int32_t kind) { calls.push_back(Entry(kind)); };
        uFnc::OnShowValue = [this](std::int32_t kind, std::int32_t value) { calls.push_back(Show(kind, value)); };
        uFnc::OnValueStored = [this](std::int32_t kind) { calls.push_back(Stored(kind)); };
    }

    static void Press(const std::vector<std::int32_t>& keys)
    {
        for (std::int32_t key : keys)
            uFnc::KeypadInput(key);
    }

    Calls calls;
};

// A set of distinct values, so a store into the wrong field shows.
uFnc::TGeneratorValues Distinct()
{
    return {.FreqStart = 1000000, .AmplI = 4095, .AmplQ = 3000, .FreqStop = 4000000, .FreqStep = 3000, .StepSleep = 60};
}

// Every value kind is compared, so a store into the wrong field shows as well as a missing one.
void ExpectValues(const uFnc::TGeneratorValues& expected)
{
    for (const auto& row : uFnc::ValueKinds)
        EXPECT_EQ(uFnc::GeneratorValues[row.Kind], expected[row.Kind]) << "kind " << row.Kind;
}

// One row of the key sequence table: the page, selected kind and entry to start from, the keys
// pressed, and the value, entry, WorkValue and hook calls expected afterwards.
struct KeypadCase {
    const char* Name;
    uFnc::TPageMode Page;
    std::int32_t Kind;
    std::string EntryBefore;
    std::vector<std::int32_t> Keys;
    std::int32_t StoredAfter;  // the selected value afterwards (kinds 1-6)
    std::string EntryAfter;
    std::int64_t WorkAfter;
    Calls Hooks;
};

TEST_F(KeypadTest, KeySequencesStoreClampedValuesAndCallTheHooksInOrder)
{
    // Traced rows: with entry "5", +kn twice adds 5000 each time, giving 1005000 and then 1010000
    // while the entry stays "5"; "45" with kn stores 45000, Back leaves "4" and 7 makes "47"; with
    // nothing selected, 5 kn sets WorkValue to 5000 and +kn raises it to 10000.
    const std::vector<KeypadCase> cases = {
        {"digits 0 0 7 then n", pmGenerator, 1, "", {0, 0, 7, 14}, 7, "007", 7,
         {Entry(1), Entry(1), Entry(1), Show(1, 7), Stored(1)}},
        {"Back on an empty entry still notifies", pmGenerator, 1, "", {10}, 1000000, "", 0, {Entry(1)}},
        {"Back on one character empties", pmGenerator, 2, "5", {10}, 4095, "", 0, {Entry(2)}},
        {"Back removes the last character", pmGenerator, 2, "123", {10}, 4095, "12", 0, {Entry(2)}},
        {"Clear", pmGenerator, 3, "123", {11}, 3000, "", 0, {Entry(3)}},
        {"entry is kept after a unit key", pmGenerator, 1, "5", {18, 18}, 1010000, "5", 1010000,
         {Show(1, 1005000), Stored(1), Show(1, 1010000), Stored(1)}},
        {"a digit after a unit key starts a new number", pmGenerator, 1, "", {4, 5, 5, 15, 1, 0, 7, 0, 0, 15},
         10700000, "10700", 10700000,
         {Entry(1), Entry(1), Entry(1), Show(1, 455000), Stored(1), Entry(1), Entry(1), Entry(1), Entry(1), Entry(1),
          Show(1, 10700000), Stored(1)}},
        {"Back after a unit key edits the kept entry", pmGenerator, 5, "45", {15, 10, 7, 15}, 47000, "47", 47000,
         {Show(5, 45000), Stored(5), Entry(5), Entry(5), Show(5, 47000), Stored(5)}},
        {"3 then -Mn goes down to 0", pmGenerator, 1, "3", {22}, 0, "3", 0, {Show(1, 0), Stored(1)}},
        {"largest entry with n is clamped", pmGenerator, 1, "2147483647", {14}, 99999999, "2147483647",
         99999999, {Show(1, 99999999), Stored(1)}},
        {"4295 Mn is clamped, not wrapped", pmGenerator, 1, "4295", {16}, 99999999, "4295", 99999999,
         {Show(1, 99999999), Stored(1)}},
        {"+n at the amplitude limit stores it again", pmGenerator, 2, "1", {17}, 4095, "1", 4095,
         {Show(2, 4095), Stored(2)}},
        {"-kn below 0 stores 0", pmGenerator, 5, "5", {21}, 0, "5", 0, {Show(5, 0), Stored(5)}},
        {"dwell clamped to 10000", pmGenerator, 6, "20", {15}, 10000, "20", 10000, {Show(6, 10000), Stored(6)}},
        {"entry above 2147483647 does nothing", pmGenerator, 4, "2147483648", {14, 16, 17, 22}, 4000000,
         "2147483648", 4000000, {}},
        {"empty entry does nothing", pmGenerator, 4, "", {15}, 4000000, "", 4000000, {}},
        {"nothing selected: only OnValueStored(0)", pmGenerator, 0, "5", {15, 18}, 0, "5", 10000,
         {Stored(0), Stored(0)}},
        {"DDS Control page changes only WorkValue", pmControl, 1, "5", {18, 18}, 1000000, "5", 10000, {}},
        {"Config page entry keys notify nobody", pmConfig, 1, "", {1, 2, 10}, 1000000, "1", 0, {}},
    };
    // Each row starts from the Distinct values, so any field other than the selected one must come
    // out unchanged.
    for (const KeypadCase& c : cases) {
        SCOPED_TRACE(c.Name);
        StartCase();
        uFnc::GeneratorValues = Distinct();
        uFnc::PageMode = c.Page;
        uFnc::SelectedKind = c.Kind;
        uFnc::EntryText = c.EntryBefore;
        Press(c.Keys);
        uFnc::TGeneratorValues expected = Distinct();
        if (uFnc::IsValueKind(c.Kind))
            expected[c.Kind] = c.StoredAfter;
        ExpectValues(expected);
        EXPECT_EQ(uFnc::EntryText, c.EntryAfter);
        EXPECT_EQ(uFnc::WorkValue, c.WorkAfter);
        EXPECT_EQ(calls, c.Hooks);
    }
}

TEST_F(KeypadTest, EveryUnitKeyAppliesItsOperationAndUnit)
{
    struct UnitCase {
        std::int32_t Code;
        std::int32_t Result;  // entry 3 applied to a start frequency of 50000000
    };
    // Keys 14 to 16 set the value to the entry times 1, 1000 or 1000000, keys 17 to 19 add that
    // amount and keys 20 to 22 subtract it, and a 010 or 100 suffix multiplies it by 10 or 100:
    // 21010 gives 50000000 − 3 × 10 × 1000 = 49970000.
    const std::vector<UnitCase> cases = {
        {14, 3},           {14010, 30},       {14100, 300},      {15, 3000},        {15010, 30000},
        {15100, 300000},   {16, 3000000},     {17, 50000003},    {17010, 50000030}, {17100, 50000300},
        {18, 50003000},    {18010, 50030000}, {18100, 50300000}, {19, 53000000},    {20, 49999997},
        {20010, 49999970}, {20100, 49999700}, {21, 49997000},    {21010, 49970000}, {21100, 49700000},
        {22, 47000000},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.Code);
        StartCase();
        uFnc::GeneratorValues.FreqStart = 50000000;
        uFnc::SelectedKind = uFnc::vkFreqStart;
        uFnc::EntryText = "3";
        uFnc::KeypadInput(c.Code);
        EXPECT_EQ(uFnc::GeneratorValues.FreqStart, c.Result);
        EXPECT_EQ(calls, (Calls{Show(1, c.Result), Stored(1)}));
    }
}

TEST_F(KeypadTest, CodesOutsideTheKeyTableChangeNothing)
{
    // Codes between the Clear key and the unit keys, past the last unit key, the M keys with a
    // suffix, malformed suffixes and both int32 extremes must leave the values, entry and
    // WorkValue untouched and call no hook.
    for (std::int32_t code : {-1, 12, 13, 23, 24, 140, 1410, 14001, 14011, 14101, 16010, 16100, 19010, 19100,
                              22010, 22100, 23010, std::numeric_limits<std::int32_t>::max(),
                              std::numeric_limits<std::int32_t>::min()}) {
        SCOPED_TRACE(code);
        StartCase();
        uFnc::GeneratorValues = Distinct();
        uFnc::SelectedKind = uFnc::vkFreqStart;
        uFnc::EntryText = "3";
        uFnc::WorkValue = 77;
        uFnc::KeypadInput(code);
        ExpectValues(Distinct());
        EXPECT_EQ(uFnc::EntryText, "3");
        EXPECT_EQ(uFnc::WorkValue, 77);
        EXPECT_TRUE(calls.empty());
    }
}

TEST_F(KeypadTest, EachKindIsClampedToItsOwnRange)
{
    const std::vector<std::pair<std::int32_t, std::int32_t>> maxima = {
        {1, 99999999}, {2, 4095}, {3, 4095}, {4, 99999999}, {5, 25000000}, {6, 10000},
    };
    for (const auto& [kind, maximum] : maxima) {
        SCOPED_TRACE(kind);
        StartCase();
        uFnc::SelectedKind = kind;
        uFnc::EntryText = "2147483647";
        uFnc::KeypadInput(19);  // +Mn
        // The largest entry with +Mn saturates at the kind's own maximum; -Mn then floors at 0.
        EXPECT_EQ(uFnc::GeneratorValues[kind], maximum);
        uFnc::KeypadInput(22);  // -Mn
        EXPECT_EQ(uFnc::GeneratorValues[kind], 0);
        EXPECT_EQ(uFnc::MaxValueOf(kind), maximum);
    }
}

TEST_F(KeypadTest, UnclampedWorkValueNeverWrapsRound)
{
    // Off the Generator page nothing seeds or clamps WorkValue, so repeated
    // largest steps run into the 64-bit range.
    for (uFnc::TPageMode page : {pmControl, pmConfig}) {
        StartCase();
        uFnc::PageMode = page;
        uFnc::EntryText = "2147483647";
        // Each step adds 2147483647 × 1000000, about 2.1e15, so about 4300 steps reach the int64
        // maximum; 5000 steps prove it saturates, and 10000 steps down prove the same at the
        // minimum.
        for (int step = 0; step < 5000; ++step)
            uFnc::KeypadInput(19);
        EXPECT_EQ(uFnc::WorkValue, std::numeric_limits<std::int64_t>::max());
        for (int step = 0; step < 10000; ++step)
            uFnc::KeypadInput(22);
        EXPECT_EQ(uFnc::WorkValue, std::numeric_limits<std::int64_t>::min());
        // An absolute unit key replaces the saturated value: 2147483647 × 1000000.
        uFnc::KeypadInput(16);
        EXPECT_EQ(uFnc::WorkValue, 2147483647000000);
    }
}

TEST_F(KeypadTest, EmptyHooksAreSkipped)
{
    uFnc::OnEntryChanged = nullptr;
    uFnc::OnShowValue = nullptr;
    uFnc::OnValueStored = nullptr;
    uFnc::SelectedKind = uFnc::vkAmplQ;
    // The keys build "13", and kn makes 13000, which is clamped to 4095 with no hook installed.
    Press({1, 2, 10, 3, 15});
    EXPECT_EQ(uFnc::GeneratorValues.AmplQ, 4095);
    uFnc::SelectedKind = 0;
    // With nothing selected the kept entry "13" with n still sets WorkValue.
    Press({14});
    uFnc::NotifyEntryChanged();
    EXPECT_EQ(uFnc::WorkValue, 13);
}

TEST_F(KeypadTest, NotifyEntryChangedOnlyOnTheGeneratorPage)
{
    uFnc::SelectedKind = uFnc::vkFreqStep;
    for (uFnc::TPageMode page : {pmGenerator, pmControl, pmConfig, pmGenerator}) {
        uFnc::PageMode = page;
        uFnc::NotifyEntryChanged();
    }
    // Only the two Generator page settings notify, each with the selected kind 5.
    EXPECT_EQ(calls, (Calls{Entry(5), Entry(5)}));
}

TEST_F(KeypadTest, KeypadValueAcceptsOnlyPlainDecimalNumbersUpToTheInt32Maximum)
{
    struct ValueCase {
        std::string Text;
        bool Ok;
        std::int32_t Value;
    };
    // Leading zeros of any length are accepted, while a sign, spaces, a prefix or an embedded NUL
    // are refused, and a refused text sets the output to 0.
    const std::vector<ValueCase> cases = {
        {"", false, 0},
        {"0", true, 0},
        {"007", true, 7},
        {"2147483647", true, 2147483647},
        {"0000000000002147483647", true, 2147483647},
        {std::string(10000, '0') + "5", true, 5},
        {"2147483648", false, 0},
        {"4294967303", false, 0},  // 2^32 + 7: would pass a check made after a 32-bit wrap
        {"99999999999999999999999999", false, 0},
        {std::string(10000, '9'), false, 0},
        {"12a", false, 0},
        {"-1", false, 0},
        {"+1", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"$10", false, 0},
        {"0x10", false, 0},
        {std::string("1\0" "2", 3), false, 0},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.Text.substr(0, 40));
        uFnc::EntryText = c.Text;
        std::int32_t value = -99;
        EXPECT_EQ(uFnc::KeypadValue(value), c.Ok);
        EXPECT_EQ(value, c.Value);
    }
}

TEST_F(KeypadTest, ValueKindsAddressTheirOwnFieldAndLimit)
{
    using V = uFnc::TGeneratorValues;
    // A pointer to each member shows that indexing by kind reads and writes that very field.
    const std::vector<std::tuple<std::int32_t, std::int32_t V::*, std::int32_t>> expected = {
        {1, &V::FreqStart, 99999999}, {2, &V::AmplI, 4095},      {3, &V::AmplQ, 4095},
        {4, &V::FreqStop, 99999999},  {5, &V::FreqStep, 25000000}, {6, &V::StepSleep, 10000},
    };
    for (const auto& [kind, field, maximum] : expected) {
        SCOPED_TRACE(kind);
        V values;
        values[kind] = 100 + kind;
        EXPECT_EQ(values.*field, 100 + kind);
        const V& constValues = values;
        EXPECT_EQ(constValues[kind], 100 + kind);
        EXPECT_TRUE(uFnc::IsValueKind(kind));
        EXPECT_EQ(uFnc::MaxValueOf(kind), maximum);
    }
    // Kinds outside 1 to 6 are not value kinds, and indexing the values with 0 throws.
    for (std::int32_t other : {0, 7, -1})
        EXPECT_FALSE(uFnc::IsValueKind(other));
    EXPECT_THROW(uFnc::GeneratorValues[0], std::out_of_range);
}

} // namespace
