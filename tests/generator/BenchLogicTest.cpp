// The logic under the bench features: the "Go to" grammar and its keypad
// path, values as text, the history, and the presets file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "logic/uFnc.h"
#include "logic/uGoTo.h"
#include "logic/uHistory.h"
#include "logic/uPresets.h"
#include "logic/uUnitText.h"
#include "tests/support/TempConfigHome.h"

namespace {

// One row of the ParseValue table: the text, the value kind it is read for, and the expected
// result, where nullopt means the text must be refused.
struct ParseCase {
    const char* text;
    std::int32_t kind;
    std::optional<std::int64_t> value;
};

} // namespace

// ParseValue returns the number in the base unit of the kind, Hz for the frequency kinds and ms
// for the dwell, and accepts a unit letter in either case with or without a trailing Hz.
TEST(GoTo, ValuesWithUnitsInTheUnitOfTheKind)
{
    using namespace uFnc;
    // A fraction is accepted only when the unit makes it whole: "0.000001 M" is 1 Hz exactly,
    // while "1.5" would be half a hertz; "1.5e3k" is 1500 × 1000 = 1500000, and "1e20" is refused
    // as out of range.
    const ParseCase cases[] = {
        {"10.7M", vkFreqStart, 10700000},  {"455k", vkFreqStart, 455000},    {"1e6", vkFreqStart, 1000000},
        {"125 kHz", vkFreqStart, 125000},  {"455 K", vkFreqStop, 455000},    {"3m", vkFreqStart, 3000000},
        {"2.5MHZ", vkFreqStep, 2500000},   {"0.000001 M", vkFreqStart, 1},   {" 7 ", vkFreqStart, 7},
        {"1.5e3k", vkFreqStart, 1500000},  {"20 ms", vkStepSleep, 20},       {"2 s", vkStepSleep, 2000},
        {"20", vkStepSleep, 20},           {"2k", vkAmplI, 2000},            {"4095", vkAmplQ, 4095},
        {"0", vkFreqStart, 0},
        // refused: no number, a fraction of the unit, negative, a unit of another kind
        {"", vkFreqStart, std::nullopt},   {"k", vkFreqStart, std::nullopt}, {"abc", vkFreqStart, std::nullopt},
        {"1.5", vkFreqStart, std::nullopt}, {"-5k", vkFreqStart, std::nullopt},
        {"20 ms", vkFreqStart, std::nullopt}, {"5 kHz", vkAmplI, std::nullopt}, {"5 kHz", vkStepSleep, std::nullopt},
        {"0.5 ms", vkStepSleep, std::nullopt}, {"1e20", vkFreqStart, std::nullopt}, {"5 kk", vkFreqStart, std::nullopt},
        {"10.7G", vkFreqStart, std::nullopt},
    };
    // The text and kind are streamed on failure because the loop runs every row inside one test.
    for (const ParseCase& c : cases)
        EXPECT_EQ(uGoTo::ParseValue(c.text, c.kind), c.value) << c.text << " kind " << c.kind;
}

// KeypadPathFor turns a value into the digits to type plus one unit key code, such that typing
// those digits and pressing that key yields the value.
TEST(GoTo, KeypadPathUsesTheLargestUnitThatDividesTheValue)
{
    // Traced from the rows: 10700000 = 107 × 100000 gives "107" with 15100, 70000 = 7 × 10000
    // gives "7" with 15010, and 1500 = 15 × 100 gives "15" with 14100; 12345 and 99999999 have no
    // factor of ten and stay on 14.
    const struct { std::int64_t value; const char* entry; std::int32_t key; } cases[] = {
        {10700000, "107", 15100}, {455000, "455", 15},  {1000000, "1", 16},     {125000, "125", 15},
        {12345, "12345", 14},     {20, "2", 14010},     {1500, "15", 14100},    {0, "0", 14},
        {99999999, "99999999", 14}, {4295000000, "4295", 16}, {70000, "7", 15010},
    };
    for (const auto& c : cases) {
        const auto path = uGoTo::KeypadPathFor(c.value);
        ASSERT_TRUE(path.has_value()) << c.value;
        EXPECT_EQ(path->Entry, c.entry) << c.value;
        EXPECT_EQ(path->UnitKey, c.key) << c.value;
    }
    // More than the keypad's entry can hold even in MHz.
    EXPECT_FALSE(uGoTo::KeypadPathFor(2147483648LL * 1000000).has_value());
    // A negative value has no keypad path.
    EXPECT_FALSE(uGoTo::KeypadPathFor(-1).has_value());
}

