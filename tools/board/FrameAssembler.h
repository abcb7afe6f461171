#pragma once
// Cuts the byte stream from the link into 8-byte frames. The frames carry no
// start marker, so one lost byte would shift every later frame; a partial
// frame that is followed by a pause is therefore dropped, and the next byte
// starts a new frame.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "logic/uAD9854.h"

namespace board {

// Silence after which a partial frame counts as broken; the panel's transport
// keeps the same pause after a frame it had to cut short.
constexpr int kResyncPauseMs = uAD9854::ResyncPauseMs;

class FrameAssembler {
public:
    // Appends the bytes and returns every frame they complete, in order.
    std::vector<uAD9854::CommandFrame> Push(const std::uint8_t* bytes, std::size_t count);

    bool HasPartialFrame() const { return !partial_.empty(); }

    // Forgets the partial frame; returns its bytes (none when there was none).
    std::vector<std::uint8_t> DropPartialFrame();

private:
    std::vector<std::uint8_t> partial_;
};

} // namespace board
