#pragma once

#include "platform/AudioEngine.h"
#include "platform/LengthProbe.h"
#include "platform/NowPlaying.h"
#include "platform/Sound.h"
#include "playback/Keeping.h"
#include "playback/Reading.h"
#include "playlists/FileStamp.h"
#include "playlists/Playlist.h"
#include "playlists/Track.h"

#include <QObject>
#include <QTimer>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The one playback engine of the app: holds the tracks of the playlist in use, chooses what to
// play (passing over recordings that are not finished yet), starts each track where it was
// left, moves on at a track's end or waits for the next recording, remembers places and heard
// marks (in places.json when it keeps), and knows each track's length.
//
// Lives on the main thread and is used only there. Every observable property has its own
// change signal. Assigning a whole new value notifies only when it differs from the old one
// (a NaN `time` or `speed` always counts as different); an in-place change of `lengths`,
// `places` or `broken`, or `moves` raised by one, notifies every time.
//
// Per-track state is keyed by the track's source key (Track::sourceKey()): two tracks are the
// same track for the player when their source keys are equal.
class Player : public QObject {
    Q_OBJECT

public:
    struct Place {
        double at = 0;
        bool heard = false;
        friend bool operator==(const Place&, const Place&) = default;
    };

    using Lengths = std::unordered_map<std::string, double>;
    using Places = std::unordered_map<std::string, Place>;
    using Keys = std::unordered_set<std::string>;

    // The speeds the menu, the player bar and the self-check offer. The player itself takes any.
    static constexpr std::array<float, 7> speeds{0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f};

    // How `change` leaves the track it loads: playing or paused, at its place or from 0.
    struct Change {
        bool playing = true;
        bool fromTheStart = false;
    };

    // A player on libmpv. One that keeps places reads and writes places.json in the home folder
    // and the "speed" setting; one that keeps nothing holds its places in memory only.
    Player(Keeping keeping, Sound sound, QObject* parent = nullptr);
    // A player on the given engine (tests give a fake one). `measure` finds a file's length in
    // seconds; it runs on a worker thread.
    Player(Keeping keeping, std::unique_ptr<AudioEngine> engine, LengthProbe::Measure measure = LengthProbe::seconds,
           QObject* parent = nullptr);
    ~Player() override;

    // Observable state.
    const std::optional<Track>& current() const { return m_current; }
    bool isPlaying() const { return m_isPlaying; }
    bool isLoading() const { return m_isLoading; }
    double time() const { return m_time; }
    const Lengths& lengths() const { return m_lengths; }
    const Places& places() const { return m_places; }
    const Keys& broken() const { return m_broken; }
    float speed() const { return m_speed; }
    bool isWaitingForNext() const { return m_isWaitingForNext; }
    int moves() const { return m_moves; }

    // Takes a playlist's tracks as the queue. Another playlist stops the player, then applies
    // its speed and play-on-open; the same one read again replaces the current track by its
    // re-read self, which plays on.
    void use(const Playlist& playlist, Reading reading);

    // Resumes, or with nothing loaded starts the first track to play. False when there is none.
    bool play();
    void pause();
    void stop();
    void seek(double seconds);
    void setSpeed(float value);
    // Starts the next finished recording after the current track. False when there is none.
    bool next();
    // Back to the start of the track, or (within its first 3 s) to the previous finished recording.
    void previous();
    // Loads a track for an agent; counts as a move.
    void change(const Track& track, Change how);
    // A click on a track row: starts another track, or toggles the current one.
    void choose(const Track& track);
    void playFromTheStart(const Track& track);
    // Lets a waiting player move on once the next recording is finished.
    void recordingsChanged();
    // Remembers the current track's place (as a pause does).
    void keepPlace();

    bool isCurrent(const Track& track) const;
    bool isHeard(const Track& track) const;
    void setHeard(const Track& track, bool heard);
    std::optional<double> length(const Track& track) const;
    // Where the track stands: `time` for the current track, else its remembered place.
    double progress(const Track& track) const;
    // Measures the lengths of the given tracks' files, off the main thread, each again only
    // when its file's size or modification time changed. Returns at once.
    void measure(const std::vector<Track>& tracks);
    // The same for one track whose file's stamp the caller has just read (the session's
    // once-a-second check reads each file's attributes once, for both of its uses).
    void measure(const Track& track, const FileStamp& stamp);

    // The file the places are kept in.
    static std::string placesPath();

signals:
    void currentChanged();
    void isPlayingChanged();
    void isLoadingChanged();
    void timeChanged();
    void lengthsChanged();
    void placesChanged();
    // The same change of `places`, naming the one source key whose place was stored: the
    // playing track's place is kept every few seconds, and only what shows that track cares.
    void placeChanged(const std::string& key);
    void brokenChanged();
    void speedChanged();
    void isWaitingForNextChanged();
    void movesChanged();

private:
    void start(const Track& track, std::optional<double> from);
    std::optional<Track> firstToPlay() const;
    // The first track of the queue with this source key, or the queue's end.
    std::vector<Track>::const_iterator inQueue(const std::string& key) const;
    std::optional<Track> following(const Track& track) const;
    void moveOn(const Track& track);
    void ended();
    void ticked(double seconds);
    void statusChanged();
    void itemChanged();
    void storePlace(const std::string& key, Place place);
    void savePlaces();
    enum class Moment { any, jumped };
    // Tells the desktop's media controls what plays, and when the position has just jumped (a
    // seek completed, a track started past its beginning).
    void tellTheSystem(Moment moment = Moment::any);
    void answerTheSystem();
    void answer(NowPlaying::Command command, std::function<void(Player&)> action);
    void readPlaces();
    void readSpeedSetting();

    void setCurrent(std::optional<Track> track);
    void setPlaying(bool value);
    void setLoading(bool value);
    void setTime(double value);
    void setSpeedValue(float value);
    void setWaitingForNext(bool value);

    std::optional<Track> m_current;
    bool m_isPlaying = false;
    bool m_isLoading = false;
    double m_time = 0;
    Lengths m_lengths;
    Places m_places;
    Keys m_broken;
    float m_speed = 1;
    bool m_isWaitingForNext = false;
    int m_moves = 0;

    std::unique_ptr<AudioEngine> m_engine;
    const bool m_keeps;
    LengthProbe::Measure m_measure;
    std::vector<Track> m_queue;
    bool m_playsNextTrack = true;
    std::unordered_map<std::string, FileStamp> m_measured;
    // Measured lengths are told at most this often (see measure).
    static constexpr std::chrono::milliseconds lengthsNoticeDelay{100};
    QTimer m_lengthsNotice;
    // Seeks asked through seek() and not yet completed; time reports are ignored meanwhile.
    int m_seeksInFlight = 0;
    std::optional<std::chrono::steady_clock::time_point> m_lastKept;
    // The places file could not be read or decoded: it is moved aside before the first save.
    bool m_setPlacesFileAside = false;
    // Why the last save failed, once said; empty after a save that worked.
    std::string m_placesFailure;
    // Whether a speed setting that could not be written was said (once per player).
    bool m_saidSpeedNotKept = false;
    // The desktop's media controls: only for a player that keeps, and only when a session bus answers.
    std::unique_ptr<NowPlaying> m_nowPlaying;
    // Tells the controls, once the work at hand is done, of a change they show that came about
    // outside the operations that tell them.
    QTimer m_systemNotice;
};