TEST(UnitText, FrequenciesValuesAndPreviews)
{
    // The largest unit that keeps the number at 1 or above is chosen, and trailing zeros are
    // dropped: 1250 gives "1.25 kHz", while 1000001 keeps all six decimals; a negative value keeps
    // its sign.
    const std::pair<std::int64_t, const char*> frequencies[] = {
        {0, "0 Hz"}, {999, "999 Hz"}, {1000, "1 kHz"}, {1250, "1.25 kHz"}, {125000, "125 kHz"},
        {10700000, "10.7 MHz"}, {99999999, "99.999999 MHz"}, {1000001, "1.000001 MHz"}, {-5000, "-5 kHz"},
    };
    for (const auto& [hz, text] : frequencies)
        EXPECT_EQ(uUnitText::Frequency(hz), text);
    EXPECT_EQ(uUnitText::Value(uFnc::vkAmplI, 4095), "4095 steps");
    EXPECT_EQ(uUnitText::Value(uFnc::vkStepSleep, 20), "20 ms");
    EXPECT_EQ(uUnitText::Limits(uFnc::vkFreqStep), "0 ... 25 MHz");
    // Kind 0 is not a value kind, so it has no limits text.
    EXPECT_EQ(uUnitText::Limits(0), "");

    // The preview shows the entry with its sign, the key's label and the resulting value; the sign
    // argument is 0 for none, or '-' or '+'.
    EXPECT_EQ(uUnitText::UnitKeyPreview("125", 0, 15, uFnc::vkFreqStart), "125 -> kn = 125 kHz");
    EXPECT_EQ(uUnitText::UnitKeyPreview("125", '-', 15, uFnc::vkFreqStart), "-125 -> -kn = -125 kHz");
    // Without a sign 30 MHz exceeds the 25 MHz step limit, so the clamped value is shown with
    // "(max)"; with '+' on the next line the step is shown unclamped.
    EXPECT_EQ(uUnitText::UnitKeyPreview("30", 0, 16, uFnc::vkFreqStep), "30 -> Mn = 25 MHz (max)");
    EXPECT_EQ(uUnitText::UnitKeyPreview("30", '+', 16, uFnc::vkFreqStep), "+30 -> +Mn = +30 MHz");
    EXPECT_EQ(uUnitText::UnitKeyPreview("5", 0, 14, 0), "5 -> n = 5");
    EXPECT_EQ(uUnitText::UnitKeyPreview("", 0, 14, uFnc::vkFreqStart), "");
    // An empty entry or one above the int32 maximum gives no preview.
    EXPECT_EQ(uUnitText::UnitKeyPreview("2147483648", 0, 14, uFnc::vkFreqStart), "");
}

