/*
 * Parses SCPI messages, matches headers and converts parameters. SplitMessage cuts a line into
 * TCommandText entries. HeaderMatches expands a pattern into TPatternNode lists and matches header
 * nodes recursively, and FindCommand uses it to pick the first table entry that matches. The
 * parameter readers share LimitWord, NonDecimal, Quantity and InRange, and report bad input as an
 * EScpiError whose code and detail ReplyText later formats. Calls share no state beyond the
 * constant error table.
 */
#include "remote/Scpi.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "logic/uQuantity.h"

namespace scpi {

namespace {

struct TErrorEntry {
    int Code;
    const char* Text;
};
// ErrorText searches this table linearly; a code missing from it gets the text "Error".
constexpr TErrorEntry ErrorTexts[] = {
    {NoError, "No error"},
    {CommandError, "Command error"},
    {SyntaxError, "Syntax error"},
    {ParameterNotAllowed, "Parameter not allowed"},
    {MissingParameter, "Missing parameter"},
    {UndefinedHeader, "Undefined header"},
    {HeaderSuffixOutOfRange, "Header suffix out of range"},
    {InvalidSuffix, "Invalid suffix"},
    {SettingsConflict, "Settings conflict"},
    {DataOutOfRange, "Data out of range"},
    {TooMuchData, "Too much data"},
    {IllegalParameterValue, "Illegal parameter value"},
    {HardwareError, "Hardware error"},
    {HardwareMissing, "Hardware missing"},
    {DeviceSpecificError, "Device-specific error"},
    {SelfTestFailed, "Self-test failed"},
    {QueueOverflow, "Queue overflow"},
    {QueryDeadlocked, "Query DEADLOCKED"},
};

char Upper(char c)
{
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

std::string UpperText(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        c = Upper(c);
    return upper;
}

using uQuantity::IsBlank;

// Splits at separator outside double- or single-quoted strings.
std::vector<std::string_view> SplitOutsideQuotes(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    // While inside a string, quote holds the opening character, and only that same character ends
    // the string, so 'a"b' stays one piece and separators inside it do not split.
    char quote = 0;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == separator) {
            parts.push_back(text.substr(start, at - start));
            start = at + 1;
        }
    }
    if (quote != 0)
        throw EScpiError(SyntaxError, "unterminated string");
    // The last piece is always added, so an empty text gives one empty part and a trailing
    // separator gives an empty last part.
    parts.push_back(text.substr(start));
    return parts;
}

std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // The index runs one past the end so that the final piece is emitted; "A::B" yields A, an
    // empty part, then B.
    for (std::size_t at = 0; at <= text.size(); ++at)
        if (at == text.size() || text[at] == separator) {
            parts.push_back(text.substr(start, at - start));
            start = at + 1;
        }
    return parts;
}

bool IsMnemonic(std::string_view node)
{
    // An empty node, as made by "A::B" or a trailing ':', fails here, as does one starting with a
    // digit.
    if (node.empty() || !std::isalpha(static_cast<unsigned char>(node.front())))
        return false;
    for (const char c : node)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

// The node without its trailing digits, and the digits.
std::pair<std::string_view, std::string_view> SplitSuffix(std::string_view node)
{
    std::size_t end = node.size();
    // "PHASE12" gives ("PHASE", "12"); a node made only of digits gives an empty stem.
    while (end > 0 && std::isdigit(static_cast<unsigned char>(node[end - 1])))
        --end;
    return {node.substr(0, end), node.substr(end)};
}

bool FormMatches(std::string_view mnemonic, std::string_view node)
{
    // The short form is the mnemonic's upper-case letters and digits: "FREQuency" gives "FREQ" and
    // "PHASe1" gives "PHAS1". Since the written node is upper-cased, both forms match without
    // regard to case.
    std::string shortForm;
    for (const char c : mnemonic)
        if (std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)))
            shortForm += c;
    const std::string written = UpperText(node);
    return written == UpperText(mnemonic) || written == shortForm;
}

// "FREQuency" matches FREQ and FREQUENCY; "PHASe1" matches PHAS1 and PHASE1.
// A mnemonic without digits of its own also takes the suffix 1 (SOUR1).
bool MnemonicMatches(std::string_view mnemonic, std::string_view node, bool anySuffix = false)
{
    // With anySuffix, trailing digits are stripped from both sides first, so SOUR2 matches SOURce
    // and the caller can tell -114 from -113.
    if (anySuffix)
        return FormMatches(SplitSuffix(mnemonic).first, SplitSuffix(node).first);
    if (FormMatches(mnemonic, node))
        return true;
    // Otherwise a written suffix is accepted only when it is exactly 1 and the mnemonic has no
    // digits of its own. SOUR1 matches SOURce, but PHAS11 does not match PHASe1.
    const auto [stem, suffix] = SplitSuffix(node);
    return suffix == "1" && SplitSuffix(mnemonic).second.empty() && FormMatches(mnemonic, stem);
}

