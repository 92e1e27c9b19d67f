#pragma once

#include "interface/page/SharedPlaylist.h"

#include <QPropertyAnimation>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class Colophon;
class PartBlock;
class PlayerBar;
class QScrollArea;
class QVBoxLayout;
class RowRun;
class ScreenScrollBar;
class Session;
class TitleBlock;
class TrackRow;

// The open playlist set as a printed page: the title block, one block per section and the
// colophon, in a scroll area above the player bar.
//
// The page reads everything it shows from the playlist it is given and, through their change
// signals, from the session and its player. It writes one thing: `Session::isTitleScrolledAway`,
// true while the page is scrolled more than 62 points down. When the player moves to another
// track by itself or for an agent (`Player::moves`), the page scrolls that track's row to the
// middle of the view; clicks, play and pause never scroll it.
class PlaylistScreen : public QWidget {
    Q_OBJECT

public:
    PlaylistScreen(const Playlist& playlist, Session& session, QWidget* parent = nullptr);
    ~PlaylistScreen() override;

    // A re-read of the same file: show `playlist` in place, keeping the scroll position and
    // every row whose track id is still there (a row that stays current does not sweep again).
    void setPlaylist(const Playlist& playlist);
    const Playlist& playlist() const { return m_playlist->playlist(); }

    // Whether the page's own title counts as scrolled away at this content offset and top inset.
    static bool isTitleAway(double offset, double topInset = 0) { return offset + topInset > titleAwayOffset; }
    static constexpr double titleAwayOffset = 62;
    // The scroll to the current track's row: ease-in-out over 0.4 s.
    static constexpr int scrollDuration = 400;

    QScrollArea* scrollArea() const { return m_scroll; }
    // The scroll bar a person sees, over the page's right margin.
    ScreenScrollBar* scrollBar() const { return m_scrollBar; }
    PlayerBar* bar() const { return m_bar; }
    TitleBlock* titleBlock() const { return m_title; }
    const std::vector<PartBlock*>& parts() const { return m_parts; }
    Colophon* colophon() const { return m_colophon; }
    // The row of the track with this id, made now if it was not shown (rows are made as they
    // come near the view); none when there is no such track.
    TrackRow* row(const std::string& trackId) const;
    // Whether the page is on its way to a row now.
    bool isScrolling() const { return m_scrolling.state() == QAbstractAnimation::Running; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Spare = std::map<std::string, std::unique_ptr<TrackRow>>;
    void build(Spare& spare);
    void scrolled();
    // Makes the rows that came near the view; now, or once the layout has settled.
    void fill();
    void fillSoon();
    void keepView(int by);
    void followMove();
    void replaceBar();

    // One copy of the playlist, which every block and run of the page reads.
    std::shared_ptr<const SharedPlaylist> m_playlist;
    Session& m_session;
    QScrollArea* m_scroll;
    ScreenScrollBar* m_scrollBar;
    QWidget* m_content;
    QVBoxLayout* m_stack;
    PlayerBar* m_bar = nullptr;
    TitleBlock* m_title = nullptr;
    std::vector<PartBlock*> m_parts;
    Colophon* m_colophon = nullptr;
    struct RowPlace {
        RowRun* run;
        std::size_t index;
    };
    std::unordered_map<std::string_view, RowPlace> m_places; // by track id, held by m_playlist
    std::vector<RowRun*> m_runs;
    bool m_fillPending = false;
    bool m_titleAway = false;
    QPropertyAnimation m_scrolling;
};
