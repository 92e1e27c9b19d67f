#pragma once

#include "playlists/Playlist.h"
#include "playlists/Track.h"

#include <QColor>
#include <QWidget>

class Fifteen;
class InkButton;
class InkText;
class PlayMark;
class Scrubber;
class Session;
class SkipButton;
class SpeedCaption;
class SpeedList;
class Times;

// The now-playing strip at the foot of the playlist page: the times, the track's title, a
// subtitle (album, else section, or the waiting notice), play or pause, the 15-second jumps,
// previous and next, the speed button with its list, and the pencil scrubber along the top edge.
// It shows itself only while the player has a current track and hides (taking no space in a
// layout) otherwise; do not show or hide it from outside.
//
// The widget reaches `overhang` points above its card: the scrubber straddles the card's top
// edge and its pencil stands up above it. That strip is painted in the page's colour.
//
// Every control forwards to the session's player; the speed list's open state is
// `Session::isSpeedsOpen`, so it stays as it was across stop and play and across playlists.
class PlayerBar : public QWidget {
    Q_OBJECT

public:
    PlayerBar(const Playlist& playlist, Session& session, QWidget* parent = nullptr);
    ~PlayerBar() override;

    static constexpr int overhang = 20;

    // The subtitle of a track: the waiting notice while the player waits (in the track's
    // colour), else its album, else its section, else a blank that keeps the line's height.
    struct Subtitle {
        QString text;
        bool inTrackColour = false;
    };
    static Subtitle subtitle(const Track& track, bool isWaitingForNext);

    // For tests and the page.
    InkText* title() const { return m_title; }
    InkText* subtitleText() const { return m_subtitle; }
    Times* times() const { return m_times; }
    Scrubber* scrubber() const { return m_scrubber; }
    InkButton* playButton() const { return m_play; }
    PlayMark* playMark() const { return m_playMark; }
    Fifteen* back() const { return m_back; }
    Fifteen* forward() const { return m_forward; }
    SkipButton* previous() const { return m_previous; }
    SkipButton* next() const { return m_next; }
    InkButton* speedButton() const { return m_speed; }
    SpeedCaption* speedCaption() const { return m_speedCaption; }
    SpeedList* speedList() const { return m_speeds; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void currentChanged();
    void playingChanged();
    void speedChanged();
    void subtitleChanged();
    void speedsOpenChanged();

    Session& m_session;
    Tint m_highlighter;
    InkText* m_title;
    InkText* m_subtitle;
    Times* m_times;
    Scrubber* m_scrubber;
    InkButton* m_play;
    PlayMark* m_playMark;
    Fifteen* m_back;
    Fifteen* m_forward;
    SkipButton* m_previous;
    SkipButton* m_next;
    InkButton* m_speed;
    SpeedCaption* m_speedCaption;
    SpeedList* m_speeds;
};
