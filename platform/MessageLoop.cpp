#include "platform/MessageLoop.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <chrono>
#include <thread>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Short enough that repaints and timers stay smooth during a long dwell.
constexpr std::chrono::milliseconds PaintSlice{5};

// Keeps the window painted while holding back clicks and keys, which the
// caller handles at its next ProcessMessages.
void PaintUntil(Clock::time_point deadline)
{
    for (Clock::time_point now = Clock::now(); now < deadline; now = Clock::now()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        std::this_thread::sleep_until(std::min(deadline, Clock::now() + PaintSlice));
    }
}

void DefaultWait(int ms)
{
    if (ms <= 0)
        return;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    if (QCoreApplication::instance())
        PaintUntil(deadline);
    else
        std::this_thread::sleep_until(deadline);
}

void DefaultProcessMessages()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace

std::function<void(int)> Wait = DefaultWait;
std::function<void()> ProcessMessages = DefaultProcessMessages;

} // namespace platform