struct TPatternNode {
    std::vector<std::string_view> Alternatives;
    bool Optional = false;
};

std::vector<TPatternNode> PatternNodes(std::string_view pattern)
{
    std::vector<TPatternNode> nodes;
    for (std::string_view part : Split(pattern, ':')) {
        TPatternNode node;
        // The brackets are removed before the node is split at '|': "[CW|FIXed]" becomes an
        // optional node with alternatives CW and FIXed.
        if (part.size() >= 2 && part.front() == '[' && part.back() == ']') {
            node.Optional = true;
            part = part.substr(1, part.size() - 2);
        }
        node.Alternatives = Split(part, '|');
        nodes.push_back(node);
    }
    return nodes;
}

bool NodesMatch(const std::vector<TPatternNode>& pattern, std::size_t p, const std::vector<std::string_view>& header,
                std::size_t h, bool anySuffix)
{
    // This is a backtracking match. Each alternative that matches header node h is tried against
    // the rest. If none leads to a full match, an optional node is skipped without using up a
    // header node. Pattern and header must end together: "[SOURce]:FREQuency" against "FREQ" skips
    // SOURce, and FREQuency then takes FREQ.
    if (p == pattern.size())
        return h == header.size();
    const TPatternNode& node = pattern[p];
    if (h < header.size())
        for (std::string_view alternative : node.Alternatives)
            if (MnemonicMatches(alternative, header[h], anySuffix)
                && NodesMatch(pattern, p + 1, header, h + 1, anySuffix))
                return true;
    return node.Optional && NodesMatch(pattern, p + 1, header, h, anySuffix);
}

bool IsWord(std::string_view text, std::string_view mnemonic)
{
    return FormMatches(mnemonic, text);
}

// MINimum / MAXimum, else nothing.
std::optional<bool> LimitWord(std::string_view text)
{
    if (IsWord(text, "MINimum"))
        return false;
    if (IsWord(text, "MAXimum"))
        return true;
    return std::nullopt;
}

uQuantity::TQuantity Quantity(const std::string& text)
{
    // Text that starts with a number but does not parse counts as a bad unit (-131); any other
    // text counts as not a number (-224).
    const std::optional<uQuantity::TQuantity> quantity = uQuantity::Parse(text);
    if (!quantity)
        throw uQuantity::StartsWithNumber(text) ? EScpiError(InvalidSuffix, Quoted(text))
                                                : EScpiError(IllegalParameterValue, "not a number: " + Quoted(text));
    return *quantity;
}

std::int64_t InRange(double value, std::int64_t min, std::int64_t max, std::string_view unit = {})
{
    // Rounding comes before the check, so 99.6 against a max of 99 becomes 100 and is refused. NaN
    // and infinities also raise -222.
    const double rounded = std::round(value);
    if (!std::isfinite(rounded) || rounded < static_cast<double>(min) || rounded > static_cast<double>(max))
        throw OutOfRange(std::to_string(min), std::to_string(max), unit);
    return static_cast<std::int64_t>(rounded);
}

// #H1F, #B101, #Q17: IEEE 488.2 non-decimal numbers; one too large for any
// range gives the largest, which the caller's range check refuses.
std::optional<std::int64_t> NonDecimal(std::string_view text)
{
    // The form needs '#', a base letter and at least one digit; anything else returns nothing, and
    // callers then parse the text as a decimal quantity.
    if (text.size() < 3 || text[0] != '#')
        return std::nullopt;
    int base = 0;
    switch (Upper(text[1])) {
    case 'H': base = 16; break;
    case 'B': base = 2; break;
    case 'Q': base = 8; break;
    default: return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : text.substr(2)) {
        // Letters count from 10 and any other character as 99, so a digit too large for the base,
        // such as '2' in #B12 or 'G' in #H1G, raises -224.
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : std::isalpha(static_cast<unsigned char>(c)) ? Upper(c) - 'A' + 10
                                                                       : 99;
        if (digit >= base)
            throw EScpiError(IllegalParameterValue, "not a number: " + Quoted(text));
        value = value * base + digit;
        // Stopping once the value exceeds INT64_MAX/16 keeps the next step, times at most 16 plus
        // a digit, from overflowing.
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max() / 16))
            return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(value);
}

} // namespace

const char* ErrorText(int code)
{
    for (const TErrorEntry& entry : ErrorTexts)
        if (entry.Code == code)
            return entry.Text;
    return "Error";
}

