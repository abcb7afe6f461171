#pragma once
// The AD9854's ramped FSK mode as the board holds it: which ramp the
// registers describe, and the output frequency one pass of it gives, step by
// step as the chip's frequency accumulator makes it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/board/FrameDecoder.h"

namespace board {

struct RampSetting {
    std::uint64_t Ftw1 = 0, Ftw2 = 0, Delta = 0; // 48-bit words
    std::uint32_t RateClock = 0; // a step lasts RateClock + 1 system clocks
    bool Triangle = false; // up and down by itself; else the FSK pin decides
    bool Cleared = false; // CLR ACC1 set: held at FTW1
};

// The ramp when the control register selects ramped FSK (mode 010), else nothing.
std::optional<RampSetting> RampOf(const RegisterBytes& image);

// "ramp 1000 Hz .. 1001000 Hz, step 1000 Hz every 300 clocks = 1.000 us,
// up 1.000 ms, triangle"
std::string RampText(const RampSetting& ramp);

struct RampPoint {
    std::int64_t Clock = 0; // system clocks since the pass began
    std::uint64_t Word = 0; // the frequency word from then on
};

// One pass: from FTW1 up to FTW2 (the last step stops on FTW2) and, with the
// triangle, back down to FTW1; the last point is the pass's end. Each step
// is a point; at most maxPoints of them, spread evenly, the turn and both
// ends always among them.
std::vector<RampPoint> RampPass(const RampSetting& ramp, std::size_t maxPoints = 200000);

// Steps up from FTW1 to FTW2.
std::int64_t StepsUp(const RampSetting& ramp);

} // namespace board