TEST(History, StepsBackAndForwardKeepsFiftyAndDropsWhatLayAhead)
{
    uHistory::THistory history;
    EXPECT_FALSE(history.Back().has_value());
    for (std::int32_t value : {1, 2, 2, 3})  // a repeat is one entry
        history.Note(value);
    // Consecutive duplicates collapse, so the four notes leave three entries.
    EXPECT_EQ(history.Entries(), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(history.Back(), 2);
    history.Note(2);  // what stepping back set is noted again: no change
    EXPECT_EQ(history.Back(), 1);
    // At the oldest entry Back has nothing to return.
    EXPECT_FALSE(history.Back().has_value());
    EXPECT_EQ(history.Forward(), 2);
    // Noting a new value after stepping back drops the 3 that lay ahead, so Forward then has
    // nothing.
    history.Note(9);
    EXPECT_EQ(history.Entries(), (std::vector<std::int32_t>{1, 2, 9}));
    EXPECT_FALSE(history.Forward().has_value());

    // Sixty notes keep only the newest 50, values 10 to 59.
    uHistory::THistory full;
    for (std::int32_t value = 0; value < 60; ++value)
        full.Note(value);
    ASSERT_EQ(full.Entries().size(), 50u);
    EXPECT_EQ(full.Entries().front(), 10);
    int steps = 0;
    while (full.Back())
        ++steps;
    // Starting from the newest of 50 entries, 49 steps back reach the oldest.
    EXPECT_EQ(steps, 49);
}

TEST(Presets, FileKeepsSlotsNamesAndUnknownKeysReadably)
{
    TempConfigHome home;
    // The presets file lives in the same folder as the settings file of the temporary config home.
    EXPECT_EQ(uPresets::PresetsFilePath(), std::filesystem::path(home.SettingsFile()).parent_path() / "PRESETS.INI");
    // No file has been written yet, so slot 1 reads as empty.
    EXPECT_FALSE(uPresets::ReadSlot(1).has_value());
    uPresets::WriteSlot(9, {{"FREQSTART", "1000"}, {"SWEEPKIND", "LOG"}});
    uPresets::WriteNamed(" b ", {{"AMPLI", "5"}});
    uPresets::WriteNamed("a", {{"AMPLI", "6"}});
    uPresets::WriteSlot(9, {{"FREQSTART", "2000"}, {"SWEEPKIND", "LOG"}});  // replaced in place
    // Names come back trimmed and in the order they were first written; rewriting slot 9 does not
    // add a second section.
    EXPECT_EQ(uPresets::Names(), (std::vector<std::string>{"b", "a"}));
    const auto slot = uPresets::ReadSlot(9);
    ASSERT_TRUE(slot.has_value());
    // Key lookup ignores case, so "freqstart" finds FREQSTART.
    EXPECT_EQ(uPresets::ValueOf(*slot, "freqstart"), "2000");
    EXPECT_EQ(uPresets::ValueOf(*slot, "SWEEPKIND"), "LOG");
    EXPECT_FALSE(uPresets::ValueOf(*slot, "AMPLI").has_value());
    EXPECT_EQ(uPresets::ValueOf(*uPresets::ReadNamed("b"), "AMPLI"), "5");

    EXPECT_TRUE(uPresets::DeleteNamed("b"));
    // A second delete of the same name reports that nothing was removed.
    EXPECT_FALSE(uPresets::DeleteNamed("b"));
    EXPECT_EQ(uPresets::Names(), (std::vector<std::string>{"a"}));

    std::ifstream file(uPresets::PresetsFilePath());
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Each section is a bracketed header followed by KEY=value lines, one per line.
    EXPECT_NE(text.find("[SLOT 9]\nFREQSTART=2000\nSWEEPKIND=LOG\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[PRESET a]\nAMPLI=6\n"), std::string::npos) << text;

    // Only slots 1 to 9 exist: writing outside that range throws, reading just returns nothing.
    EXPECT_THROW(uPresets::WriteSlot(0, {}), std::out_of_range);
    EXPECT_THROW(uPresets::WriteSlot(10, {}), std::out_of_range);
    EXPECT_FALSE(uPresets::ReadSlot(10).has_value());
}

TEST(Presets, NamesAndLinesCannotBreakTheFile)
{
    TempConfigHome home;
    // Empty or blank names, square brackets, line breaks and tabs are refused.
    for (const char* name : {"", "  ", "a]b", "[x", "line\nbreak", "tab\there"})
        EXPECT_FALSE(uPresets::IsValidName(name)) << name;
    // Sixty-five characters is over the name length limit.
    EXPECT_FALSE(uPresets::IsValidName(std::string(65, 'x')));
    // Non-ASCII letters and names with surrounding spaces are valid; the spaces are trimmed on
    // write.
    for (const char* name : {"x", "IF filter 10.7 MHz", "ümlaut ok", " padded "})
        EXPECT_TRUE(uPresets::IsValidName(name)) << name;
    // A name, value or key that could start a new line, a section or a key=value split throws
    // invalid_argument.
    EXPECT_THROW(uPresets::WriteNamed("a]\n[SLOT 1", {}), std::invalid_argument);
    EXPECT_THROW(uPresets::WriteSlot(1, {{"KEY", "value\n[SLOT 2]"}}), std::invalid_argument);
    EXPECT_THROW(uPresets::WriteSlot(1, {{"K=EY", "1"}}), std::invalid_argument);
    // The refused writes leave no file behind.
    EXPECT_FALSE(std::filesystem::exists(uPresets::PresetsFilePath()));
}
