#pragma once

#include "support/TestTime.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <functional>

// The one Qt application object of a test process, made on first use and kept to the end.
inline QCoreApplication& coreApplication()
{
    static int argc = 1;
    static char name[] = "dorvale-tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application = QCoreApplication::instance() ? QCoreApplication::instance()
                                                                         : new QCoreApplication(argc, argv);
    return *application;
}

// Runs the main thread's event loop until `done` holds or the deadline (longer in a slower,
// checked build) passes; true when it held.
inline bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = std::chrono::seconds(30))
{
    coreApplication();
    // Wakes the waiting loop now and then, so that `done` is looked at even when no event comes.
    QTimer tick;
    tick.start(2);
    const auto end = std::chrono::steady_clock::now() + TestTime::scaled(deadline);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
