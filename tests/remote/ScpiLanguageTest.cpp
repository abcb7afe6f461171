// The SCPI language without a window: headers in long and short form with
// optional nodes, messages split into commands, parameters with units and
// limits, and the errors each malformed part gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "remote/Scpi.h"

using namespace scpi;

namespace {

// Runs the action and returns the code of the EScpiError it throws, or NoError when it returns
// normally. Any other exception escapes to gtest and fails the test.
int ErrorCodeOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EScpiError& error) {
        return error.Code();
    }
    return NoError;
}

} // namespace

// Uppercase letters mark the short form. Each node must be given whole in its short or long form,
// in any case; bracketed nodes may be left out, and a bar lists alternatives. Digits belong to
// both forms, so PHASe1 needs its 1, and SOUR alone fails because FREQuency is required.
TEST(ScpiHeader, MatchesLongAndShortFormsAndOptionalNodes)
{
    const struct {
        const char* pattern;
        const char* header;
        bool matches;
    } cases[] = {
        {"[SOURce]:FREQuency:[CW|FIXed]", "FREQ", true},
        {"[SOURce]:FREQuency:[CW|FIXed]", "frequency", true},
        {"[SOURce]:FREQuency:[CW|FIXed]", "SOUR:FREQ:CW", true},
        {"[SOURce]:FREQuency:[CW|FIXed]", "source:Freq:fixed", true},
        {"[SOURce]:FREQuency:[CW|FIXed]", "FREQ:FIX", true},
        {"[SOURce]:FREQuency:[CW|FIXed]", "FRE", false},        // neither form
        {"[SOURce]:FREQuency:[CW|FIXed]", "FREQU", false},      // neither form
        {"[SOURce]:FREQuency:[CW|FIXed]", "FREQ:STAR", false},  // another command
        {"[SOURce]:FREQuency:[CW|FIXed]", "SOUR", false},
        {"[SOURce]:FREQuency:STARt", "FREQ:STAR", true},
        {"[SOURce]:FREQuency:STARt", "FREQ", false},
        {"REGister:PHASe1", "REG:PHAS1", true},
        {"REGister:PHASe1", "register:phase1", true},
        {"REGister:PHASe1", "REG:PHAS", false},
        {"OUTPut:RELay:[STATe]", "OUTP:REL", true},
        {"OUTPut:RELay:[STATe]", "OUTP:REL:AUTO", false},
        {"*IDN", "*idn", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HeaderMatches(c.pattern, c.header), c.matches) << c.pattern << " / " << c.header;
}

TEST(ScpiMessage, SplitsAtSemicolonsOutsideStringsEachCommandFromTheRoot)
{
    // Six segments give five commands. The empty one between two semicolons is dropped, the
    // leading colon is stripped, and each command starts again from the root, so AMPL:Q is not
    // read below AMPL:I.
    const std::vector<TCommandText> commands = SplitMessage(":AMPL:I 100;AMPL:Q 200; FREQ?;;*OPC?;X \"a;b\", 2");
    ASSERT_EQ(commands.size(), 5u);
    EXPECT_EQ(commands[0].Header, "AMPL:I");
    EXPECT_EQ(commands[0].Params, std::vector<std::string>{"100"});
    EXPECT_EQ(commands[1].Header, "AMPL:Q");
    // A trailing question mark sets Query and is removed from the header.
    EXPECT_TRUE(commands[2].Query);
    EXPECT_EQ(commands[2].Header, "FREQ");
    EXPECT_EQ(commands[3].Header, "*OPC");
    // The quoted semicolon does not split the message, the quotes stay in the parameter, and the
    // comma-separated parameters lose their surrounding spaces.
    EXPECT_EQ(commands[4].Params, (std::vector<std::string>{"\"a;b\"", "2"}));

    // An empty node, a hyphen, a colon after a common command, a leading digit and an unterminated
    // string each give a syntax error.
    for (const char* malformed : {"FREQ::CW 5", "FR-EQ 5", "*ID:N?", "1FREQ", "X \"open"})
        EXPECT_EQ(ErrorCodeOf([&] { SplitMessage(malformed); }), SyntaxError) << malformed;
}

TEST(ScpiParameters, FrequenciesTakeUnitsLimitsAndWholeHertz)
{
    // Largest frequency accepted; MAX yields it and MIN yields zero.
    constexpr std::int32_t Max = 99999999;
    // Suffixes match in any case, with or without a space, and fractions of a hertz round half up:
    // 1000.4 gives 1000 and 1000.5 gives 1001. #H, #B and #Q read hex, binary and octal, and
    // #H5F5E100 is 100000000, one above Max. A time suffix or GHZ is an invalid suffix; a based
    // number with a suffix, or 8 as an octal digit, is an illegal value.
    const struct {
        const char* text;
        std::int32_t hz;
        int error;
    } cases[] = {
        {"125 kHz", 125000, NoError},     {"125KHZ", 125000, NoError},   {"1.5 MHz", 1500000, NoError},
        {"1.5e6", 1500000, NoError},      {"1000.4", 1000, NoError},     {"1000.5HZ", 1001, NoError},
        {"MIN", 0, NoError},              {"maximum", Max, NoError},     {"99999999", Max, NoError},
        {"100000000", 0, DataOutOfRange}, {"-1", 0, DataOutOfRange},     {"1e300", 0, DataOutOfRange},
        {"20 ms", 0, InvalidSuffix},      {"abc", 0, IllegalParameterValue}, {"5 GHZ", 0, InvalidSuffix},
        {"5 FOO", 0, InvalidSuffix},      {"FOO 5", 0, IllegalParameterValue},
        {"#H1F", 31, NoError},            {"#h5f5e0ff", Max, NoError},   {"#B101", 5, NoError},
        {"#q17", 15, NoError},            {"#H5F5E100", 0, DataOutOfRange}, {"#H1F kHz", 0, IllegalParameterValue},
        {"#Q8", 0, IllegalParameterValue},
    };
    for (const auto& c : cases) {
        // Preset so that a success which never assigned hz cannot match by chance. hz is checked
        // only when no error is expected.
        std::int32_t hz = -1;
        EXPECT_EQ(ErrorCodeOf([&] { hz = FrequencyParam(c.text, Max); }), c.error) << c.text;
        if (c.error == NoError) {
            EXPECT_EQ(hz, c.hz) << c.text;
        }
    }
}

TEST(ScpiParameters, TimesIntegersBooleansAndChoices)
{
    // A bare number is seconds: 0.02 s is 20 ms, and #H2 is 2 s, so 2000 ms.
    EXPECT_EQ(MillisecondsParam("0.02", 10000), 20);
    EXPECT_EQ(MillisecondsParam("20 ms", 10000), 20);
    EXPECT_EQ(MillisecondsParam("MAX", 10000), 10000);
    EXPECT_EQ(MillisecondsParam("#H2", 10000), 2000); // seconds, as a plain number
    EXPECT_EQ(ErrorCodeOf([] { MillisecondsParam("10.001", 10000); }), DataOutOfRange);
    EXPECT_EQ(ErrorCodeOf([] { MillisecondsParam("5 kHz", 10000); }), InvalidSuffix);
    // SecondsText prints milliseconds as seconds without trailing zeros.
    EXPECT_EQ(SecondsText(20), "0.02");
    EXPECT_EQ(SecondsText(10000), "10");
    EXPECT_EQ(SecondsText(1234), "1.234");
    // Microseconds also take a lower limit: 0.000001 s is 1 µs, below the minimum of 2, and 3.5 s
    // exceeds 3495254 µs.
    EXPECT_EQ(MicrosecondsParam("0.001", 2, 3495254), 1000);
    EXPECT_EQ(MicrosecondsParam("2.5 ms", 2, 3495254), 2500);
    EXPECT_EQ(MicrosecondsParam("MIN", 2, 3495254), 2);
    EXPECT_EQ(MicrosecondsParam("MAX", 2, 3495254), 3495254);
    EXPECT_EQ(ErrorCodeOf([] { MicrosecondsParam("0.000001", 2, 3495254); }), DataOutOfRange);
    EXPECT_EQ(ErrorCodeOf([] { MicrosecondsParam("3.5", 2, 3495254); }), DataOutOfRange);
    EXPECT_EQ(ErrorCodeOf([] { MicrosecondsParam("1 kHz", 2, 3495254); }), InvalidSuffix);

    EXPECT_EQ(IntegerParam("4095", 0, 4095), 4095);
    // Based integers reach the full upper limit, while nine hex digits exceed it.
    EXPECT_EQ(IntegerParam("#H110F0240", 0, 0xFFFFFFFFLL), 0x110F0240);
    EXPECT_EQ(IntegerParam("#B101", 0, 10), 5);
    EXPECT_EQ(ErrorCodeOf([] { IntegerParam("4096", 0, 4095); }), DataOutOfRange);
    EXPECT_EQ(ErrorCodeOf([] { IntegerParam("#HFFFFFFFFF", 0, 0xFFFFFFFFLL); }), DataOutOfRange);
    EXPECT_EQ(ErrorCodeOf([] { IntegerParam("#H1G", 0, 100); }), IllegalParameterValue);
    EXPECT_EQ(ErrorCodeOf([] { IntegerParam("5 Hz", 0, 100); }), InvalidSuffix);

    EXPECT_TRUE(BooleanParam("on"));
    EXPECT_TRUE(BooleanParam("1"));
    EXPECT_FALSE(BooleanParam("OFF"));
    EXPECT_EQ(ErrorCodeOf([] { BooleanParam("2"); }), IllegalParameterValue);
    // The result is the index of the matching choice. swe is the short form of SWEep, while SWEE
    // is neither form.
    EXPECT_EQ(ChoiceParam("swe", {"CW", "SWEep"}), 1u);
    EXPECT_EQ(ErrorCodeOf([] { ChoiceParam("SWEE", {"CW", "SWEep"}); }), IllegalParameterValue);
}

// A flood sent as a header or parameter comes back as 80 characters at most.
TEST(ScpiErrors, DetailsQuoteAtMostEightyCharactersOfTheClientsText)
{
    // Each action fails on text built around this flood, placed in the header, the value or the
    // suffix.
    const std::string flood(60000, 'X');
    const std::function<void()> actions[] = {
        [&] { SplitMessage(flood + "-Y 5"); },
        [&] { FrequencyParam(flood, 1000); },
        [&] { FrequencyParam("5 " + flood, 1000); },
        [&] { MillisecondsParam("5" + flood, 1000); },
        [&] { IntegerParam("#H" + flood, 0, 10); },
        [&] { IntegerParam("1e3 " + flood, 0, 10); },
        [&] { BooleanParam(flood); },
        [&] {
            ChoiceParam(flood, {"CW", "SWEep"});
        },
    };
    for (const auto& action : actions) {
        try {
            action();
            ADD_FAILURE() << "no error";
        } catch (const EScpiError& error) {
            const std::string reply = error.ReplyText();
            // The reply stays short, marks the cut with an ellipsis after the kept characters, and
            // never holds a run of more than MaxQuoted X.
            EXPECT_LT(reply.size(), 160u) << reply.substr(0, 200);
            EXPECT_NE(reply.find("XX..."), std::string::npos) << reply;
            EXPECT_EQ(reply.find(std::string(MaxQuoted + 1, 'X')), std::string::npos) << reply.substr(0, 200);
        }
    }
    // Text of exactly MaxQuoted characters is quoted whole, with no ellipsis.
    EXPECT_EQ(Quoted(std::string(MaxQuoted, 'X')), std::string(MaxQuoted, 'X'));
}

TEST(ScpiErrors, ReplyTextQuotesItsDetail)
{
    // A reply is the negative code, a comma and the message in double quotes.
    EXPECT_EQ(EScpiError(DataOutOfRange).ReplyText(), "-222,\"Data out of range\"");
    // A detail follows the message after a semicolon inside the same quotes, with its own double
    // quotes doubled.
    EXPECT_EQ(EScpiError(UndefinedHeader, "say \"hi\"").ReplyText(), "-113,\"Undefined header;say \"\"hi\"\"\"");
}
