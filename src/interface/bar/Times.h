#pragma once

#include "playlists/Track.h"

#include <QWidget>

class Player;

// The time played and the time left of the player bar, at either end of one line: "1:05" and
// "3:12 left" (0:00 left without a known length).
class Times : public QWidget {
public:
    Times(const Track& track, Player& player, QWidget* parent = nullptr);

    void setTrack(const Track& track);
    QString played() const;
    QString left() const; // the time left and the word "left"

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Track m_track;
    Player& m_player;
};