// what() carries only the standard text; the detail is kept apart for ReplyText.
EScpiError::EScpiError(int code, const std::string& detail)
    : std::runtime_error(ErrorText(code)), code_(code), detail_(detail)
{
}

std::string Quoted(std::string_view text)
{
    if (text.size() <= MaxQuoted)
        return std::string(text);
    return std::string(text.substr(0, MaxQuoted)) + "...";
}

EScpiError OutOfRange(const std::string& min, const std::string& max, std::string_view unit)
{
    return EScpiError(DataOutOfRange, min + " ... " + max + (unit.empty() ? "" : " ") + std::string(unit));
}

std::string EScpiError::ReplyText() const
{
    std::string text = ErrorText(code_);
    // Code -222 with detail "0 ... 99 Hz" gives -222,"Data out of range;0 ... 99 Hz".
    if (!detail_.empty())
        text += ";" + detail_;
    // A quote inside a string is doubled.
    std::string quoted;
    for (const char c : text) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return std::to_string(code_) + ",\"" + quoted + "\"";
}

std::vector<TCommandText> SplitMessage(std::string_view line)
{
    std::vector<TCommandText> commands;
    // The split at ';' honours quotes, so a quoted ';' inside a parameter stays. Blank pieces, as
    // from "A;;B" or a trailing ';', are skipped.
    for (std::string_view part : SplitOutsideQuotes(line, ';')) {
        part = uQuantity::TrimBlanks(part);
        if (part.empty())
            continue;
        std::size_t headerEnd = 0;
        while (headerEnd < part.size() && !IsBlank(part[headerEnd]))
            ++headerEnd;
        std::string_view header = part.substr(0, headerEnd);
        TCommandText command;
        // '?' is stripped before the leading ':', so ":FREQ?" gives Query and Rooted with the
        // header "FREQ".
        if (!header.empty() && header.back() == '?') {
            command.Query = true;
            header.remove_suffix(1);
        }
        if (!header.empty() && header.front() == ':') {
            command.Rooted = true;
            header.remove_prefix(1);
        }
        // A common command must be a single mnemonic: "*RST" passes, but "*RST:X" fails because
        // its first node is shorter than the whole text. An empty header, as from "?" alone, also
        // fails, because Split returns one empty node.
        const bool common = !header.empty() && header.front() == '*';
        const std::string_view nodes = common ? header.substr(1) : header;
        for (std::string_view node : Split(nodes, ':'))
            if (!IsMnemonic(node) || (common && node.size() != nodes.size()))
                throw EScpiError(SyntaxError, Quoted(part.substr(0, headerEnd)));
        command.Header = std::string(header);
        const std::string_view rest = uQuantity::TrimBlanks(part.substr(headerEnd));
        // With nothing after the header, Params stays empty instead of holding one empty string.
        if (!rest.empty())
            for (std::string_view param : SplitOutsideQuotes(rest, ','))
                command.Params.emplace_back(uQuantity::TrimBlanks(param));
        commands.push_back(std::move(command));
    }
    return commands;
}

bool HeaderMatches(std::string_view pattern, std::string_view header, bool anySuffix)
{
    // Common-command patterns such as "*IDN" match only as the whole text, ignoring case; they
    // have no short form and no optional nodes.
    if (!pattern.empty() && pattern.front() == '*')
        return UpperText(pattern) == UpperText(header);
    return NodesMatch(PatternNodes(pattern), 0, Split(header, ':'), 0, anySuffix);
}

std::int32_t FrequencyParam(const std::string& text, std::int32_t max)
{
    // MINimum gives 0. A #H, #B or #Q value counts as Hz. Otherwise the quantity must convert
    // through FrequencyHz, or -131 is raised.
    if (const std::optional<bool> limit = LimitWord(text))
        return *limit ? max : 0;
    const std::optional<std::int64_t> whole = NonDecimal(text);
    const std::optional<double> hz = whole ? static_cast<double>(*whole) : uQuantity::FrequencyHz(Quantity(text));
    if (!hz)
        throw EScpiError(InvalidSuffix, Quoted(text));
    return static_cast<std::int32_t>(InRange(*hz, 0, max, "Hz"));
}

std::int32_t MillisecondsParam(const std::string& text, std::int32_t maxMs)
{
    if (const std::optional<bool> limit = LimitWord(text))
        return *limit ? maxMs : 0;
    const std::optional<std::int64_t> whole = NonDecimal(text);
    const std::optional<double> seconds =
        whole ? static_cast<double>(*whole) : uQuantity::TimeSeconds(Quantity(text));
    if (!seconds)
        throw EScpiError(InvalidSuffix, Quoted(text));
    // Seconds are rounded to whole ms before the range check, so 0.0025 s becomes 3 ms. The error
    // shows the max in seconds: 90500 ms gives "0 ... 90.5 s".
    const double ms = std::round(*seconds * 1000.0);
    if (!std::isfinite(ms) || ms < 0 || ms > maxMs)
        throw OutOfRange("0", SecondsText(maxMs), "s");
    return static_cast<std::int32_t>(ms);
}

