/*
 * Builds the previous- or next-track button on BarGlyphButton, naming it for its direction, and
 * paints its triangle and bar itself in the button's colour.
 */
#include "interface/bar/SkipButton.h"

#include "interface/controls/GlyphView.h"
#include "interface/marks/Glyph.h"

#include <QCoreApplication>
#include <QPainter>

SkipButton::SkipButton(Direction direction, std::function<void()> action, QWidget* parent)
    : BarGlyphButton(direction,
                     direction == Direction::forward ? QCoreApplication::translate("PlayerBar", "Next track")
                             : QCoreApplication::translate("PlayerBar", "Previous track"),
                     std::move(action), parent)
{
}

void SkipButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 22-point square centred in the button: on a 40-by-30 button it starts at (9, 4).
    const QRectF frame((width() - 22) / 2.0, (height() - 22) / 2.0, 22, 22);
    // The triangle is filled, then outlined thinly so its corners round; the bar is stroked
    // thicker over it.
    GlyphLayer{.drawn = Glyph::skipTriangle(direction()), .filled = true, .stroke = Stroke{1.3, Qt::FlatCap, Qt::RoundJoin}}
        .paint(painter, frame, colour());
    GlyphLayer{.drawn = Glyph::skipBar(direction()), .stroke = Stroke{1.85, Qt::RoundCap, Qt::MiterJoin}}.paint(
        painter, frame, colour());
}
