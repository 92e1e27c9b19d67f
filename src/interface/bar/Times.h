#pragma once

#include "interface/text/LaidText.h"
#include "playlists/Track.h"

#include <QWidget>

#include <optional>

class Player;

// The time played and the time left of the player bar, at either end of one line: "1:05" and
// "3:12 left" (0:00 left without a known length). Assistive technology reads both as one piece of
// text, "1:05, 3:12 left", renamed as the texts change.
class Times : public QWidget {
public:
    Times(const Track& track, Player& player, QWidget* parent = nullptr);

    void setTrack(const Track& track);
    QString played() const;
    QString left() const; // the time left and the word "left"
    QString spoken() const; // both, as assistive technology reads them

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The time left without its word, with the space that parts them.
    QString clock() const;
    // Takes the player's time into the shown texts. The player reports four times a second while
    // the texts change once a second at most: only a changed text is laid out again and repainted.
    void refresh();

    Track m_track;
    Player& m_player;
    std::optional<LaidText> m_played;
    std::optional<LaidText> m_clock;
    LaidText m_word;
};
