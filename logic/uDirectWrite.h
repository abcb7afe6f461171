#pragma once
// What a direct register write does with a typed text: the value bounded by
// the panel's bound for the register, and whether it may go out at all. The
// register panel uses it; any other front end that writes single registers
// can use it the same way.
#include <cstdint>
#include <string>

#include "logic/uAd9854Df.h"

namespace uDirectWrite {

struct TDirectWrite {
    // False: nothing is written, Log says why.
    bool Write = false;
    std::int32_t Value = 0;
    // The log line: "<caption> = <value>" for a write.
    std::string Log;
};

// A text that does not convert, and a value (after the upper bound) above what
// the register holds, write nothing. A negative value goes to the setter as
// it is: a falling delta frequency or a phase below zero means something.
TDirectWrite Plan(uAd9854Df::TCommand command, const std::string& caption, const std::string& text);

} // namespace uDirectWrite
