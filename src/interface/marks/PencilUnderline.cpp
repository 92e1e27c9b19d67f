/*
 * Squeezes or stretches the pencil tile's wave to the rect's width, keeping its shape.
 */
#include "interface/marks/PencilUnderline.h"

namespace PencilUnderline {

QPainterPath path(const QRectF& rect)
{
    // With a width of 60, s is 0.5, so the curve runs from x + 1 to x + 59.
    const qreal s = rect.width() / 120;
    const qreal u = rect.height() / 6;
    const qreal x = rect.x();
    const qreal y = rect.y();
    QPainterPath p;
    p.moveTo(x + 2 * s, y + 4 * u);
    p.quadTo(x + 20 * s, y + u, x + 38 * s, y + 3.5 * u);
    p.quadTo(x + 56 * s, y + 6 * u, x + 76 * s, y + 3 * u);
    p.quadTo(x + 96 * s, y, x + 118 * s, y + 4 * u);
    return p;
}

}
