#pragma once
// Blanks around words and values, one rule for every text the program reads:
// settings and presets files, lists, remote commands, entered numbers.
#include <string_view>

namespace platform {

// Space, tab, and the line and page control characters (as C's isspace in
// the "C" locale): a CR left over from a CRLF line is no part of a value.
bool IsBlank(char c);
// The text without blanks at either end.
std::string_view TrimBlanks(std::string_view text);

} // namespace platform
