#pragma once

#include <coroutine>
#include <functional>

// Waits of the self-check that let the main thread's event loop run: the player's reports
// arrive while a wait is suspended, and the next test of the condition sees their effects.
// Deadlines are taken on the monotonic clock, so a clock change cannot cut a wait short or
// make it endless.
namespace SelfCheck {

// How often a condition is tested while waiting.
inline constexpr int pollMilliseconds = 40;

// Awaitable: goes on when `condition` holds or `seconds` have passed, whichever comes first.
// The condition is tested before the deadline, so one that already holds costs no wait. The
// wait reports nothing; the step after it tests its own condition.
class PollingWait {
public:
    PollingWait(double seconds, std::function<bool()> condition)
        : m_seconds(seconds), m_condition(std::move(condition)) { }

    bool await_ready() const { return m_condition(); }
    void await_suspend(std::coroutine_handle<> waiting);
    void await_resume() const noexcept { }

private:
    double m_seconds;
    std::function<bool()> m_condition;
};

inline PollingWait waitUntil(double seconds, std::function<bool()> condition)
{
    return PollingWait(seconds, std::move(condition));
}

// Awaitable: goes on after `seconds` on the monotonic clock, the event loop running meanwhile.
inline PollingWait sleepFor(double seconds)
{
    return PollingWait(seconds, [] { return false; });
}

}
