// The default wait and message pump on a real (offscreen) Qt application.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QWindow>

#include <vector>

#include "platform/MessageLoop.h"

namespace {

// Counts the events posted to it.
class EventCounter : public QObject {
public:
    int Count = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        ++Count;
        return true;
    }
};

void PostUserEvent(QObject& target)
{
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
}

TEST(MessageLoop, ProcessMessagesHandlesEveryPendingEvent)
{
    EventCounter counter;
    for (int i = 0; i < 3; ++i)
        PostUserEvent(counter);
    platform::ProcessMessages();
    EXPECT_EQ(counter.Count, 3);
}

TEST(MessageLoop, WaitWithoutTimeReturnsAtOnceAndHandlesNothing)
{
    EventCounter counter;
    PostUserEvent(counter);
    platform::Wait(0);
    platform::Wait(-100);
    EXPECT_EQ(counter.Count, 0);
    platform::ProcessMessages();
    EXPECT_EQ(counter.Count, 1);
}

TEST(MessageLoop, WaitKeepsHandlingEventsOtherThanUserInput)
{
    EventCounter counter;
    PostUserEvent(counter);
    platform::Wait(20);
    EXPECT_EQ(counter.Count, 1);
}

// A window that notes the user input it receives.
class InputRecorder : public QWindow {
public:
    std::vector<QEvent::Type> Seen;

protected:
    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
            Seen.push_back(event->type());
            return true;
        default:
            return QWindow::event(event);
        }
    }
};

void PostClickAndKey(QWindow& window)
{
    const QPointF at(3, 3);
    QCoreApplication::postEvent(
        &window, new QMouseEvent(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier));
    QCoreApplication::postEvent(
        &window, new QMouseEvent(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

// Clicks and keys made while a loop waits are handled at its next message
// step, in the order they came, not during the wait.
TEST(MessageLoop, WaitHoldsUserInputUntilTheNextProcessMessages)
{
    InputRecorder window;
    PostClickAndKey(window);
    platform::Wait(20);
    EXPECT_TRUE(window.Seen.empty());
    platform::ProcessMessages();
    const std::vector<QEvent::Type> inOrder{QEvent::MouseButtonPress, QEvent::KeyPress, QEvent::MouseButtonRelease};
    EXPECT_EQ(window.Seen, inOrder);

    // Outside a wait input goes straight through.
    window.Seen.clear();
    PostClickAndKey(window);
    platform::ProcessMessages();
    EXPECT_EQ(window.Seen, inOrder);
}

// An action posted as input during a wait keeps its place among the held
// clicks and keys; outside a wait it runs at the next message processing.
TEST(MessageLoop, PostedActionsQueueWithTheHeldInput)
{
    InputRecorder window;
    std::vector<int> order;
    platform::PostAsInput([&] { order.push_back(static_cast<int>(window.Seen.size())); });
    EXPECT_TRUE(order.empty());
    platform::ProcessMessages();
    EXPECT_EQ(order, std::vector<int>{0});

    order.clear();
    platform::Wait(1);  // let the hold exist before input arrives
    QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier));
    platform::Wait(20);
    EXPECT_TRUE(window.Seen.empty());
    platform::Wait(0);
    // Posted from inside a wait, as a socket handler would.
    bool ranInsideWait = false;
    QMetaObject::invokeMethod(
        &window,
        [&] {
            platform::PostAsInput([&] { order.push_back(static_cast<int>(window.Seen.size())); });
            ranInsideWait = true;
        },
        Qt::QueuedConnection);
    platform::Wait(20);
    ASSERT_TRUE(ranInsideWait);
    EXPECT_TRUE(order.empty());
    platform::ProcessMessages();
    EXPECT_EQ(order, std::vector<int>{1});  // after the key that came first
}

} // namespace
