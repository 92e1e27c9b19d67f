#pragma once

#include <QObject>

class Player;
class QAction;
class QMenu;
class QMenuBar;
class Session;

// The menu bar's commands: File (open, recent playlists, reload, show in the file manager,
// quit) and Playback (play or pause, stop, skips, previous and next track, speeds). Every item
// forwards to the shared session or its player at the moment it is chosen and keeps no state of
// its own; no item is ever disabled or checked.
class PlayerCommands : public QObject {
    Q_OBJECT

public:
    // Fills `bar` with the two menus. `session` and `player` must outlive the menus.
    PlayerCommands(Session& session, Player& player, QMenuBar& bar);

    QMenu& fileMenu() const { return *m_file; }
    QMenu& recentMenu() const { return *m_recent; }
    QMenu& playbackMenu() const { return *m_playback; }
    QMenu& speedMenu() const { return *m_speed; }

    // The title of a speed's item: the speed written as "%g" would write it, then "×".
    static QString speedTitle(float speed);

private:
    void fillFile();
    void fillPlayback();
    void rebuildRecent();

    Session& m_session;
    Player& m_player;
    QMenu* m_file = nullptr;
    QMenu* m_recent = nullptr;
    QMenu* m_playback = nullptr;
    QMenu* m_speed = nullptr;
};