std::int64_t MicrosecondsParam(const std::string& text, std::int64_t minUs, std::int64_t maxUs)
{
    // MINimum maps to minUs here, not to 0. This reader takes no #H, #B or #Q form: the text
    // always goes through Quantity.
    if (const std::optional<bool> limit = LimitWord(text))
        return *limit ? maxUs : minUs;
    const std::optional<double> seconds = uQuantity::TimeSeconds(Quantity(text));
    if (!seconds)
        throw EScpiError(InvalidSuffix, text);
    const double us = std::round(*seconds * 1e6);
    if (!std::isfinite(us) || us < static_cast<double>(minUs) || us > static_cast<double>(maxUs)) {
        // The limits are shown in seconds with up to nine significant digits; 1500 us prints as
        // 0.0015.
        const auto secondsText = [](std::int64_t value) {
            char text[32];
            std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value) / 1e6);
            return std::string(text);
        };
        throw OutOfRange(secondsText(minUs), secondsText(maxUs), "s");
    }
    return static_cast<std::int64_t>(us);
}

std::int64_t IntegerParam(const std::string& text, std::int64_t min, std::int64_t max)
{
    if (const std::optional<bool> limit = LimitWord(text))
        return *limit ? max : min;
    // Non-decimal values are range-checked as they are, without rounding. Decimal text must carry
    // no unit, so "5 Hz" raises -131.
    if (const std::optional<std::int64_t> value = NonDecimal(text)) {
        if (*value < min || *value > max)
            throw OutOfRange(std::to_string(min), std::to_string(max));
        return *value;
    }
    const uQuantity::TQuantity quantity = Quantity(text);
    if (quantity.Unit != uQuantity::TUnit::None)
        throw EScpiError(InvalidSuffix, Quoted(text));
    return InRange(quantity.Number, min, max);
}

bool BooleanParam(const std::string& text)
{
    // The comparison ignores case, so "on" and "Off" are accepted; other words such as TRUE raise
    // -224.
    const std::string upper = UpperText(text);
    if (upper == "ON" || upper == "1")
        return true;
    if (upper == "OFF" || upper == "0")
        return false;
    throw EScpiError(IllegalParameterValue, "expected ON, OFF, 1 or 0: " + Quoted(text));
}

bool ChoiceIs(const std::string& text, std::string_view mnemonic)
{
    return IsWord(text, mnemonic);
}

std::size_t ChoiceParam(const std::string& text, const std::vector<std::string_view>& mnemonics)
{
    // The first mnemonic that matches wins, in the given order. The error lists all of them joined
    // by '|', for example "expected A|B: <text>".
    for (std::size_t index = 0; index < mnemonics.size(); ++index)
        if (IsWord(text, mnemonics[index]))
            return index;
    std::string expected;
    for (std::string_view mnemonic : mnemonics)
        expected += (expected.empty() ? "" : "|") + std::string(mnemonic);
    throw EScpiError(IllegalParameterValue, "expected " + expected + ": " + Quoted(text));
}

const std::string& TCall::Param() const
{
    if (Params.empty())
        throw EScpiError(MissingParameter);
    if (Params.size() > 1)
        throw EScpiError(ParameterNotAllowed);
    return Params.front();
}

void TCall::NoParams() const
{
    if (!Params.empty())
        throw EScpiError(ParameterNotAllowed);
}

const TPanelState& TCall::Panel() const
{
    // A call made without published state gets -300 instead of dereferencing null.
    if (State == nullptr)
        throw EScpiError(DeviceSpecificError, "no panel state here");
    return *State;
}

const TCommand* FindCommand(const std::vector<TCommand>& commands, std::string_view header, bool anySuffix)
{
    // Table order decides between patterns that overlap. Each test parses the pattern text again.
    for (const TCommand& command : commands)
        if (HeaderMatches(command.Pattern, header, anySuffix))
            return &command;
    return nullptr;
}

std::string SecondsText(std::int32_t ms)
{
    // The whole seconds come first, then the millisecond fraction, padded to three digits by way
    // of 1000 + fraction and stripped of trailing zeros: 1050 gives "1.05" and 2000 gives "2".
    std::string text = std::to_string(ms / 1000);
    if (const std::int32_t fraction = std::abs(ms % 1000); fraction != 0) {
        std::string digits = std::to_string(1000 + fraction).substr(1);
        while (digits.back() == '0')
            digits.pop_back();
        text += "." + digits;
    }
    return text;
}

} // namespace scpi
