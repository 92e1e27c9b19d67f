/*
 * Builds the nib's press mark. Its horizontal unit is capped, while its vertical scale follows the
 * rect's height.
 */
#include "interface/marks/HighlighterPress.h"

#include <algorithm>

namespace HighlighterPress {

qreal unit(qreal width)
{
    if (!(width > 0))
        return 0;
    // A width of 60 gives 0.33. A width of 90, or anything wider, gives 0.495, so the mark stops
    // widening.
    return width * std::min(90 / width, qreal(1)) / 200 * 1.1;
}

QPainterPath path(const QRectF& rect)
{
    const qreal k = unit(rect.width());
    auto at = [&rect, k](qreal x, qreal y) {
        return QPointF(rect.x() + x * k, rect.y() + rect.height() * y / 40);
    };
    QPainterPath p;
    p.moveTo(at(7, 5));
    p.lineTo(at(17, 4.6));
    p.lineTo(at(13.5, 35.2));
    p.lineTo(at(3, 35.5));
    p.closeSubpath();
    return p;
}

}
