#pragma once
// The text form of a sweep list, typed in or kept in a file: one point a line,
// a frequency and optionally a dwell, separated by a comma, semicolon, tab or
// blanks; units as on the remote interface (Hz when none for the frequency, ms
// for the dwell); '#' starts a comment. A list with any bad line is not taken.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "logic/uSweep.h"

namespace uSweepList {

struct TListError {
    std::size_t Line = 0;  // 1-based
    std::string Message;
    bool operator==(const TListError&) const = default;
};

struct TListParse {
    std::vector<uSweep::TSweepPoint> Points;  // empty when Errors is not
    std::vector<TListError> Errors;
};

TListParse ParseList(std::string_view text);

// Text that ParseList reads back to the same points.
std::string ListText(const std::vector<uSweep::TSweepPoint>& points);

// "line 3: ..." lines, at most maxLines of them and a count of the rest.
std::string ErrorSummary(const std::vector<TListError>& errors, std::size_t maxLines = 5);

} // namespace uSweepList
