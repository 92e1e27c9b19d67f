#pragma once

#include "playlists/FileStamp.h"
#include "playlists/Playlist.h"
#include "playlists/PlaylistReaderFailure.h"
#include "playback/Reading.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class Player;

// What is open in the windowed app: the playlist file, the playlist last read from it (or why
// that read failed), the tracks whose recordings are not finished yet, the recent playlists, two
// view flags, and the one `Player`.
//
// The session re-reads the open file within about a second of a change on disk, and checks the
// track files once a second so that a waiting player can start a recording as soon as it has
// been written whole. Everything lives on the main thread.
//
// Observation: each observable property has its own change signal, emitted only when the value
// really changes (a write of an equal value emits nothing).
//
// Paths are absolute, standardized UTF-8 paths ("." and ".." removed); they stand for the file
// URLs of the rest of the system.
class Session : public QObject {
    Q_OBJECT

public:
    // The app's one session, made on first use with a player that keeps its state and is muted
    // when the command line or DORVALE_PLAYER_MUTED says so. It lives until the process ends.
    // Only the windowed app uses it; tests make their own sessions.
    static Session& shared();

    // A session that owns `player`. It reads the recent playlists from the settings store now,
    // dropping those whose files no longer exist.
    explicit Session(std::unique_ptr<Player> player, QObject* parent = nullptr);
    ~Session() override;

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Player& player() const { return *m_player; }

    // The open playlist file; none until the first open.
    const std::optional<std::string>& url() const { return m_url; }
    // The playlist last read successfully from `url`; none before that and right after another
    // file is opened.
    const std::optional<Playlist>& playlist() const { return m_playlist; }
    // The tracks of `playlist` in play order; empty without one.
    const std::vector<Track>& tracks() const { return m_tracks; }
    // Why the last read of `url` failed; none after a read that succeeded.
    const std::optional<PlaylistReader::Failure>& failure() const { return m_failure; }
    // Source keys of the playlist's tracks that are not finished recordings yet.
    const std::set<std::string>& missing() const { return m_missing; }
    // Recent playlists, most recent first, at most 8.
    const std::vector<std::string>& recents() const { return m_recents; }

    // View flags written by the interface: the player bar's speed list is open; the playlist's
    // title has scrolled out of view.
    bool isSpeedsOpen() const { return m_isSpeedsOpen; }
    void setSpeedsOpen(bool open);
    bool isTitleScrolledAway() const { return m_isTitleScrolledAway; }
    void setTitleScrolledAway(bool away);

    // Opens the playlist at `path` (made absolute and standardized), or only re-reads it when it
    // is the one already open.
    void open(const std::string& path);
    // Opens the playlist named on the command line, else the most recent one, unless a playlist
    // is open already. Called once by the app after launch.
    void openAtLaunch();
    // Asks the person for a playlist (.yaml or .yml, in any case) and opens it; nothing when
    // the dialog is cancelled.
    void choosePlaylist();
    // Shows the open playlist's file selected in the file manager; nothing when none is open.
    void reveal();
    // Re-reads the open playlist; nothing when none is open.
    void reload();

    // How the session asks for a playlist and shows a file; the desktop's dialog and file
    // manager unless replaced (tests replace them).
    void setPlaylistChooser(std::function<std::optional<std::string>()> chooser);
    void setFileRevealer(std::function<void(const std::string&)> revealer);

    // The number of recent playlists kept.
    static constexpr std::size_t recentLimit = 8;

signals:
    void urlChanged();
    void playlistChanged();
    void failureChanged();
    void missingChanged();
    void recentsChanged();
    void isSpeedsOpenChanged();
    void isTitleScrolledAwayChanged();

private:
    void remember(const std::string& path);
    void read(Reading reading);
    void watch();
    void look();
    void lookForRecordings();

    void setUrl(std::optional<std::string> url);
    void setPlaylist(std::optional<Playlist> playlist);
    void setFailure(std::optional<PlaylistReader::Failure> failure);
    void setMissing(std::set<std::string> missing);
    void setRecents(std::vector<std::string> recents);

    std::unique_ptr<Player> m_player;
    std::optional<std::string> m_url;
    std::optional<Playlist> m_playlist;
    // The playlist's tracks in play order, kept beside it so the once-a-second check does not
    // rebuild them.
    std::vector<Track> m_tracks;
    // Beside each of m_tracks, the stamp it was last handed to the player's length cache with:
    // the player looks every finished file up by its key, and on most ticks nothing changed.
    std::vector<std::optional<FileStamp>> m_measuredStamps;
    // Beside each of m_tracks, whether the last look found its recording unfinished; not yet
    // known for a playlist that was just held (the next look makes `missing` whatever it finds).
    std::vector<char> m_unfinished;
    bool m_unfinishedKnown = false;
    std::optional<PlaylistReader::Failure> m_failure;
    std::set<std::string> m_missing;
    std::vector<std::string> m_recents;
    bool m_isSpeedsOpen = false;
    bool m_isTitleScrolledAway = false;
    // Whether a recent list that could not be written was said (once per session).
    bool m_saidRecentsNotKept = false;
    // The playlist file's size and modification time taken just before the last read.
    std::optional<FileStamp> m_stamp;
    QTimer m_watching;
    std::function<std::optional<std::string>()> m_chooser;
    std::function<void(const std::string&)> m_revealer;
};
