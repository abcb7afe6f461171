/*
 * Works out, from a register image, the ramp the chip's ramped FSK mode would run, and turns it
 * into a one-line summary and a list of timed frequency words. RampOf reads the control register's
 * mode bits and the FTW1, FTW2, delta and ramp rate words into a RampSetting. StepsUp counts the
 * steps from FTW1 to FTW2, and RampText and RampPass both build on that count. All functions are
 * free of state: each call works only on the image or setting it is given.
 */
#include "tools/board/RampModel.h"

#include <algorithm>
#include <cmath>

#include "logic/uRamp.h"

namespace board {

namespace {

// Reads the register big-endian, first byte most significant: bytes 01 02 at the address give
// 0x0102. More than eight bytes would shift the top ones out of the 64-bit word.
std::uint64_t ImageWord(const RegisterBytes& image, std::size_t address, std::size_t bytes)
{
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < bytes; ++i)
        word = word << 8 | image[address + i];
    return word;
}

// Bit numbers count from the least significant bit of the 4-byte control register, which is its
// last byte: bit 9 is bit 1 of the byte at control + 2.
bool Bit(const RegisterBytes& image, int bit)
{
    const std::size_t control = uAd9854Df::Registers[uAd9854Df::cmdControl].Address;
    return (image[control + 3 - bit / 8] >> (bit % 8)) & 1;
}

// The word is taken as unsigned, so the frequency is not negative and adding 0.5 before truncating
// rounds to the nearest hertz: 1000.0002 Hz prints as "1000 Hz", 1000.25 Hz as "1000.250 Hz".
std::string HzText(std::uint64_t word)
{
    const double hz = FrequencyOfWord(word, false);
    // Whole hertz read best; a word between them shows its fraction.
    const double whole = static_cast<double>(static_cast<std::int64_t>(hz + 0.5));
    return uFrameText::Format(std::abs(hz - whole) < 0.0005 ? "%.0f Hz" : "%.3f Hz", hz);
}

} // namespace

std::optional<RampSetting> RampOf(const RegisterBytes& image)
{
    using namespace uAd9854Df;
    // Only mode bits 2, 1, 0 reading 0, 1, 0 count as ramped FSK; every other mode gives no ramp.
    if (Bit(image, crMode2) || !Bit(image, crMode1) || Bit(image, crMode0))
        return std::nullopt;
    // Each word is masked with its row's RegisterMaximum, so bits past the register's width never
    // reach the setting.
    const auto word = [&image](TCommand command) {
        const TRegister& reg = Registers[command];
        return ImageWord(image, static_cast<std::size_t>(reg.Address), reg.DataBytes)
            & static_cast<std::uint64_t>(RegisterMaximum(reg));
    };
    RampSetting ramp;
    ramp.Ftw1 = word(cmdFrequency1);
    ramp.Ftw2 = word(cmdFrequency2);
    ramp.Delta = word(cmdDeltaFrequency);
    ramp.RateClock = static_cast<std::uint32_t>(word(cmdRampRateClock));
    ramp.Triangle = Bit(image, crTriangle);
    ramp.Cleared = Bit(image, crClearAcc1);
    return ramp;
}

std::int64_t StepsUp(const RampSetting& ramp)
{
    // A zero step would never reach FTW2, and an FTW2 at or below FTW1 leaves nothing to climb, so
    // both give zero steps.
    if (ramp.Delta == 0 || ramp.Ftw2 <= ramp.Ftw1)
        return 0;
    // Rounds up so the last step reaches FTW2: FTW1 1000, FTW2 2500, delta 1000 gives (1500 + 999)
    // / 1000 = 2 steps, and the second one is the step that stops on FTW2.
    return static_cast<std::int64_t>((ramp.Ftw2 - ramp.Ftw1 + ramp.Delta - 1) / ramp.Delta);
}

std::string RampText(const RampSetting& ramp)
{
    // A rate word of 299 means each step lasts 300 system clocks; the durations below divide clock
    // counts by SystemClockHz.
    const std::int64_t clocks = std::int64_t{ramp.RateClock} + 1;
    const double clockHz = static_cast<double>(uAd9854Df::SystemClockHz);
    std::string text = "ramp " + HzText(ramp.Ftw1) + " .. " + HzText(ramp.Ftw2) + ", step " + HzText(ramp.Delta)
        + uFrameText::Format(" every %lld clocks = ", static_cast<long long>(clocks))
        + uRamp::DurationText(clocks / clockHz, "us");
    const std::int64_t steps = StepsUp(ramp);
    if (steps == 0)
        text += ", no ramp up (FTW2 not above FTW1 or no step)";
    else
        text += ", up " + uRamp::DurationText(static_cast<double>(steps) * clocks / clockHz, "us");
    text += ramp.Triangle ? ", triangle" : ", one way (FSK pin)";
    if (ramp.Cleared)
        text += ", held at FTW1 (CLR ACC1)";
    return text;
}

std::vector<RampPoint> RampPass(const RampSetting& ramp, std::size_t maxPoints)
{
    const std::int64_t up = StepsUp(ramp);
    const std::int64_t down = ramp.Triangle ? up : 0;
    const std::int64_t clocks = std::int64_t{ramp.RateClock} + 1;
    const std::int64_t total = up + down;
    // At least 3 points are allowed, so limit - 2 is never below 1 and leaves room for the turn
    // and the end. For 1000000 steps and 200000 points the stride is 1000000 / 199998 + 1 = 6,
    // which gives 166667 sampled steps plus those two.
    const std::int64_t limit = static_cast<std::int64_t>(std::max<std::size_t>(maxPoints, 3));
    const std::int64_t stride = std::max<std::int64_t>(1, total / (limit - 2) + 1);
    // The accumulator after k steps: it adds the delta word and stops on
    // FTW2, then takes it away again and stops on FTW1.
    const auto wordAfter = [&](std::int64_t step) {
        if (step <= up)
            return step == up ? ramp.Ftw2 : ramp.Ftw1 + static_cast<std::uint64_t>(step) * ramp.Delta;
        const std::uint64_t taken = static_cast<std::uint64_t>(step - up) * ramp.Delta;
        // On the way down the delta is taken off FTW2; once the total taken reaches FTW2 - FTW1
        // the word is held at FTW1, and the last step always ends there.
        return step == total || taken >= ramp.Ftw2 - ramp.Ftw1 ? ramp.Ftw1 : ramp.Ftw2 - taken;
    };
    // The turn and the end are seeded here because the stride may skip them; sorting and
    // std::unique then drop the copies.
    std::vector<std::int64_t> steps{up, total};
    for (std::int64_t step = 0; step <= total; step += stride)
        steps.push_back(step);
    std::sort(steps.begin(), steps.end());
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    std::vector<RampPoint> points;
    for (std::int64_t step : steps)
        points.push_back({step * clocks, wordAfter(step)});
    return points;
}

} // namespace board
