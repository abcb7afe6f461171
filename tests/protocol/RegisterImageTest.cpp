// The register image and the frames the setters build, seen at the SendFrame
// slot (the frames on the wire are covered by the transport tests).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "logic/uAD9854.h"
#include "tests/support/PseudoTerminal.h"

namespace {

using uAD9854::CommandFrame;
using uAD9854::RegisterImage;

// Namespace-level state in uAD9854 outlives each test, so SetUp puts the register image, relay
// state and both hooks back to their starting values. The SendFrame slot is pointed at this
// fixture's frames vector, which records every frame a call produces.
class RegisterImageTest : public testing::Test {
protected:
    void SetUp() override
    {
        uAD9854::InitRegisters();
        uAD9854::RelayState = 0;
        uAD9854::OnFreq1Write = nullptr;
        // The lambda captures this, so TearDown must clear the slot before the fixture is
        // destroyed; otherwise a later call would write into a dead vector.
        uAD9854::SendFrame = [this](const CommandFrame& frame) { frames.push_back(frame); };
    }
    void TearDown() override
    {
        uAD9854::SendFrame = nullptr;
        uAD9854::OnFreq1Write = nullptr;
        uAD9854::RelayState = 0;
        uAD9854::InitRegisters();
    }

    // Image bytes from address on, as "00 DA 74" text.
    static std::string ImageText(std::size_t address, std::size_t count)
    {
        std::string text;
        for (std::size_t i = address; i < address + count; ++i) {
            char hex[4];
            // The byte promotes to int for %02X, and two digits plus the terminator fit in the
            // four-character buffer.
            std::snprintf(hex, sizeof hex, "%02X", RegisterImage[i]);
            text += (text.empty() ? "" : " ") + std::string(hex);
        }
        return text;
    }

    std::vector<std::string> SentTexts() const { return FrameTexts(frames); }

