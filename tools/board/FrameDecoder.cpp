/*
 * Turns each whole frame into one log line and keeps a model of the board in BoardState.
 * DecodeFrame numbers and labels the frame. Outcome then rejects it on a CRC mismatch or an
 * unknown command, and otherwise applies it. RegisterReport prints the resulting image and relay,
 * and IncompleteFrameText logs dropped bytes.
 */
#include "tools/board/FrameDecoder.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <iterator>

#include "logic/uFnc.h"
#include "logic/uFrameText.h"

namespace board {

using uFrameText::Format;
using uFrameText::HexBytes;
using uFrameText::ValueText;

namespace {

constexpr std::size_t kFrameSize = std::tuple_size_v<uAD9854::CommandFrame>;
// The CRC is the last byte, which is byte 7 of an 8-byte frame, leaving bytes 1 to 6 for data and
// padding.
constexpr std::size_t kCrcByte = kFrameSize - 1;

bool PaddingIsZero(const uAD9854::CommandFrame& frame, std::size_t dataBytes)
{
    // Padding runs from after the data to just before the CRC, so a row with 4 data bytes checks
    // bytes 5 and 6.
    for (std::size_t i = 1 + dataBytes; i < kCrcByte; ++i) {
        if (frame[i] != 0)
            return false;
    }
    return true;
}

void Apply(const uAD9854::CommandFrame& frame, const CommandInfo& row, BoardState& state)
{
    // Rows holding image bytes copy their data into the image at the row's address. A known
    // command matching none of these branches changes nothing but still counts as applied.
    if (uAd9854Df::HoldsImage(row)) {
        std::copy_n(frame.begin() + 1, row.DataBytes, state.Image.begin() + row.Address);
    } else if (frame[0] == uAD9854::cmdReset) {
        state.Image = PowerUpImage();
    } else if (frame[0] == uAD9854::cmdRelay) {
        state.RelayOn = frame[1] != 0;
    }
    ++state.FramesApplied;
}

// What happened to a frame whose bytes arrived whole; applies it when it is sound.
std::string Outcome(const uAD9854::CommandFrame& frame, BoardState& state)
{
    // The CRC covers the command byte and every data and padding byte.
    const std::uint8_t expected = uFnc::Crc8(frame.data(), kCrcByte);
    if (frame[kCrcByte] != expected)
        return Format("CRC error: got %02X, expected %02X, frame ignored", frame[kCrcByte], expected);
    const CommandInfo* row = FindCommand(frame[0]);
    if (!row)
        return Format("unknown command %u, frame ignored", frame[0]);
    // The frame is applied before the padding check, so non-zero padding only annotates the line
    // and never rejects the frame.
    Apply(frame, *row, state);
    std::string text = ValueText(*row, frame.data() + 1);
    if (!PaddingIsZero(frame, row->DataBytes))
        text += " (unused data bytes not zero)";
    return text;
}

} // namespace

const CommandInfo* FindCommand(std::uint8_t command)
{
    return uAd9854Df::FindRegister(command);
}

RegisterBytes PowerUpImage()
{
    RegisterBytes image{};
    image[0x19] = 0x40;  // update clock 64
    image[0x1D] = 0x10;  // comparator powered down
    image[0x1E] = 0x64;  // PLL range high, multiplier bypassed, factor 4
    image[0x1F] = 0x01;  // single tone, internal update clock
    image[0x20] = 0x20;  // output shaped keying enabled
    image[0x25] = 0x80;  // OSK ramp rate 128
    return image;
}

std::string DecodeFrame(const uAD9854::CommandFrame& frame, BoardState& state)
{
    // Every frame is counted, rejected ones too, so the # numbers follow arrival while
    // FramesApplied counts only accepted frames.
    ++state.FramesReceived;
    const CommandInfo* row = FindCommand(frame[0]);
    const std::string name = row ? row->Name : "unknown";
    return Format("#%zu %-13s ", state.FramesReceived, name.c_str()) + HexBytes(frame.data(), kFrameSize)
         + "  " + Outcome(frame, state);
}

std::string IncompleteFrameText(const std::vector<std::uint8_t>& discarded)
{
    return Format("incomplete frame, %zu bytes discarded: ", discarded.size())
         + HexBytes(discarded.data(), discarded.size());
}

std::vector<std::string> RegisterReport(const BoardState& state)
{
    std::vector<std::string> lines{
        Format("register state after %zu frames (%zu applied):", state.FramesReceived, state.FramesApplied)};
    for (const CommandInfo& row : uAd9854Df::Registers) {
        if (uAd9854Df::HoldsImage(row))
            lines.push_back(Format("  0x%02X %-13s ", row.Address, row.Name)
                            + ValueText(row, state.Image.data() + row.Address));
    }
    lines.push_back(std::string("  relay ") + (state.RelayOn ? "ON" : "OFF"));
    return lines;
}

} // namespace board
