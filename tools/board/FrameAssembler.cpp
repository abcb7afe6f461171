/*
 * Collects link bytes in partial_ across calls and returns each frame as soon as its last byte
 * arrives. DropPartialFrame empties partial_, so the next byte starts a new frame.
 */
#include "tools/board/FrameAssembler.h"

#include <algorithm>

namespace board {

std::vector<uAD9854::CommandFrame> FrameAssembler::Push(const std::uint8_t* bytes, std::size_t count)
{
    std::vector<uAD9854::CommandFrame> frames;
    for (std::size_t i = 0; i < count; ++i) {
        partial_.push_back(bytes[i]);
        // The frame size comes from the array type, so partial_ never holds a whole frame between
        // calls.
        if (partial_.size() == std::tuple_size_v<uAD9854::CommandFrame>) {
            uAD9854::CommandFrame& frame = frames.emplace_back();
            std::copy(partial_.begin(), partial_.end(), frame.begin());
            partial_.clear();
        }
    }
    return frames;
}

std::vector<std::uint8_t> FrameAssembler::DropPartialFrame()
{
    std::vector<std::uint8_t> dropped;
    dropped.swap(partial_);
    return dropped;
}

} // namespace board