    std::vector<CommandFrame> frames;
};

TEST_F(RegisterImageTest, StartValuesAndTheirFrames)
{
    for (std::size_t address = 0; address < RegisterImage.size(); ++address) {
        // Every address the chain does not list is expected to start at zero.
        const std::uint8_t expected = address == 0x19 ? 0x40
                                      : address == 0x1D ? 0x10
                                      : address == 0x1E ? 0x0F
                                      : address == 0x1F ? 0x02
                                      : address == 0x20 ? 0x41
                                      : address == 0x25 ? 0x80
                                                        : 0x00;
        EXPECT_EQ(RegisterImage[address], expected) << "address " << address;
    }
    // The update-clock command copies addresses 0x16 to 0x19 (see the next test), so the start
    // value 0x40 at 0x19 shows up as "05 00 00 00 40". The control command copies 0x1D to 0x20 as
    // "10 0F 02 41". Unused data bytes are zero.
    uAD9854::WriteRegister(uAD9854::cmdUpdateClock);
    uAD9854::WriteRegister(uAD9854::cmdControl);
    EXPECT_EQ(SentTexts(), (std::vector<std::string>{"05 00 00 00 40 00 00 00", "07 10 0F 02 41 00 00 00"}));
}

// Each command copies exactly its own bytes, most significant first.
TEST_F(RegisterImageTest, WriteRegisterCopiesEachRegisterInAddressOrder)
{
    // Each byte holds 0xA0 plus its address, so a frame shows which addresses it copied. For
    // example, B6 means address 0x16.
    for (std::size_t address = 0; address < RegisterImage.size(); ++address)
        RegisterImage[address] = static_cast<std::uint8_t>(0xA0 + address);
    // Commands 12 to 14 copy no image bytes, so their six data bytes stay zero. Every command from
    // 0 to 14 still yields exactly one frame.
    for (std::uint16_t command = 0; command <= 14; ++command)
        uAD9854::WriteRegister(command);
    EXPECT_EQ(SentTexts(), (std::vector<std::string>{
                               "00 A0 A1 00 00 00 00 00", "01 A2 A3 00 00 00 00 00", "02 A4 A5 A6 A7 A8 A9 00",
                               "03 AA AB AC AD AE AF 00", "04 B0 B1 B2 B3 B4 B5 00", "05 B6 B7 B8 B9 00 00 00",
                               "06 BA BB BC 00 00 00 00", "07 BD BE BF C0 00 00 00", "08 C1 C2 00 00 00 00 00",
                               "09 C3 C4 00 00 00 00 00", "0A C5 00 00 00 00 00 00", "0B C6 C7 00 00 00 00 00",
                               "0C 00 00 00 00 00 00 00", "0D 00 00 00 00 00 00 00", "0E 00 00 00 00 00 00 00"}));
}

struct TSetterCase {
    const char* Name;
    std::function<void()> Call;
    std::size_t Address;
    std::size_t Size;
    std::string Image;
    std::string Frame;
};

// Values beyond a register's width lose their high bits; 16-bit registers
// keep all 16 bits although the chip uses fewer.
TEST_F(RegisterImageTest, SettersStoreTheirBitsAndSendOneFrame)
{
    using namespace uAD9854;
    // Worked numbers from these cases: -1 Hz is the 1 Hz word subtracted from zero in 48 bits
    // (0x1000000000000 - 0x0E510A = 0xFFFFFFF1AEF6). 0x7FEDCBA987654321 keeps only its low six
    // bytes. 100000000 is 0x05F5E100, of which three bytes stay (F5 E1 00). 1048275 is 0xFFED3, of
    // which one byte stays (D3).
    const TSetterCase cases[] = {
        {"Freq1 1 Hz", [] { SetFrequency1(1); }, 0x04, 6, "00 00 00 0E 51 0A", "02 00 00 00 0E 51 0A 00"},
        {"Freq1 1 MHz", [] { SetFrequency1(1000000); }, 0x04, 6, "00 DA 74 0D A7 41", "02 00 DA 74 0D A7 41 00"},
        {"Freq1 -1 Hz", [] { SetFrequency1(-1); }, 0x04, 6, "FF FF FF F1 AE F6", "02 FF FF FF F1 AE F6 00"},
        {"Freq1 300 MHz", [] { SetFrequency1(300000000); }, 0x04, 6, "00 00 00 00 00 00", "02 00 00 00 00 00 00 00"},
        {"Freq2 10 MHz", [] { SetFrequency2(10000000); }, 0x0A, 6, "08 88 88 88 88 89", "03 08 88 88 88 88 89 00"},
        {"Delta 2 MHz", [] { SetDeltaFrequency(2000000); }, 0x10, 6, "01 B4 E8 1B 4E 82", "04 01 B4 E8 1B 4E 82 00"},
        {"Delta -1 MHz", [] { SetDeltaFrequency(-1000000); }, 0x10, 6, "FF 25 8B F2 58 BF", "04 FF 25 8B F2 58 BF 00"},
        {"Word1 beyond 48 bits", [] { WriteFrequencyWord1(0x7FED'CBA9'8765'4321); }, 0x04, 6, "CB A9 87 65 43 21",
         "02 CB A9 87 65 43 21 00"},
        {"Phase1", [] { SetPhase1(16383); }, 0x00, 2, "3F FF", "00 3F FF 00 00 00 00 00"},
        {"Phase2 full 16 bits", [] { SetPhase2(0xFFFF); }, 0x02, 2, "FF FF", "01 FF FF 00 00 00 00 00"},
        {"Amplitude I 4095", [] { SetAmplitudeI(4095); }, 0x21, 2, "0F FF", "08 0F FF 00 00 00 00 00"},
        {"Amplitude Q 1", [] { SetAmplitudeQ(1); }, 0x23, 2, "00 01", "09 00 01 00 00 00 00 00"},
        {"Ramp rate clock", [] { SetRampRateClock(100000000); }, 0x1A, 3, "F5 E1 00", "06 F5 E1 00 00 00 00 00"},
        {"Ramp rate clock keeps three bytes", [] { SetRampRateClock(0xAB123456); }, 0x1A, 3, "12 34 56",
         "06 12 34 56 00 00 00 00"},
        {"OSK ramp rate 8 bits", [] { SetOSKRampRate(1048275); }, 0x25, 1, "D3", "0A D3 00 00 00 00 00 00"},
        {"QDAC 4096", [] { SetQDAC(4096); }, 0x26, 2, "10 00", "0B 10 00 00 00 00 00 00"},
        {"QDAC full 16 bits", [] { SetQDAC(0xFFFF); }, 0x26, 2, "FF FF", "0B FF FF 00 00 00 00 00"},
    };
    for (const TSetterCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from a fresh image, so before holds the start values and the loop below
        // can show that only the case's own bytes changed.
        uAD9854::InitRegisters();
        const auto before = RegisterImage;
        // The vector must be cleared for each case, because the expectation is exactly one frame
        // per setter call.
        frames.clear();
        c.Call();
        EXPECT_EQ(ImageText(c.Address, c.Size), c.Image);
        EXPECT_EQ(SentTexts(), std::vector<std::string>{c.Frame});
        for (std::size_t address = 0; address < RegisterImage.size(); ++address) {
            // Every address outside the half-open range [Address, Address + Size) must keep its
            // start value.
            if (address < c.Address || address >= c.Address + c.Size) {
                EXPECT_EQ(RegisterImage[address], before[address]) << "address " << address;
            }
        }
    }
}

TEST_F(RegisterImageTest, AmplitudesOf4096AndAboveAreRefused)
{
    // The refused values below are checked against 100 and 200 (0x64 and 0xC8). Refusal therefore
    // means the earlier value stays, not that the register is cleared.
    uAD9854::SetAmplitudeI(100);
    uAD9854::SetAmplitudeQ(200);
    frames.clear();
    for (std::uint16_t value : {4096, 4097, 65535}) {
        uAD9854::SetAmplitudeI(value);
        uAD9854::SetAmplitudeQ(value);
    }
    // No frame at all is sent for a refused amplitude, not even one carrying the old value.
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(ImageText(0x21, 4), "00 64 00 C8");
}

TEST_F(RegisterImageTest, RelayAndReset)
{
    uAD9854::SetRelay(0x5A);
    EXPECT_EQ(uAD9854::RelayState, 0x5A);
    uAD9854::SetRelay(0);
    EXPECT_EQ(uAD9854::RelayState, 0);
    uAD9854::ResetDevice();
    EXPECT_EQ(SentTexts(), (std::vector<std::string>{"0E 01 00 00 00 00 00 00", "0E 00 00 00 00 00 00 00",
                                                     "0D 00 00 00 00 00 00 00"}));
}

// The hook reads the FTW1 bytes and sets the relay. It should see zeros, and the relay frame
// should come before the FTW1 frame, which shows that the hook runs before the image changes or
// the frame is sent.
TEST_F(RegisterImageTest, OnFreq1WriteRunsBeforeFtw1ChangesAndOnlyForFtw1)
{
    int calls = 0;
    std::string imageSeenByHook;
    uAD9854::OnFreq1Write = [&] {
        ++calls;
        imageSeenByHook = ImageText(0x04, 6);
        uAD9854::SetRelay(1);
    };
    uAD9854::SetFrequency1(1000000);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(imageSeenByHook, "00 00 00 00 00 00");
    EXPECT_EQ(SentTexts(), (std::vector<std::string>{"0E 01 00 00 00 00 00 00", "02 00 DA 74 0D A7 41 00"}));

    // WriteFrequencyWord1 also triggers the hook, so calls reaches 2. The other four frequency
    // writers must not trigger it.
    uAD9854::WriteFrequencyWord1(5);
    uAD9854::SetFrequency2(1000000);
    uAD9854::SetDeltaFrequency(1000000);
    uAD9854::WriteFrequencyWord2(5);
    uAD9854::WriteDeltaFrequencyWord(5);
    EXPECT_EQ(calls, 2);
}

TEST_F(RegisterImageTest, FailingOnFreq1WriteLeavesFtw1AndSendsNothing)
{
    // The earlier 1 Hz write puts a known word in the image, so the check after the throw can tell
    // "unchanged" apart from "never written".
    uAD9854::SetFrequency1(1);
    frames.clear();
    uAD9854::OnFreq1Write = [] { throw std::runtime_error("relay failed"); };
    // The exception from the hook passes through SetFrequency1 to the caller, before the image or
    // the slot is touched.
    EXPECT_THROW(uAD9854::SetFrequency1(1000000), std::runtime_error);
    EXPECT_EQ(ImageText(0x04, 6), "00 00 00 0E 51 0A");
    EXPECT_TRUE(frames.empty());
}

TEST_F(RegisterImageTest, WithoutSendFrameEverySetterStillUpdatesTheImage)
{
    using namespace uAD9854;
    // An empty SendFrame slot is skipped. The setters still write the image, and ResetDevice
    // leaves the image as it is (0x19 stays 0x40 and the control bytes keep their start values).
    SendFrame = nullptr;
    SetFrequency1(1000000);
    SetFrequency2(10000000);
    SetDeltaFrequency(-1);
    SetPhase1(1);
    SetPhase2(2);
    SetAmplitudeI(3);
    SetAmplitudeQ(4);
    SetRampRateClock(5);
    SetOSKRampRate(6);
    SetQDAC(7);
    SetRelay(1);
    ResetDevice();
    WriteRegister(cmdControl);
    // Between them the two reads cover all 40 bytes, 0x00 to 0x27. SetDeltaFrequency(-1) gives the
    // same six bytes as SetFrequency1(-1), because both use the 48-bit encoding.
    EXPECT_EQ(ImageText(0x00, 20), "00 01 00 02 00 DA 74 0D A7 41 08 88 88 88 88 89 FF FF FF F1");
    EXPECT_EQ(ImageText(0x14, 20), "AE F6 00 00 00 40 00 00 05 10 0F 02 41 00 03 00 04 06 00 07");
    EXPECT_EQ(RelayState, 1);
}

} // namespace
