#pragma once

#include "interface/marks/Direction.h"

#include <QAbstractButton>

#include <functional>

// A glyph button of the player bar that points back or forward: soft ink that turns to ink under
// the pointer, the whole 38 × 38 square taking clicks, never the keyboard focus (Space stays
// play/pause). Subclasses draw the glyph in `colour()`.
class BarGlyphButton : public QAbstractButton {
public:
    Direction direction() const { return m_direction; }
    // Whether the pointer is over the button, as PointerHover decides.
    bool isHovered() const;
    QColor colour() const;

    QSize sizeHint() const override { return QSize(38, 38); }

protected:
    BarGlyphButton(Direction direction, const QString& accessibleName, std::function<void()> action, QWidget* parent);

private:
    Direction m_direction;
};
