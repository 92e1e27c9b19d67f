#pragma once

#include "playlists/Tint.h"

#include <QWidget>

#include <vector>

class Player;
class QAbstractButton;

// The player bar's speed list: a rule, then the seven speeds spread across the bar, the current
// one on a highlighter swash. Only a speed equal to the player's exactly is highlighted, so a
// speed an agent set between two of them highlights none. Choosing one leaves the list open.
class SpeedList : public QWidget {
public:
    SpeedList(Player& player, Tint highlighter, QWidget* parent = nullptr);

    const std::vector<QAbstractButton*>& choices() const { return m_choices; }
    // The index of the highlighted speed, or -1.
    int highlighted() const;

    // Whether the list highlights speed `s` when the player's speed is `speed`: only when equal.
    static bool highlights(float s, float speed) { return s == speed; }

    static constexpr int topGap = 14;

private:
    Player& m_player;
    std::vector<QAbstractButton*> m_choices;
};
