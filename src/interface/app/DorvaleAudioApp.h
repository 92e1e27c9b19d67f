#pragma once

#include "playback/AppDelegate.h"

#include <memory>

class PlayerWindow;

// The windowed app: its delegate, its one window and the window's menus. Built once, on the
// main thread, after the application object.
class DorvaleAudioApp {
public:
    // Runs the windowed app to its end and ends the process with the app's exit status: when a
    // running instance takes the playlist over, at once with 0; otherwise after the event loop.
    static int main(int argc, char** argv);

    DorvaleAudioApp();
    ~DorvaleAudioApp();

    DorvaleAudioApp(const DorvaleAudioApp&) = delete;
    DorvaleAudioApp& operator=(const DorvaleAudioApp&) = delete;

    AppDelegate& delegate() { return delegate_; }
    PlayerWindow& window() { return *window_; }

private:
    AppDelegate delegate_;
    std::unique_ptr<PlayerWindow> window_;
};
