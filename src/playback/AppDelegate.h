#pragma once

#include <QObject>

#include <memory>

class QuitSignal;

// The windowed app's life: what happens once the window stands, and what happens on the way
// out. Lives on the main thread from the app's start to the end of the process; its callbacks
// run after the shared session exists.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    // Touches no session: the app builds the delegate before the session.
    AppDelegate();
    ~AppDelegate() override;

    // Once the event loop runs and the window exists, in this order: SIGTERM becomes an orderly
    // quit, the control server starts, and the launch playlist opens.
    void applicationDidFinishLaunching();

    // Closing the last window quits the app.
    static bool applicationShouldTerminateAfterLastWindowClosed() { return true; }

    // On the way out: the current track's position is kept as a pause keeps it, and the control
    // socket file is removed. Nothing else is stopped.
    void applicationWillTerminate();

private:
    // Kept for the rest of the process once launch has set it up.
    std::unique_ptr<QuitSignal> quitWatch;
};
