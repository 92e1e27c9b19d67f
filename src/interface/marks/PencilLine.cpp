/*
 * Repeats one 120-point wave tile along the rect's top. The rect's height sets how deep the wave
 * goes.
 */
#include "interface/marks/PencilLine.h"

namespace PencilLine {

QPainterPath path(const QRectF& rect)
{
    QPainterPath p;
    const qreal u = rect.height() / 6;
    // Zero, negative and NaN widths all return the empty path.
    if (!(rect.width() > 0))
        return p;
    const qreal y = rect.y();
    // With a width of 250, tiles start at offsets 0, 120 and 240, so the line reaches 360.
    for (qreal offset = 0; offset < rect.width(); offset += 120) {
        const qreal x = rect.x() + offset;
        p.moveTo(x, y + 4 * u);
        p.lineTo(x + 2, y + 4 * u);
        p.quadTo(x + 20, y + u, x + 38, y + 3.5 * u);
        p.quadTo(x + 56, y + 6 * u, x + 76, y + 3 * u);
        p.quadTo(x + 96, y, x + 118, y + 4 * u);
        p.lineTo(x + 120, y + 4 * u);
    }
    return p;
}

}
