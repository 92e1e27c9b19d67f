#pragma once

#include "app/AppDelegate.h"

#include <memory>

class PlayerCommands;
class PlayerWindow;
class Session;

// The windowed app: its delegate, the shared session, its one window and the window's menus.
// Built once, on the main thread, after the application object.
class DorvaleAudioApp {
public:
    // Runs the windowed app to its end and ends the process with the app's exit status: when a
    // running instance takes the playlist over, at once with 0; otherwise after the event loop.
    static int main(int argc, char** argv);

    DorvaleAudioApp();
    ~DorvaleAudioApp();

    DorvaleAudioApp(const DorvaleAudioApp&) = delete;
    DorvaleAudioApp& operator=(const DorvaleAudioApp&) = delete;

    AppDelegate& delegate() { return m_delegate; }
    Session& session() { return m_session; }
    PlayerWindow& window() { return *m_window; }
    PlayerCommands& commands() { return *m_commands; }

private:
    // In this order: the delegate first, then the session (which makes the player), so both
    // exist before the window and before the delegate's launch step.
    AppDelegate m_delegate;
    Session& m_session;
    std::unique_ptr<PlayerWindow> m_window;
    PlayerCommands* m_commands = nullptr;
};
