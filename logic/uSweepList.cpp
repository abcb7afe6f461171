/*
 * Turns a sweep list's text into points and back. ParseList cuts the text into lines, strips
 * comments and blanks, and has PointOf split each line with FieldsOf and check its frequency and
 * optional dwell against the chip's limits. Each bad line is recorded with its 1-based number, and
 * any error empties the points, so a caller gets a whole list or none. ErrorSummary condenses
 * those errors into a short message.
 */
#include "logic/uSweepList.h"

#include <cctype>
#include <cmath>
#include <optional>
#include <sstream>

#include "logic/uAd9854Df.h"
#include "logic/uQuantity.h"
#include "platform/Blanks.h"

namespace uSweepList {

namespace {

constexpr double MaxFrequencyHz = uAd9854Df::MaxFrequencyHz;
constexpr double MaxDwellMs = uAd9854Df::MaxStepSleepMs;

using platform::IsBlank;
using platform::TrimBlanks;

bool IsFieldSeparator(char c)
{
    return c == ',' || c == ';' || c == '\t';
}

std::vector<std::string_view> SplitWords(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && IsBlank(text[at]))
            ++at;
        const std::size_t begin = at;
        while (at < text.size() && !IsBlank(text[at]))
            ++at;
        if (at > begin)
            words.push_back(text.substr(begin, at - begin));
    }
    return words;
}

// A word counts as a unit only when it starts with a letter and a 1 put in front of it parses as a
// quantity, so "kHz" qualifies but "20" or "-5" never does.
bool IsUnitWord(std::string_view word)
{
    return !word.empty() && std::isalpha(static_cast<unsigned char>(word.front())) &&
           uQuantity::Parse("1" + std::string(word)).has_value();
}

// The fields of a line: split at commas, semicolons and tabs when it has any;
// otherwise at blanks, a unit word staying with the number before it
// ("125 kHz 20 ms" is two fields).
std::vector<std::string> FieldsOf(std::string_view line)
{
    std::vector<std::string> fields;
    bool separated = false;
    for (char c : line)
        separated = separated || IsFieldSeparator(c);
    // Each separator ends a field, so "125,,20" gives three fields, which PointOf turns away.
    if (separated) {
        std::size_t begin = 0;
        for (std::size_t at = 0; at <= line.size(); ++at)
            if (at == line.size() || IsFieldSeparator(line[at])) {
                fields.emplace_back(TrimBlanks(line.substr(begin, at - begin)));
                begin = at + 1;
            }
        return fields;
    }
    for (std::string_view word : SplitWords(line)) {
        // A unit word joins the field before it unless that field is itself a unit word, so a
        // leading unit word stays a field of its own and never takes a second one.
        if (!fields.empty() && IsUnitWord(word) && !IsUnitWord(fields.back()))
            fields.back() += " " + std::string(word);
        else
            fields.emplace_back(word);
    }
    return fields;
}

std::string FrequencyOf(const std::string& field, std::int32_t& hz)
{
    const auto quantity = uQuantity::Parse(field);
    const auto value = quantity ? uQuantity::FrequencyHz(*quantity) : std::nullopt;
    if (!value)
        return "'" + field + "' is no frequency";
    // Rounding comes before the range check, so 1234.5 Hz is stored as 1235 and the limit applies
    // to the rounded value.
    const double rounded = std::round(*value);
    if (rounded < 0 || rounded > MaxFrequencyHz)
        return "frequency " + field + " is outside 0 ... " + std::to_string(uAd9854Df::MaxFrequencyHz) + " Hz";
    hz = static_cast<std::int32_t>(rounded);
    return {};
}

std::string DwellOf(const std::string& field, std::int32_t& ms)
{
    const auto quantity = uQuantity::Parse(field);
    std::optional<double> value;
    // A number with a unit must yield a time: the seconds from TimeSeconds are scaled by 1000, so
    // a quantity of 0.02 seconds gives 20 ms.
    if (quantity && quantity->Unit == uQuantity::TUnit::None)
        value = quantity->Number;  // a bare number is in ms here
    else if (quantity)
        if (const auto seconds = uQuantity::TimeSeconds(*quantity))
            value = *seconds * 1000;
    if (!value)
        return "'" + field + "' is no dwell time";
    const double rounded = std::round(*value);
    if (rounded < 0 || rounded > MaxDwellMs)
        return "dwell " + field + " is outside 0 ... " + std::to_string(uAd9854Df::MaxStepSleepMs) + " ms";
    ms = static_cast<std::int32_t>(rounded);
    return {};
}

// Empty when the line is a good point (stored in point).
std::string PointOf(std::string_view line, uSweep::TSweepPoint& point)
{
    const std::vector<std::string> fields = FieldsOf(line);
    if (fields.size() > 2)
        return "more than a frequency and a dwell";
    if (std::string error = FrequencyOf(fields[0], point.Frequency); !error.empty())
        return error;
    // Reset here so that a one-field line always means the sweep's StepSleep applies.
    point.DwellMs = -1;
    if (fields.size() == 2)
        return DwellOf(fields[1], point.DwellMs);
    return {};
}

} // namespace

TListParse ParseList(std::string_view text)
{
    TListParse result;
    std::size_t lineNumber = 0;
    std::size_t begin = 0;
    // The <= lets a last line without a newline be read; a text ending in a newline yields one
    // more empty line that is skipped, and empty text ends with the no-points error.
    while (begin <= text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(begin, end - begin);
        begin = end + 1;
        ++lineNumber;
        if (const std::size_t comment = line.find('#'); comment != std::string_view::npos)
            line = line.substr(0, comment);
        line = TrimBlanks(line);
        if (line.empty())
            continue;
        uSweep::TSweepPoint point;
        if (std::string error = PointOf(line, point); !error.empty()) {
            result.Errors.push_back({lineNumber, std::move(error)});
            continue;
        }
        // Checked only for a good line, so exactly MaxPoints points pass and the next good line
        // stops the parse with an error.
        if (result.Points.size() == static_cast<std::size_t>(uSweep::MaxPoints)) {
            result.Errors.push_back({lineNumber, "more than 10000 points"});
            break;
        }
        result.Points.push_back(point);
    }
    if (result.Errors.empty() && result.Points.empty())
        result.Errors.push_back({0, "the list has no points"});
    if (!result.Errors.empty())
        result.Points.clear();
    return result;
}

std::string ListText(const std::vector<uSweep::TSweepPoint>& points)
{
    std::string text = "# frequency in Hz, dwell in ms (optional)\n";
    for (const uSweep::TSweepPoint& point : points) {
        text += std::to_string(point.Frequency);
        // The header is a comment ParseList skips, and a dwell is written only when set, so a
        // point with -1 reads back with -1.
        if (point.DwellMs >= 0)
            text += ", " + std::to_string(point.DwellMs);
        text += '\n';
    }
    return text;
}

std::string ErrorSummary(const std::vector<TListError>& errors, std::size_t maxLines)
{
    std::ostringstream summary;
    for (std::size_t i = 0; i < errors.size() && i < maxLines; ++i) {
        if (i > 0)
            summary << '\n';
        if (errors[i].Line > 0)
            summary << "line " << errors[i].Line << ": ";
        summary << errors[i].Message;
    }
    // With 7 errors and maxLines 5, five lines are listed and then "… and 2 more bad lines".
    if (errors.size() > maxLines)
        summary << "\n… and " << errors.size() - maxLines << " more bad lines";
    return summary.str();
}

} // namespace uSweepList
