// The default wait and message pump on a real (offscreen) Qt application.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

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

} // namespace
