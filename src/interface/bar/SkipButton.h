#pragma once

#include "interface/bar/BarGlyphButton.h"

// The previous- or next-track button of the player bar: a triangle against a bar.
class SkipButton : public BarGlyphButton {
public:
    SkipButton(Direction direction, std::function<void()> action, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
