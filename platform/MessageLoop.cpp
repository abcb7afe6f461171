#include "platform/MessageLoop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <thread>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Short enough that repaints and timers stay smooth during a long dwell.
constexpr std::chrono::milliseconds PaintSlice{5};

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

// Makes, when held input is handed on, the event to deliver. Qt keeps the
// scene and screen positions of a pointer event in data it shares with the
// pointer's later events, so a mouse event kept while the pointer moves on
// takes on their positions: a held release would then reach the pressed
// button far outside it, and the button drops the click. Mouse and wheel
// events are therefore kept as plain values and built only when delivered.
using TEventMaker = std::function<std::unique_ptr<QEvent>()>;

TEventMaker HeldCopy(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        const auto& mouse = static_cast<const QMouseEvent&>(event);
        return [type = mouse.type(), local = mouse.position(), scene = mouse.scenePosition(),
                global = mouse.globalPosition(), button = mouse.button(), buttons = mouse.buttons(),
                modifiers = mouse.modifiers(), source = mouse.source(), device = mouse.pointingDevice(),
                timestamp = mouse.timestamp()] {
            auto copy = std::make_unique<QMouseEvent>(type, local, scene, global, button, buttons, modifiers, source,
                                                      device);
            copy->setTimestamp(timestamp);
            return copy;
        };
    }
    case QEvent::Wheel: {
        const auto& wheel = static_cast<const QWheelEvent&>(event);
        return [local = wheel.position(), global = wheel.globalPosition(), pixels = wheel.pixelDelta(),
                angle = wheel.angleDelta(), buttons = wheel.buttons(), modifiers = wheel.modifiers(),
                phase = wheel.phase(), inverted = wheel.inverted(), source = wheel.source(),
                device = wheel.pointingDevice(), timestamp = wheel.timestamp()] {
            auto copy = std::make_unique<QWheelEvent>(local, global, pixels, angle, buttons, modifiers, phase,
                                                      inverted, source, device);
            copy->setTimestamp(timestamp);
            return copy;
        };
    }
    default:
        return [copy = std::shared_ptr<QEvent>(event.clone())] { return std::unique_ptr<QEvent>(copy->clone()); };
    }
}

// Holds back the user's input while a wait keeps the window painted, and hands
// it on, in order, at the next ProcessMessages. Input is caught where it enters
// a window, before any widget sees it; everything else (paints, the window
// manager's pings, timers) goes on during the wait, so the window never looks
// frozen. Qt's own ExcludeUserInputEvents is not used: with the GLib event
// dispatcher the input it holds back is not delivered again until more input
// arrives, which would leave a STOP click unanswered.
class InputHold : public QObject {
public:
    explicit InputHold(QCoreApplication& application) : QObject(&application)
    {
        application.installEventFilter(this);
    }

    void Hold(bool on) { holding_ = on; }
    bool Holding() const { return holding_; }

    void HoldAction(std::function<void()> action) { held_.push_back({nullptr, nullptr, std::move(action)}); }

    // Delivers the held input one event at a time: a handler that runs a
    // nested loop goes on with the same queue, so the order stays as typed.
    void Release()
    {
        while (!held_.empty()) {
            HeldEvent next = std::move(held_.front());
            held_.pop_front();
            if (next.action) {
                next.action();
            } else if (next.target) {
                const std::unique_ptr<QEvent> event = next.make();
                QCoreApplication::sendEvent(next.target, event.get());
            }
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!holding_ || !watched->isWindowType() || !IsUserInput(event->type()))
            return false;
        held_.push_back({watched, HeldCopy(*event), {}});
        return true;
    }

private:
    struct HeldEvent {
        QPointer<QObject> target;
        TEventMaker make;
        std::function<void()> action;  // set instead of target and make for PostAsInput
    };

    bool holding_ = false;
    std::deque<HeldEvent> held_;
};

// One hold for the application's lifetime, created on first use.
InputHold* HoldOf(QCoreApplication* application)
{
    static QPointer<InputHold> hold;
    if (!hold || hold->parent() != application)
        hold = new InputHold(*application);
    return hold;
}

void DefaultWait(int ms)
{
    if (ms <= 0)
        return;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        std::this_thread::sleep_until(deadline);
        return;
    }
    InputHold* hold = HoldOf(application);
    hold->Hold(true);
    for (Clock::time_point now = Clock::now(); now < deadline; now = Clock::now()) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_until(std::min(deadline, Clock::now() + PaintSlice));
    }
    hold->Hold(false);
}

void DefaultProcessMessages()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    HoldOf(application)->Release();
    QCoreApplication::processEvents();
}

} // namespace

std::function<void(int)> Wait = DefaultWait;
std::function<void()> ProcessMessages = DefaultProcessMessages;

void PostAsInput(std::function<void()> action)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        action();
        return;
    }
    InputHold* hold = HoldOf(application);
    if (hold->Holding()) {
        hold->HoldAction(std::move(action));
        return;
    }
    // The next turn of the event loop may be inside a wait, which keeps
    // painting: the action then waits its turn behind the held input there.
    QMetaObject::invokeMethod(
        application,
        [action = std::move(action)]() mutable {
            InputHold* current = HoldOf(QCoreApplication::instance());
            if (current->Holding())
                current->HoldAction(std::move(action));
            else
                action();
        },
        Qt::QueuedConnection);
}

void HandOnHeldInput()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        HoldOf(application)->Release();
}

} // namespace platform
