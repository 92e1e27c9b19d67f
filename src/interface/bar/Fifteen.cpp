/*
 * Paints a 15-second jump button: the circular-arrow glyph for its direction, with a small
 * translated "15" centred inside it, both in the button's hover-dependent colour.
 */
#include "interface/bar/Fifteen.h"

#include "interface/controls/GlyphView.h"
#include "interface/marks/Glyph.h"
#include "interface/text/LaidText.h"

#include <QCoreApplication>
#include <QPainter>

Fifteen::Fifteen(Direction direction, std::function<void()> action, QWidget* parent)
    : BarGlyphButton(direction,
                     direction == Direction::forward ? QCoreApplication::translate("PlayerBar", "Forward 15 seconds")
                             : QCoreApplication::translate("PlayerBar", "Back 15 seconds"),
                     std::move(action), parent)
{
}

void Fifteen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // A 26 × 26 frame centred in the button; on the 38 × 38 square its corner lands at (6, 6).
    const QRectF frame((width() - 26) / 2.0, (height() - 26) / 2.0, 26, 26);
    GlyphLayer{.drawn = Glyph::fifteen(direction()), .stroke = Stroke{1.75, Qt::RoundCap, Qt::RoundJoin}}.paint(
        painter, frame, colour());
    const LaidText fifteen(QCoreApplication::translate("PlayerBar", "15"), TextStyle::of(Face::CharterBold, 8));
    const QSizeF size = fifteen.size();
    // The text's box is centred on the frame's centre and then moved 1.6 down.
    fifteen.draw(painter, frame.center() - QPointF(size.width() / 2, size.height() / 2 - 1.6), colour());
}
