/*
 * Trims a painter path to a stretch of its length. It flattens the path into polygons, measures
 * their total length, then walks the segments again and keeps only the parts between the two
 * distances.
 */
#include "interface/paint/PathTrim.h"

#include <QLineF>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace PathTrim {

QPainterPath trimmed(const QPainterPath& path, qreal from, qreal to)
{
    // Non-finite fractions cannot be clamped meaningfully, so they give an empty path.
    if (!std::isfinite(from) || !std::isfinite(to))
        return {};
    from = std::clamp(from, qreal(0), qreal(1));
    to = std::clamp(to, qreal(0), qreal(1));
    QPainterPath result;
    if (to <= from || path.isEmpty())
        return result;

    // Flatten finely: the fractions are of the true length, and a coarse polygon would show as
    // corners on a short pencil line.
    QTransform fine = QTransform::fromScale(8, 8);
    // The path is flattened at 8 times its size, and each point is mapped back, so lengths and
    // points come out in the path's own units.
    const QList<QPolygonF> polygons = path.toSubpathPolygons(fine);
    const QTransform back = fine.inverted();
    qreal total = 0;
    for (const QPolygonF& polygon : polygons)
        for (qsizetype i = 1; i < polygon.size(); ++i)
            total += QLineF(back.map(polygon[i - 1]), back.map(polygon[i])).length();
    // A path with no length, such as a lone point, has nothing to trim.
    if (total <= 0)
        return result;

    const qreal start = from * total;
    const qreal end = to * total;
    qreal walked = 0;
    for (const QPolygonF& polygon : polygons) {
        // Each subpath starts its own `moveTo`, so gaps between subpaths stay gaps. `walked`,
        // however, runs across all of them.
        bool drawing = false;
        for (qsizetype i = 1; i < polygon.size(); ++i) {
            const QLineF segment(back.map(polygon[i - 1]), back.map(polygon[i]));
            const qreal length = segment.length();
            const qreal segmentStart = walked;
            const qreal segmentEnd = walked + length;
            walked = segmentEnd;
            if (segmentEnd < start || segmentStart > end || length <= 0)
                continue;
            // Example: a total of 100 with from 0.2 and to 0.5 gives a stretch of 20 to 50. A
            // segment from 10 to 30 gives a = 0.5 and b = 1, so the line is drawn from its middle
            // to its end.
            const qreal a = std::max(start - segmentStart, qreal(0)) / length;
            const qreal b = std::min(end - segmentStart, length) / length;
            if (!drawing) {
                result.moveTo(segment.pointAt(a));
                drawing = true;
            }
            result.lineTo(segment.pointAt(b));
        }
    }
    return result;
}

}
