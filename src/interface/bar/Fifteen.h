#pragma once

#include "interface/bar/BarGlyphButton.h"

// A 15-second jump of the player bar: the circular arrow with a small "15" in it.
class Fifteen : public BarGlyphButton {
public:
    Fifteen(Direction direction, std::function<void()> action, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
