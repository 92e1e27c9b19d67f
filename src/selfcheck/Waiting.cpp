#include "selfcheck/Waiting.h"

#include <QTimer>

#include <chrono>

namespace SelfCheck {

void PollingWait::await_suspend(std::coroutine_handle<> waiting)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(m_seconds));
    auto* timer = new QTimer();
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(pollMilliseconds);
    // The awaitable lives in the suspended coroutine's frame until it resumes, so the condition
    // is copied: the timer must not reach into a frame that resuming may end.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, waiting, deadline, condition = m_condition] {
        if (!condition() && Clock::now() < deadline)
            return;
        timer->stop();
        timer->deleteLater();
        waiting.resume();
    });
    timer->start();
}

}
