/*
 * Sets up the square, focus-free behaviour and accessible name shared by the bar's glyph buttons,
 * and picks their colour from whether the pointer is over them.
 */
#include "interface/bar/BarGlyphButton.h"

#include "interface/controls/PointerHover.h"
#include "interface/theme/Lamp.h"

BarGlyphButton::BarGlyphButton(Direction direction, const QString& accessibleName, std::function<void()> action,
                               QWidget* parent)
    : QAbstractButton(parent), m_direction(direction)
{
    setFixedSize(38, 38);
    setFocusPolicy(Qt::NoFocus);
    // Each hover change repaints, so the subclass reads colour() afresh.
    PointerHover::follow(this, [this](bool) { update(); });
    setAccessibleName(accessibleName);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

bool BarGlyphButton::isHovered() const
{
    return PointerHover::isOver(this);
}

QColor BarGlyphButton::colour() const
{
    return isHovered() ? Lamp::ink() : Lamp::inkSoft();
}
