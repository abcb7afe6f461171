#pragma once
// The real window on the offscreen platform, its frames going through the real
// transport into a pseudo-terminal. The blocking wait is faked (no real time)
// and the message pump is scripted: at chosen call numbers it performs a user
// action, such as a STOP click landing at an exact point inside a loop.
//
// Everything is recorded on one timeline: the frames read from the
// pseudo-terminal, in wire order, with "wait <ms>" at every wait of a loop.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRadioButton>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/PseudoTerminal.h"
#include "tests/support/TempConfigHome.h"
#include "ui/fAD9854.h"

using Timeline = std::vector<std::string>;

// ---- Expected timeline entries ----------------------------------------------

std::string FrameOf(std::uint8_t command, std::initializer_list<std::uint8_t> data);
// Command 7 with the default boxes, bit 24 (digital power-down) and bit 5 as given.
std::string ControlFrame(bool powerDown, bool keying = false);
std::string RelayFrame(bool on);
std::string Ftw1Frame(std::int32_t frequency);
// Command 8 or 9 with an amplitude of at most 4095.
std::string AmplitudeFrame(std::uint8_t command, std::int32_t value);
// Commands 8 and 9 for the two amplitudes, each left out above 4095 as the setters do.
Timeline AmplitudeFrames(std::int32_t amplitudeI, std::int32_t amplitudeQ);
std::string WaitEntry(int ms);
inline const std::string Poll = "wait 100";  // the single tone's poll period

Timeline Cat(std::initializer_list<Timeline> parts);

// What a STOP sends while RUN is off: power up, the single tone's first values,
// a poll, FTW1 = 0, power down.
Timeline StopSequence(std::int32_t frequency, std::int32_t amplitudeI, std::int32_t amplitudeQ,
                      bool keying = false);

// ---- Fixture ------------------------------------------------------------------

class RunControlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Everything on the wire since the last call, with the waits between.
    Timeline TakeTimeline();
    // Performs action at the given call of the message pump (1 = first call).
    void At(int pumpCall, std::function<void()> action);

    void ClickRun() { window->rbRun->setChecked(true); }
    void ClickStop() { window->rbStop->setChecked(true); }
    QColor Lamp() const;

    TempConfigHome home;
    PseudoTerminal board;
    std::unique_ptr<TfrmAD9854> window;
    std::vector<QColor> lampAtWaits;  // the lamp's colour at every wait
    std::function<void()> atEveryWait;  // optional probe, run at every fake wait
    std::function<void(int)> realWait;  // the platform's own wait
    int pumpCalls = 0;

private:
    void FakeWait(int ms);
    void ScriptedPump();
    void DrainWire();

    Timeline timeline_;
    std::size_t framesSent_ = 0;
    std::size_t framesRead_ = 0;
    std::map<int, std::function<void()>> script_;
    std::function<void()> savedPump_;
};
