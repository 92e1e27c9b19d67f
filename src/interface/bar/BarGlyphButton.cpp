#include "interface/bar/BarGlyphButton.h"

#include "interface/theme/Lamp.h"

BarGlyphButton::BarGlyphButton(Direction direction, const QString& accessibleName, std::function<void()> action,
                               QWidget* parent)
    : QAbstractButton(parent), m_direction(direction)
{
    setFixedSize(38, 38);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(accessibleName);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

QColor BarGlyphButton::colour() const
{
    return m_hovered ? Lamp::ink() : Lamp::inkSoft();
}

void BarGlyphButton::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void BarGlyphButton::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}
