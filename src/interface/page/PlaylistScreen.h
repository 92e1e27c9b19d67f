#pragma once

#include "playlists/Playlist.h"

#include <QWidget>

class PlayerBar;
class QScrollArea;
class Session;

// The open playlist set as a printed page, scrolling above the player bar.
class PlaylistScreen : public QWidget {
    Q_OBJECT

public:
    PlaylistScreen(const Playlist& playlist, Session& session, QWidget* parent = nullptr);
    ~PlaylistScreen() override;

    // A re-read of the same file: show `playlist` in place, keeping the scroll position and
    // every row whose track id is still there (a row that stays current does not sweep again).
    void setPlaylist(const Playlist& playlist);
    const Playlist& playlist() const { return m_playlist; }

    QScrollArea* scrollArea() const { return m_scroll; }
    PlayerBar* bar() const { return m_bar; }

private:
    Playlist m_playlist;
    Session& m_session;
    QScrollArea* m_scroll;
    PlayerBar* m_bar;
};
