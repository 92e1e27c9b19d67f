#include "support/Waiting.h"

#include "support/TestTime.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// One pass of the event loop: what is pending and what it posts in turn, for up to 10 ms, and
// the deletions a running loop would carry out; then a moment for the other threads. Unlike
// QTest::qWaitFor, which leaves newly posted events to its next pass, a condition is never looked
// at between a timer's tick and the paint it asked for.
void runOnePass()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QThread::msleep(5);
}

Clock::time_point after(double seconds)
{
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

}

bool waitUntil(const std::function<bool()>& condition, double seconds)
{
    const auto deadline = after(seconds * TestTime::scale);
    while (!condition()) {
        if (Clock::now() >= deadline)
            return false;
        runOnePass();
    }
    return true;
}

void letPass(double seconds)
{
    const auto end = after(seconds);
    do
        runOnePass();
    while (Clock::now() < end);
}
