/*
 * Builds the expected wire frames for the run tests and drives the window through a scripted
 * message loop. SetUp routes the generator's sends through a counting wrapper and replaces the
 * platform's wait and message pump with FakeWait and ScriptedPump. Each pump runs the action that
 * At queued for that call number. DrainWire reads exactly as many frames from the board as were
 * counted, so TakeTimeline returns frames and wait entries in the order they happened and leaves
 * the next timeline empty.
 */
#include "RunFixture.h"

#include <QCoreApplication>

#include <algorithm>

#include "logic/uAD9854.h"
#include "logic/uFnc.h"
#include "platform/MessageLoop.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/SharedState.h"
#include "ui/Shape.h"

namespace {

// A loop the script forgets to stop is stopped here and reported, so a fault
// fails the test instead of hanging it.
constexpr int MaxPumpCalls = 500;


} // namespace

std::string FrameOf(std::uint8_t command, std::initializer_list<std::uint8_t> data)
{
    // Command in byte 0, the data bytes after it with any unused ones left zero, and byte 7
    // holding uFnc::Crc8 of bytes 0 to 6.
    uAD9854::CommandFrame frame{};
    frame[0] = command;
    std::copy(data.begin(), data.end(), frame.begin() + 1);
    frame[7] = uFnc::Crc8(frame.data(), 7);
    return FrameText(frame);
}

std::string ControlFrame(bool powerDown, bool keying)
{
    // Default boxes: 11 0F 02 40 with the digital section powered down.
    return FrameOf(7, {static_cast<std::uint8_t>(0x10 | (powerDown ? 0x01 : 0x00)), 0x0F, 0x02,
                       static_cast<std::uint8_t>(0x40 | (keying ? 0x20 : 0x00))});
}

std::string RelayFrame(bool on)
{
    return FrameOf(14, {static_cast<std::uint8_t>(on ? 1 : 0)});
}

std::string Ftw1Frame(std::int32_t frequency)
{
    const std::uint64_t word = static_cast<std::uint64_t>(uAD9854::FrequencyToWord(frequency));
    // Bits 47 down to 0 of the word, most significant byte first.
    const auto byte = [word](int shift) { return static_cast<std::uint8_t>(word >> shift); };
    return FrameOf(2, {byte(40), byte(32), byte(24), byte(16), byte(8), byte(0)});
}

std::string AmplitudeFrame(std::uint8_t command, std::int32_t value)
{
    return FrameOf(command, {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
}

Timeline AmplitudeFrames(std::int32_t amplitudeI, std::int32_t amplitudeQ)
{
    Timeline frames;
    const struct { std::uint8_t command; std::int32_t value; } amplitudes[] = {{8, amplitudeI}, {9, amplitudeQ}};
    // A value whose low 16 bits exceed 4095 gets no frame, so a row with it is left out of the
    // expected list; for example, -1 reads as 65535.
    for (const auto& amplitude : amplitudes)
        if (static_cast<std::uint16_t>(amplitude.value) <= 4095)
            frames.push_back(AmplitudeFrame(amplitude.command, amplitude.value));
    return frames;
}

std::string WaitEntry(int ms)
{
    return "wait " + std::to_string(ms);
}

Timeline Cat(std::initializer_list<Timeline> parts)
{
    Timeline all;
    for (const Timeline& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Timeline StopSequence(std::int32_t frequency, std::int32_t amplitudeI, std::int32_t amplitudeQ, bool keying)
{
    // The power-down bit is clear, then come the amplitudes, the frequency, one poll and zero
    // frequency, and last the power-down bit set again. The keying bit is the same in both control
    // frames.
    return Cat({{ControlFrame(false, keying)},
                AmplitudeFrames(amplitudeI, amplitudeQ),
                {Ftw1Frame(frequency), Poll, Ftw1Frame(0), ControlFrame(true, keying)}});
}

void RunControlTest::SetUp()
{
    ResetSharedState();
    // Counting what goes into the real transport tells how many frames to
    // expect on the pseudo-terminal, so reading never guesses at timing.
    uAD9854::SendFrame = [this](const uAD9854::CommandFrame& frame) {
        uFnc::SendFrame(frame);
        ++framesSent_;
    };
    // Port 5 of the program is routed to the board's device path.
    RouteComPortTo(5, board.DevicePath());
    // The real hooks are saved so TearDown can put them back.
    realWait = platform::Wait;
    savedPump_ = platform::ProcessMessages;
    platform::Wait = [this](int ms) { FakeWait(ms); };
    platform::ProcessMessages = [this] { ScriptedPump(); };
    // The window is built only after the hooks are replaced, so its waits and pumps already go to
    // the fakes.
    window = std::make_unique<TfrmAD9854>();
    window->show();
    // Every case sets the values it needs; the loaded settings do not count.
    uFnc::GeneratorValues = {};
}

void RunControlTest::TearDown()
{
    // The window is destroyed while the fake hooks are still installed.
    window.reset();
    platform::Wait = realWait;
    platform::ProcessMessages = savedPump_;
    ResetSharedState();
}

Timeline RunControlTest::TakeTimeline()
{
    // Frames still on the line are read in first, so none of them falls between two timelines.
    DrainWire();
    Timeline taken;
    taken.swap(timeline_);
    return taken;
}

void RunControlTest::At(int pumpCall, std::function<void()> action)
{
    // One action per pump call. A later At for the same call replaces the earlier one.
    script_[pumpCall] = std::move(action);
}

QColor RunControlTest::Lamp() const
{
    return window->shSweep->BrushColor();
}

void RunControlTest::FakeWait(int ms)
{
    // Draining first places each wait after the frames that were sent before it.
    DrainWire();
    timeline_.push_back(WaitEntry(ms));
    // The lamp colour at each wait is kept in a separate list, not in the timeline.
    lampAtWaits.push_back(Lamp());
    if (atEveryWait)
        atEveryWait();
}

void RunControlTest::ScriptedPump()
{
    ++pumpCalls;
    DrainWire();
    QCoreApplication::processEvents();
    const auto scripted = script_.find(pumpCalls);
    if (scripted != script_.end()) {
        // The action is moved out and erased before it runs, so a pump it triggers cannot run it a
        // second time.
        const std::function<void()> action = std::move(scripted->second);
        script_.erase(scripted);
        action();
    } else if (pumpCalls > MaxPumpCalls && window->rbRun->isChecked()) {
        ADD_FAILURE() << "the loop was still running after " << MaxPumpCalls << " message steps";
        ClickStop();
    }
}

void RunControlTest::DrainWire()
{
    const std::size_t expected = framesSent_ - framesRead_;
    if (expected == 0)
        return;
    for (const auto& frame : board.ReadFrames(expected, 2000))
        timeline_.push_back(FrameText(frame));
    // A frame that never arrived shows as missing in the compared timeline.
    framesRead_ = framesSent_;
}
