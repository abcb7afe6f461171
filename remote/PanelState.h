#pragma once
// What remote queries read: a copy of the panel's state that the window's
// thread publishes after every change a client made and at short intervals
// (changes made by hand). The server's thread answers from it without waiting
// for the window, whose output loops hand on no input during their waits.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "logic/uFnc.h"
#include "logic/uSweep.h"

namespace scpi {

// A status register's condition and how often each bit has gone from 0 to 1,
// so that every client latches the events it has not read yet.
struct TConditionBits {
    std::uint16_t Condition = 0;
    std::array<std::uint64_t, 16> Rises{};

    // Takes a new condition, counting the bits that rose.
    void Update(std::uint16_t condition)
    {
        for (unsigned bit = 0; bit < Rises.size(); ++bit)
            if ((condition & ~Condition) & (1u << bit))
                ++Rises[bit];
        Condition = condition;
    }
};

// The STATus:OPERation bits the panel sets.
constexpr std::uint16_t OperationSweeping = 1u << 3;
constexpr std::uint16_t OperationOutputOn = 1u << 8;
// The STATus:QUEStionable bit: frames lost or the port unusable.
constexpr std::uint16_t QuestionablePort = 1u << 9;

// The ramp in the chip: one ramp up as the chip runs it, and the times the
// counter allows for its steps.
struct TRampTimes {
    double UpSeconds = 0;
    std::int64_t MinUs = 0;
    std::int64_t MaxUs = 0;
};

struct TPanelState {
    uFnc::TGeneratorValues Values;
    uSweep::TSweepKind Kind = uSweep::skLinear;
    uSweep::TSweepKind Spacing = uSweep::skLinear; // of SWEep mode, kept while LIST is chosen
    std::int32_t Points = 0;
    uSweep::TSweepDirection Direction = uSweep::sdUp;
    // Shared between snapshots while it does not change: a list may hold 10 000 points.
    std::shared_ptr<const std::vector<uSweep::TSweepPoint>> List;
    bool SweepMode = false;
    bool Run = false;
    bool AmplitudeOn = false;
    bool Quadrature = false;
    bool Relay = false;
    bool RelayAuto = false;
    std::uint32_t Control = 0;
    TRampTimes Ramp;
    TConditionBits Operation;
    TConditionBits Questionable;
};

} // namespace scpi
