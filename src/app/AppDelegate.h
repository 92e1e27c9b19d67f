#pragma once

#include <QObject>

#include <memory>
#include <optional>
#include <string>

class QuitSignal;

// The windowed app's life: what happens once the window stands, the hand-over of a playlist to
// an instance already running, and what happens on the way out. Lives on the main thread from
// the app's start to the end of the process; its launch and quit run after the shared session
// exists.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    // Touches no session: the app builds the delegate before the session.
    AppDelegate();
    ~AppDelegate() override;

    // One app per home folder. When an instance of this user already answers on the control
    // socket, hands it `playlist` (when there is one) to open, and returns true: this process
    // then has nothing left to do. Playlists named on the command line (the desktop's "Open
    // With" among them) reach a running app this way. Call before the application object.
    static bool handOverToRunningApp(const std::optional<std::string>& playlist);

    // Once the event loop runs and the window exists, in this order: SIGTERM becomes an orderly
    // quit, the control server starts, and the launch playlist opens.
    void applicationDidFinishLaunching();

    // Closing the last window quits the app.
    static bool applicationShouldTerminateAfterLastWindowClosed() { return true; }

    // On the way out: the current track's position is kept as a pause keeps it, the settings
    // still pending are written, and the control socket file is removed. Nothing else is stopped.
    void applicationWillTerminate();

private:
    // Kept for the rest of the process once launch has set it up.
    std::unique_ptr<QuitSignal> m_quitWatch;
    // The socket file this app's control server bound, empty when it serves none (it is never
    // stopped: its threads end with the process).
    std::string m_servedSocket;
};
