/*
 * Traces the swash as two slightly bowed quadratic edges joined by short slanted ends.
 */
#include "interface/marks/HighlighterStroke.h"

namespace HighlighterStroke {

QPainterPath path(const QRectF& rect)
{
    // x and y scale separately, so a longer rect lengthens the swash without thickening it.
    auto at = [&rect](qreal x, qreal y) {
        return QPointF(rect.x() + rect.width() * x / 200, rect.y() + rect.height() * y / 40);
    };
    QPainterPath p;
    p.moveTo(at(7, 5));
    p.quadTo(at(100, 1.5), at(193, 3.5));
    p.lineTo(at(198, 34.5));
    p.quadTo(at(100, 38.5), at(3, 35.5));
    p.closeSubpath();
    return p;
}

}
