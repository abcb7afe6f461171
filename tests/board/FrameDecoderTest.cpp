// The virtual board's frame handling without a pseudo-terminal: decoding,
// CRC checking, the register image it keeps and the resynchronisation.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "logic/uFnc.h"
#include "tools/board/FrameAssembler.h"
#include "tools/board/FrameDecoder.h"

namespace {

using uAD9854::CommandFrame;

// Bytes 0-6 as given, byte 7 the correct check byte.
CommandFrame Sealed(std::vector<std::uint8_t> head)
{
    // Value-initialised, so every byte the head leaves out stays 0x00 before the check byte is
    // computed over bytes 0-6.
    CommandFrame frame{};
    std::copy(head.begin(), head.end(), frame.begin());
    // The check byte is the same Crc8 over the first seven bytes that the SendFrame hook in the
    // last test applies, so frames built here pass the decoder's CRC test.
    frame[7] = uFnc::Crc8(frame.data(), 7);
    return frame;
}

std::string Hex(const CommandFrame& frame)
{
    std::string text;
    for (std::uint8_t b : frame) {
        char hex[4];
        // The first byte is written without a leading space and every later one with it, so {0x02,
        // 0x00, 0xDA} becomes "02 00 DA", the spacing DecodeFrame uses in its lines.
        std::snprintf(hex, sizeof hex, text.empty() ? "%02X" : " %02X", b);
        text += hex;
    }
    return text;
}

std::string Prefix(std::size_t number, const std::string& name)
{
    char text[32];
    // The frame number, then the name left-justified in 13 columns, then one space: Prefix(1,
    // "FTW1") gives "#1 FTW1" followed by nine padding spaces and the separating space, as in the
    // whole line checked for FTW1 below.
    std::snprintf(text, sizeof text, "#%zu %-13s ", number, name.c_str());
    return text;
}

// One table row: the register command's name, a frame for it, and a fragment the decoded line must
// contain.
struct RegisterCase {
    const char* Name;
    CommandFrame Frame;
    const char* Value;  // what the line must say about the value
};

// One frame for every register command, with the data bytes landing at the
// command's addresses of the image.
const RegisterCase kRegisterCases[] = {
    {"Phase1", Sealed({0x00, 0x3F, 0xFF}), "0x3FFF = 359.978 deg"},
    {"Phase2", Sealed({0x01, 0x20, 0x00}), "0x2000 = 180.000 deg"},
    {"FTW1", {0x02, 0x00, 0xDA, 0x74, 0x0D, 0xA7, 0x41, 0xB7}, "0x00DA740DA741 = 1000000.000 Hz"},
    {"FTW2", Sealed({0x03, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}), "0x555555555555 = 100000000.000 Hz"},
    {"Delta", Sealed({0x04, 0xFF, 0x25, 0x8B, 0xF2, 0x58, 0xBF}), "0xFF258BF258BF = -1000000.000 Hz"},
    {"UpdateClock", Sealed({0x05, 0x00, 0x00, 0x00, 0x40}), "0x00000040 = 64"},
    {"RampRateClock", Sealed({0x06, 0xF5, 0xE1, 0x00}), "0xF5E100 = 16113920"},
    {"Control", {0x07, 0x10, 0x0F, 0x02, 0x41, 0x00, 0x00, 0x1A}, "0x100F0241 = mode FSK; REFCLK x15"},
    {"AmplitudeI", {0x08, 0x0F, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x1C}, "0x0FFF = 4095"},
    {"AmplitudeQ", Sealed({0x09, 0x08, 0x00}), "0x0800 = 2048"},
    {"OSKRampRate", Sealed({0x0A, 0xD3}), "0xD3 = 211"},
    {"QDAC", Sealed({0x0B, 0x10, 0x00}), "0x1000 = 4096"},
};

TEST(FrameDecoder, EachRegisterCommandIsNamedDecodedAndStoredAtItsAddresses)
{
    for (const RegisterCase& c : kRegisterCases) {
        SCOPED_TRACE(c.Name);
        // A fresh state for each case, so the frame is always numbered #1 and FramesApplied counts
        // only this frame.
        board::BoardState state;
        const std::string line = board::DecodeFrame(c.Frame, state);
        // rfind(..., 0) == 0 is a starts-with test: the line must open with number, name and hex
        // bytes, then two spaces before the value text.
        EXPECT_EQ(line.rfind(Prefix(1, c.Name) + Hex(c.Frame) + "  ", 0), 0u) << line;
        EXPECT_NE(line.find(c.Value), std::string::npos) << line;
        // "not zero" appears only when data bytes past the command's width are set, as the
        // AmplitudeI test below shows; every frame in the table keeps them zero.
        EXPECT_EQ(line.find("not zero"), std::string::npos) << line;

        // The decoder's own command table supplies the address and data width used to build the
        // expected image, so this check follows the table rather than repeating it.
        const board::CommandInfo* info = board::FindCommand(c.Frame[0]);
        ASSERT_NE(info, nullptr);
        board::RegisterBytes expected = board::PowerUpImage();
        // Expected image: the power-up image with DataBytes bytes, taken from frame byte 1 onward,
        // copied in at Address.
        std::copy_n(c.Frame.begin() + 1, info->DataBytes, expected.begin() + info->Address);
        EXPECT_EQ(state.Image, expected);
        // A frame with a good check byte and a known command counts as applied.
        EXPECT_EQ(state.FramesApplied, 1u);
    }
}

TEST(FrameDecoder, WholeLineOfATuningWord)
{
    board::BoardState state;
    EXPECT_EQ(board::DecodeFrame({0x02, 0x00, 0xDA, 0x74, 0x0D, 0xA7, 0x41, 0xB7}, state),
              "#1 FTW1          02 00 DA 74 0D A7 41 B7  0x00DA740DA741 = 1000000.000 Hz");
}

TEST(FrameDecoder, ControlBitsAreSpelledOut)
{
    const struct {
        CommandFrame Frame;
        std::vector<const char*> Parts;
    } cases[] = {
        {Sealed({0x07, 0x11, 0x0F, 0x02, 0x40}),
         {"mode FSK", "REFCLK x15, PLL range low", "power-down: COMP DIG;", "set: BYPASS-INV-SINC"}},
        {Sealed({0x07, 0x06, 0x44, 0x86, 0x21}),
         {"mode chirp", "REFCLK x4, PLL range high", "power-down: QDAC DAC;", "set: CLR-ACC1 OSK-EN SDO"}},
        {Sealed({0x07, 0x00, 0x20, 0x08, 0x00}),
         {"mode BPSK", "REFCLK multiplier bypassed", "power-down: none", "set: none"}},
        {Sealed({0x07, 0x00, 0x0F, 0x0E, 0x00}), {"undefined mode 7"}},
    };
    for (const auto& c : cases) {
        board::BoardState state;
        const std::string line = board::DecodeFrame(c.Frame, state);
        for (const char* part : c.Parts)
            EXPECT_NE(line.find(part), std::string::npos) << "missing \"" << part << "\" in " << line;
    }
}

TEST(FrameDecoder, BoardCommandsAct)
{
    board::BoardState state;
    const CommandFrame ftw1{0x02, 0x00, 0xDA, 0x74, 0x0D, 0xA7, 0x41, 0xB7};
    const CommandFrame relayOn{0x0E, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x48};
    const CommandFrame relayOff{0x0E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7F};
    const CommandFrame reset{0x0D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x38};

    // Sent first so that the relay frame is numbered #2 and a later reset has something to clear.
    board::DecodeFrame(ftw1, state);
    // Data byte 0x01 switches the relay on.
    EXPECT_EQ(board::DecodeFrame(relayOn, state), Prefix(2, "RELAY") + Hex(relayOn) + "  0x01 = relay ON");
    EXPECT_TRUE(state.RelayOn);
    // A snapshot of the image, so command 0x0C can be shown to leave every register byte as it
    // was.
    const board::RegisterBytes beforeNop = state.Image;
    // Command 0x0C is named "Board-12" and, with a valid check byte, counts as applied even though
    // it changes nothing.
    EXPECT_NE(board::DecodeFrame(Sealed({0x0C, 0x00}), state).find("Board-12      0C 00"), std::string::npos);
    EXPECT_EQ(state.Image, beforeNop);

    // A reset clears the chip's registers, not the board's relay.
    EXPECT_EQ(board::DecodeFrame(reset, state), Prefix(4, "RESET") + Hex(reset) + "  AD9854 master reset");
    // The reset returns the image to the power-up values and drops the FTW1 word written at the
    // start.
    EXPECT_EQ(state.Image, board::PowerUpImage());
    EXPECT_TRUE(state.RelayOn);

    EXPECT_EQ(board::DecodeFrame(relayOff, state), Prefix(5, "RELAY") + Hex(relayOff) + "  0x00 = relay OFF");
    EXPECT_FALSE(state.RelayOn);
    board::DecodeFrame(Sealed({0x0E, 0x02}), state);
    EXPECT_TRUE(state.RelayOn) << "any non-zero data byte switches the relay on";
    // Six frames: FTW1, relay on, 0x0C, reset, relay off and relay with data 0x02. Each one passes
    // the CRC, so both counters agree.
    EXPECT_EQ(state.FramesReceived, 6u);
    EXPECT_EQ(state.FramesApplied, 6u);
}

// The first four frames have wrong check bytes, and each report names the command, or "unknown",
// and gives the received and the computed byte. The last two have valid check bytes but command
// codes with no entry, and these are reported in decimal.
TEST(FrameDecoder, BadFramesAreReportedAndNotApplied)
{
    const struct {
        CommandFrame Frame;
        const char* Report;
    } cases[] = {
        {{0x0E, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x49}, "RELAY         0E 01 00 00 00 00 00 49  CRC error: got 49, expected 48"},
        {{0x02, 0x00, 0xDA, 0x74, 0x0D, 0xA7, 0x41, 0x00}, "FTW1          02 00 DA 74 0D A7 41 00  CRC error: got 00, expected B7"},
        {{0x0D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x39}, "RESET         0D 00 00 00 00 00 00 39  CRC error: got 39, expected 38"},
        {{0x1F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, "unknown       1F 00 00 00 00 00 00 00  CRC error: got 00, expected B9"},
        {Sealed({0x0F, 0x01}), "unknown command 15"},
        {Sealed({0xFF}), "unknown command 255"},
    };
    for (const auto& c : cases) {
        board::BoardState state;
        // Byte 0x04 is moved away from its power-up value, so a RESET frame with a bad check byte
        // that still got applied would show up as a changed image.
        state.Image[0x04] = 0x55;
        const board::RegisterBytes before = state.Image;
        const std::string line = board::DecodeFrame(c.Frame, state);
        EXPECT_NE(line.find(c.Report), std::string::npos) << line;
        EXPECT_NE(line.find("ignored"), std::string::npos) << line;
        EXPECT_EQ(state.Image, before) << line;
        // A fresh state has the relay off, and the bad relay-on frame must not switch it.
        EXPECT_FALSE(state.RelayOn) << line;
        EXPECT_EQ(state.FramesReceived, 1u);
        EXPECT_EQ(state.FramesApplied, 0u);
    }
}

TEST(FrameDecoder, DataBytesBeyondTheCommandsWidthAreFlagged)
{
    board::BoardState state;
    // AmplitudeI takes two data bytes, so the 0x07 in the last data byte lies beyond the command's
    // width.
    const std::string line = board::DecodeFrame(Sealed({0x08, 0x01, 0x02, 0x00, 0x00, 0x00, 0x07}), state);
    // The value is decoded from the command's two bytes only, 0x0102 = 258, and the line flags the
    // nonzero remainder.
    EXPECT_NE(line.find("0x0102 = 258 (unused data bytes not zero)"), std::string::npos) << line;
    // 0x23 is AmplitudeQ's address in the register report, directly after AmplitudeI at 0x21.
    EXPECT_EQ(state.Image[0x23], 0x00) << "only the command's own bytes reach the image";
}

// The cases imply a 48-bit word over a 300 MHz span. 0x800000000000 is 2^47, half of 2^48, so it
// gives 150 MHz unsigned and -150 MHz signed. 0xFFFFFFFFFFFF signed is minus one step. The 49-bit
// 0x1FFFFFFFFFFFF gives the same result as 0xFFFFFFFFFFFF, so bits above bit 47 are dropped.
TEST(FrameDecoder, TuningWordsToFrequency)
{
    const struct {
        std::uint64_t Word;
        bool Signed;
        double Hz;
    } cases[] = {
        {0x00DA740DA741, false, 1000000.0000001563},
        {0x800000000000, false, 150000000.0},
        {0x800000000000, true, -150000000.0},
        {0xFFFFFFFFFFFF, true, -300000000.0 / 281474976710656.0},
        {0x1FFFFFFFFFFFF, false, 300000000.0 * (281474976710655.0 / 281474976710656.0)},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(board::FrequencyOfWord(c.Word, c.Signed), c.Hz, 1e-6) << std::hex << c.Word;
}

TEST(FrameDecoder, ReportShowsTheRegistersFramesSet)
{
    board::BoardState state;
    board::DecodeFrame({0x02, 0x00, 0xDA, 0x74, 0x0D, 0xA7, 0x41, 0xB7}, state);
    board::DecodeFrame({0x08, 0x0F, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x1C}, state);
    board::DecodeFrame({0x0E, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x48}, state);
    // Check byte 0x00 instead of the 0x7F that the good relay-off frame carries, so this frame is
    // rejected. That gives "4 frames (3 applied)" and leaves the relay on.
    board::DecodeFrame({0x0E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, state);

    const std::vector<std::string> report = board::RegisterReport(state);
    // Registers that no frame wrote show their power-up values, which is why UpdateClock, Control
    // and OSKRampRate are nonzero here.
    const std::vector<std::string> expected = {
        "register state after 4 frames (3 applied):",
        "  0x00 Phase1        0x0000 = 0.000 deg",
        "  0x02 Phase2        0x0000 = 0.000 deg",
        "  0x04 FTW1          0x00DA740DA741 = 1000000.000 Hz",
        "  0x0A FTW2          0x000000000000 = 0.000 Hz",
        "  0x10 Delta         0x000000000000 = 0.000 Hz per ramp step",
        "  0x16 UpdateClock   0x00000040 = 64",
        "  0x1A RampRateClock 0x000000 = 0",
        "  0x1D Control       0x10640120 = mode single tone; REFCLK multiplier bypassed; power-down: COMP; "
        "set: INT-UPDCLK OSK-EN",
        "  0x21 AmplitudeI    0x0FFF = 4095",
        "  0x23 AmplitudeQ    0x0000 = 0",
        "  0x25 OSKRampRate   0x80 = 128",
        "  0x26 QDAC          0x0000 = 0",
        "  relay ON",
    };
    EXPECT_EQ(report, expected);
}

// ---- Cutting the byte stream into frames -----------------------------------

std::vector<std::uint8_t> Bytes(const CommandFrame& frame)
{
    // A copy into a vector, so streams can be concatenated and leftovers compared.
    return {frame.begin(), frame.end()};
}

TEST(FrameAssembler, FramesArriveWhateverTheReadSizes)
{
    const CommandFrame first = Sealed({0x08, 0x0F, 0xFF});
    const CommandFrame second = Sealed({0x0E, 0x01});
    std::vector<std::uint8_t> stream = Bytes(first);
    const std::vector<std::uint8_t> tail = Bytes(second);
    stream.insert(stream.end(), tail.begin(), tail.end());
    // Three bytes of a third frame that never completes, left for the partial-frame checks.
    stream.insert(stream.end(), {0x02, 0x00, 0xDA});

    // Read sizes: 1 byte at a time; 3, whose pushes straddle frame boundaries; 8, one frame per
    // push; and 19, the whole stream at once.
    for (std::size_t piece : {1u, 3u, 8u, 19u}) {
        SCOPED_TRACE(piece);
        board::FrameAssembler assembler;
        std::vector<CommandFrame> frames;
        for (std::size_t i = 0; i < stream.size(); i += piece) {
            // The last piece is shortened, so no push reads past the end of the stream.
            const auto more = assembler.Push(stream.data() + i, std::min(piece, stream.size() - i));
            frames.insert(frames.end(), more.begin(), more.end());
        }
        EXPECT_EQ(frames, (std::vector<CommandFrame>{first, second}));
        EXPECT_TRUE(assembler.HasPartialFrame());
        // Dropping returns the leftover bytes and empties the buffer, so a second drop returns
        // nothing.
        EXPECT_EQ(assembler.DropPartialFrame(), (std::vector<std::uint8_t>{0x02, 0x00, 0xDA}));
        EXPECT_FALSE(assembler.HasPartialFrame());
        EXPECT_TRUE(assembler.DropPartialFrame().empty());
    }
}

// A frame that lost a byte on the way: without the pause the next frame is
// misread; dropping the partial frame at the pause brings the link back in step.
TEST(FrameAssembler, PauseAfterALostByteRealignsTheNextFrame)
{
    const CommandFrame relayOn{0x0E, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x48};
    const CommandFrame ftw1{0x02, 0x00, 0xDA, 0x74, 0x0D, 0xA7, 0x41, 0xB7};
    std::vector<std::uint8_t> damaged = Bytes(relayOn);
    // Removing one byte leaves seven, one short of a frame.
    damaged.erase(damaged.begin() + 3);

    {
        board::FrameAssembler assembler;
        board::BoardState state;
        assembler.Push(damaged.data(), damaged.size());
        // Without a drop, the first byte of FTW1 completes the damaged frame. That yields one
        // misaligned frame with a bad check byte and leaves FTW1's other seven bytes waiting.
        const auto frames = assembler.Push(ftw1.data(), ftw1.size());
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_NE(board::DecodeFrame(frames[0], state).find("CRC error"), std::string::npos);
    }

    board::FrameAssembler assembler;
    board::BoardState state;
    // Seven bytes on their own give no frame.
    EXPECT_TRUE(assembler.Push(damaged.data(), damaged.size()).empty());
    // Dropping at the pause discards the seven bytes, and the text lists them.
    EXPECT_EQ(board::IncompleteFrameText(assembler.DropPartialFrame()),
              "incomplete frame, 7 bytes discarded: 0E 01 00 00 00 00 48");
    // FTW1 now starts on a frame boundary and decodes in full.
    const auto frames = assembler.Push(ftw1.data(), ftw1.size());
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_NE(board::DecodeFrame(frames[0], state).find("1000000.000 Hz"), std::string::npos);
    // The damaged relay-on frame was never applied.
    EXPECT_FALSE(state.RelayOn);
}

} // namespace

namespace {

// Whatever the panel writes, the board stores at the same addresses: every
// register of the image, written from a patterned image, lands byte for byte.
TEST(FrameDecoder, BoardStoresEveryRegisterWhereThePanelKeepsIt)
{
    // A distinct byte at each address (0xA0, 0xA1, ...), so any byte stored at the wrong address
    // shows up.
    for (std::size_t i = 0; i < uAD9854::RegisterImage.size(); ++i)
        uAD9854::RegisterImage[i] = static_cast<std::uint8_t>(0xA0 + i);
    board::BoardState state;
    // The panel's send hook feeds the board decoder directly, with no serial link in between.
    uAD9854::SendFrame = [&state](const CommandFrame& frame) {
        CommandFrame sealed = frame;
        // The panel hands over the frame without the check byte being relied on, and it is sealed
        // here before decoding.
        sealed[7] = uFnc::Crc8(sealed.data(), 7);
        board::DecodeFrame(sealed, state);
    };
    // Only registers that hold part of the image are written, one frame each.
    for (const uAd9854Df::TRegister& reg : uAd9854Df::Registers)
        if (uAd9854Df::HoldsImage(reg))
            uAD9854::WriteRegister(reg.Command);
    // Cleared so the hook no longer refers to the local state after the test returns.
    uAD9854::SendFrame = nullptr;

    // Twelve applied frames, one per written register, matching the twelve register commands in
    // the table above.
    EXPECT_EQ(state.FramesApplied, 12u);
    // Every address is compared, not only those a command names.
    for (std::size_t address = 0; address < uAD9854::RegisterImage.size(); ++address)
        EXPECT_EQ(state.Image[address], uAD9854::RegisterImage[address]) << "address " << address;
    uAD9854::InitRegisters();
}

} // namespace
