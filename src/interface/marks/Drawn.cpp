/*
 * Maps a Drawn's design path onto a rect, with separate horizontal and vertical scales.
 */
#include "interface/marks/Drawn.h"

#include <QTransform>

QPainterPath Drawn::path(const QRectF& rect) const
{
    QPainterPath design;
    if (draw)
        draw(design);
    // A zero or negative design box would divide by zero, so it yields an empty path.
    if (width <= 0 || height <= 0)
        return {};
    const QTransform stretch(rect.width() / width, 0, 0, rect.height() / height, rect.x(), rect.y());
    return stretch.map(design);
}
