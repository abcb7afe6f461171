#pragma once
// What the virtual board does with a complete frame: check its CRC, carry it
// out on its own copy of the AD9854 registers and describe it in one line for
// a person watching the link.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "logic/uAD9854.h"
#include "logic/uFrameText.h"

namespace board {

using RegisterBytes = std::array<std::uint8_t, uAd9854Df::RegisterImageSize>;

// A command as the device table describes it: the name shown, where its data
// lands in the register image (NoAddress: a command of the board's controller)
// and how many data bytes it uses.
using CommandInfo = uAd9854Df::TRegister;

// The row for a command number, or nullptr for a number the board does not know.
const CommandInfo* FindCommand(std::uint8_t command);

// The AD9854's register contents after power-up or a master reset.
RegisterBytes PowerUpImage();

struct BoardState {
    RegisterBytes Image = PowerUpImage();
    bool RelayOn = false;
    std::size_t FramesReceived = 0;
    std::size_t FramesApplied = 0;
};

// Counts the frame, applies it when its CRC is right and its command known, and
// returns its line, e.g.
// "#2 FTW1          02 00 DA 74 0D A7 41 B7  0x00DA740DA741 = 1000000.000 Hz".
std::string DecodeFrame(const uAD9854::CommandFrame& frame, BoardState& state);

// The line for bytes thrown away because the rest of their frame never came.
std::string IncompleteFrameText(const std::vector<std::uint8_t>& discarded);

// Every register of the image with its decoded value, and the relay.
std::vector<std::string> RegisterReport(const BoardState& state);

// Tuning word (48 bits, taken as unsigned or as two's complement) to Hz at the system clock.
using uFrameText::FrequencyOfWord;

} // namespace board
