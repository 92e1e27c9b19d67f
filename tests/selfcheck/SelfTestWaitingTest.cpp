/*
 * Tests that SelfCheck::waitUntil, awaited inside a SelfCheck::Task coroutine, lets the Qt event
 * loop keep running, ends once its condition holds or its deadline passes, and returns at once
 * when the condition already holds. waitForEvent records what it saw in an Outcome and exits the
 * loop; runInLoop starts the task from inside the loop and guards it with a 30 s timer that exits
 * with 1.
 */
#include "selfcheck/Task.h"
#include "selfcheck/Waiting.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

struct Outcome {
    bool done = false;
    int eventsSeen = 0;
    Clock::duration took{};
};

SelfCheck::Task waitForEvent(const int& events, Outcome& outcome, double seconds)
{
    const auto start = Clock::now();
    // The condition reads `events` by reference on every check, so increments made by the ticking
    // timer in the first test become visible to it.
    co_await SelfCheck::waitUntil(seconds, [&] { return events >= 3; });
    outcome.eventsSeen = events;
    outcome.took = Clock::now() - start;
    outcome.done = true;
    QCoreApplication::exit(0);
}

// Runs the task in the event loop; a loop that never ends fails the test instead of hanging.
void runInLoop(SelfCheck::Task& task)
{
    // A 0 ms single shot runs only once exec() below is running, so the task's wait happens inside
    // the loop.
    QTimer::singleShot(0, [&task] { task.start(); });
    // Stopped with this run: the application lives on into the next test.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    giveUp.start(30000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

TEST(SelfTestWaiting, TheEventLoopRunsWhileWaitingAndTheWaitEndsWhenTheConditionHolds)
{
    int events = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] { ++events; });
    // Ticks every 10 ms reach three events after about 30 ms, far inside the 20 s deadline and the
    // 15 s bound checked below.
    ticks.start(10);
    Outcome outcome;
    SelfCheck::Task task = waitForEvent(events, outcome, 20);
    runInLoop(task);
    EXPECT_TRUE(outcome.done);
    EXPECT_TRUE(task.done());
    EXPECT_GE(outcome.eventsSeen, 3);
    EXPECT_LT(outcome.took, std::chrono::seconds(15));
}

TEST(SelfTestWaiting, AWaitEndsAtItsDeadlineWhenTheConditionNeverHolds)
{
    const int events = 0;
    Outcome outcome;
    SelfCheck::Task task = waitForEvent(events, outcome, 0.2);
    runInLoop(task);
    EXPECT_TRUE(outcome.done);
    EXPECT_EQ(outcome.eventsSeen, 0);
    // A 0.2 s deadline with a condition that never holds must take at least 200 ms.
    EXPECT_GE(outcome.took, std::chrono::milliseconds(200));
}

TEST(SelfTestWaiting, AConditionThatAlreadyHoldsCostsNoWait)
{
    const int events = 3;
    Outcome outcome;
    SelfCheck::Task task = waitForEvent(events, outcome, 20);
    task.start();  // outside any event loop: must finish at once
    EXPECT_TRUE(outcome.done);
    EXPECT_TRUE(task.done());
}

}
