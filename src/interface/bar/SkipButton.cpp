#include "interface/bar/SkipButton.h"

#include "interface/controls/GlyphView.h"
#include "interface/marks/Glyph.h"
#include "interface/theme/Lamp.h"

#include <QCoreApplication>
#include <QPainter>

SkipButton::SkipButton(bool forward, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), m_forward(forward)
{
    setFixedSize(38, 38);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(forward ? QCoreApplication::translate("PlayerBar", "Next track") : QCoreApplication::translate("PlayerBar", "Previous track"));
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

QColor SkipButton::colour() const
{
    return m_hovered ? Lamp::ink() : Lamp::inkSoft();
}

void SkipButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame((width() - 22) / 2.0, (height() - 22) / 2.0, 22, 22);
    GlyphLayer{Glyph::skipTriangle(m_forward), true, Stroke{1.3, Qt::FlatCap, Qt::RoundJoin}}.paint(
        painter, frame, colour());
    GlyphLayer{Glyph::skipBar(m_forward), false, Stroke{1.85, Qt::RoundCap, Qt::MiterJoin}}.paint(
        painter, frame, colour());
}

void SkipButton::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void SkipButton::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}
