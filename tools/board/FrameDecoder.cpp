#include "tools/board/FrameDecoder.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <iterator>

#include "logic/uFnc.h"

namespace board {

namespace {

constexpr std::size_t kFrameSize = std::tuple_size_v<uAD9854::CommandFrame>;
constexpr std::size_t kCrcByte = kFrameSize - 1;

std::string Format(const char* format, auto... args)
{
    char text[128];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// ---- Values of the registers, for a person ---------------------------------

std::string PhaseText(std::uint64_t value)
{
    // The chip uses the low 14 bits: a full turn is 2^14 steps.
    return Format("%.3f deg", static_cast<double>(value & 0x3FFF) * 360.0 / 16384.0);
}

std::string FrequencyText(std::uint64_t value)
{
    return Format("%.3f Hz", FrequencyOfWord(value, false));
}

std::string DeltaFrequencyText(std::uint64_t value)
{
    return Format("%.3f Hz per ramp step", FrequencyOfWord(value, true));
}

std::string CountText(std::uint64_t value)
{
    return std::to_string(value);
}

struct NamedBit {
    unsigned Bit;
    const char* Name;
};

std::string BitNames(std::uint64_t value, std::initializer_list<NamedBit> bits)
{
    std::string names;
    for (const NamedBit& bit : bits) {
        if ((value >> bit.Bit) & 1)
            names += std::string(names.empty() ? "" : " ") + bit.Name;
    }
    return names.empty() ? "none" : names;
}

std::string ModeName(unsigned mode)
{
    static const char* const names[] = {"single tone", "FSK", "ramped FSK", "chirp", "BPSK"};
    return mode < std::size(names) ? names[mode] : "undefined mode " + std::to_string(mode);
}

std::string ClockText(std::uint64_t value)
{
    if ((value >> 21) & 1)
        return "REFCLK multiplier bypassed";
    return Format("REFCLK x%u, PLL range %s", static_cast<unsigned>((value >> 16) & 0x1F),
                  ((value >> 22) & 1) ? "high" : "low");
}

std::string ControlText(std::uint64_t value)
{
    return "mode " + ModeName(static_cast<unsigned>((value >> 9) & 7)) + "; " + ClockText(value)
         + "; power-down: "
         + BitNames(value, {{28, "COMP"}, {26, "QDAC"}, {25, "DAC"}, {24, "DIG"}})
         + "; set: "
         + BitNames(value, {{15, "CLR-ACC1"}, {14, "CLR-ACC2"}, {13, "TRIANGLE"}, {12, "SRC-QDAC"},
                            {8, "INT-UPDCLK"}, {6, "BYPASS-INV-SINC"}, {5, "OSK-EN"}, {4, "OSK-INT"},
                            {1, "LSB-FIRST"}, {0, "SDO"}});
}

std::string NoOperationText(std::uint64_t)
{
    return "no operation";
}

std::string ResetText(std::uint64_t)
{
    return "AD9854 master reset";
}

std::string RelayText(std::uint64_t value)
{
    return value != 0 ? "relay ON" : "relay OFF";
}

struct CommandRow {
    CommandInfo Info;
    std::string (*Describe)(std::uint64_t value);
};

// Indexed by command number; data addresses and widths as the panel's image uses them.
constexpr CommandRow kCommands[] = {
    {{"Phase1", 0x00, 2}, PhaseText},
    {{"Phase2", 0x02, 2}, PhaseText},
    {{"FTW1", 0x04, 6}, FrequencyText},
    {{"FTW2", 0x0A, 6}, FrequencyText},
    {{"Delta", 0x10, 6}, DeltaFrequencyText},
    {{"UpdateClock", 0x16, 4}, CountText},
    {{"RampRateClock", 0x1A, 3}, CountText},
    {{"Control", 0x1D, 4}, ControlText},
    {{"AmplitudeI", 0x21, 2}, CountText},
    {{"AmplitudeQ", 0x23, 2}, CountText},
    {{"OSKRampRate", 0x25, 1}, CountText},
    {{"QDAC", 0x26, 2}, CountText},
    {{"Board-12", -1, 1}, NoOperationText},
    {{"RESET", -1, 0}, ResetText},
    {{"RELAY", -1, 1}, RelayText},
};

const CommandRow* FindRow(std::uint8_t command)
{
    return command < std::size(kCommands) ? &kCommands[command] : nullptr;
}

// ---- Line pieces -------------------------------------------------------------

std::uint64_t BigEndianValue(const std::uint8_t* bytes, std::size_t count)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

std::string HexBytes(const std::uint8_t* bytes, std::size_t count, const char* separator = " ")
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0)
            text += separator;
        text += Format("%02X", bytes[i]);
    }
    return text;
}

// "0x00DA740DA741 = 1000000.000 Hz"; a command without data shows its meaning alone.
std::string ValueText(const CommandRow& row, const std::uint8_t* data)
{
    const std::uint64_t value = BigEndianValue(data, row.Info.DataBytes);
    const std::string meaning = row.Describe(value);
    if (row.Info.DataBytes == 0)
        return meaning;
    return "0x" + HexBytes(data, row.Info.DataBytes, "") + " = " + meaning;
}

bool PaddingIsZero(const uAD9854::CommandFrame& frame, std::size_t dataBytes)
{
    for (std::size_t i = 1 + dataBytes; i < kCrcByte; ++i) {
        if (frame[i] != 0)
            return false;
    }
    return true;
}

void Apply(const uAD9854::CommandFrame& frame, const CommandRow& row, BoardState& state)
{
    if (row.Info.Address >= 0) {
        std::copy_n(frame.begin() + 1, row.Info.DataBytes, state.Image.begin() + row.Info.Address);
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
    const std::uint8_t expected = uFnc::Crc8(frame.data(), kCrcByte);
    if (frame[kCrcByte] != expected)
        return Format("CRC error: got %02X, expected %02X, frame ignored", frame[kCrcByte], expected);
    const CommandRow* row = FindRow(frame[0]);
    if (!row)
        return Format("unknown command %u, frame ignored", frame[0]);
    Apply(frame, *row, state);
    std::string text = ValueText(*row, frame.data() + 1);
    if (!PaddingIsZero(frame, row->Info.DataBytes))
        text += " (unused data bytes not zero)";
    return text;
}

} // namespace

const CommandInfo* FindCommand(std::uint8_t command)
{
    const CommandRow* row = FindRow(command);
    return row ? &row->Info : nullptr;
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

double FrequencyOfWord(std::uint64_t word, bool isSigned)
{
    constexpr std::uint64_t kWordMask = (std::uint64_t{1} << 48) - 1;
    word &= kWordMask;
    long double steps = static_cast<long double>(word);
    if (isSigned && (word >> 47) != 0)
        steps -= 281474976710656.0L;
    return static_cast<double>(steps * 300000000.0L / 281474976710656.0L);
}

std::string DecodeFrame(const uAD9854::CommandFrame& frame, BoardState& state)
{
    ++state.FramesReceived;
    const CommandRow* row = FindRow(frame[0]);
    const std::string name = row ? row->Info.Name : "unknown";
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
    for (const CommandRow& row : kCommands) {
        if (row.Info.Address >= 0)
            lines.push_back(Format("  0x%02X %-13s ", row.Info.Address, row.Info.Name)
                            + ValueText(row, state.Image.data() + row.Info.Address));
    }
    lines.push_back(std::string("  relay ") + (state.RelayOn ? "ON" : "OFF"));
    return lines;
}

} // namespace board
