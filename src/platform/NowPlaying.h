#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

// The desktop's media controls as the app's player sees them: it tells them what plays, and
// they send it the commands of media keys, headset buttons, the lock screen and "Now Playing"
// widgets. On Linux this is MPRIS 2 on the session bus (MprisService); this header keeps D-Bus
// out of the player.
//
// Used on the main thread only. Every command is answered at once; its action runs later, as a
// separate piece of work on the main thread, and never once the NowPlaying is gone.
class NowPlaying {
public:
    enum class State { playing, paused };

    // What plays.
    struct Info {
        // Tells one track from another for the controls (the track's source key).
        std::string key;
        std::string title;
        std::optional<std::string> album;
        std::optional<double> lengthSeconds;
        double rate = 1;
    };

    enum class Command { togglePlayPause, play, pause, next, previous, stop };
    using Action = std::function<void()>;
    using SeekAction = std::function<void(double seconds)>;
    using Position = std::function<double()>;

    // Registers on the session bus. Null, quietly, when no session bus answers or the player's
    // object cannot be registered there. `position` gives the position in seconds whenever a
    // control asks for it.
    static std::unique_ptr<NowPlaying> onSessionBus(Position position);

    // What the controls' Raise and Quit do, for the whole process. Without them, Raise brings
    // the app's first visible window forward and Quit quits the application (its orderly path).
    static void setRaise(Action raise);
    static void setQuit(Action quit);
    // Run what Raise and Quit do: the hook when set, else the default.
    static void runRaise();
    static void runQuit();

    virtual ~NowPlaying() = default;

    // The action a command runs. Each command has one; a later call replaces it.
    virtual void answer(Command command, Action action) = 0;
    // A move by a number of seconds (negative: back), relative to where the player stands.
    virtual void answerSkip(SeekAction skipBy) = 0;
    // A move to a position in seconds in the track now shown, within its length.
    virtual void answerPosition(SeekAction seekTo) = 0;

    // A track is current, playing or paused.
    virtual void show(const Info& info, State state) = 0;
    // Nothing is current: the controls show nothing, stopped, at the player's speed `rate`.
    virtual void clear(double rate) = 0;
    // The position jumped (a seek completed, or the track shown started past its beginning); it
    // is now `seconds`.
    virtual void seeked(double seconds) = 0;
};
