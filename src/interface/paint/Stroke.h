#pragma once

#include <QColor>
#include <QPen>
#include <QRectF>

class QPainter;
class QPainterPath;

// A stroke style as the page's drawings give it: line width, cap, join and mitre limit (a ratio
// to the line width, 10 unless said otherwise, as in PostScript).
struct Stroke {
    qreal width = 1;
    Qt::PenCapStyle cap = Qt::FlatCap;
    Qt::PenJoinStyle join = Qt::MiterJoin;
    qreal miterLimit = 10;

    QPen pen(const QColor& colour) const;
};

namespace Paint {

// Fills `path` with `colour`, antialiased, keeping the painter's state.
void fill(QPainter& painter, const QPainterPath& path, const QColor& colour);
// Strokes `path` in `colour` with `stroke`, antialiased, keeping the painter's state.
void stroke(QPainter& painter, const QPainterPath& path, const QColor& colour, const Stroke& stroke);
// Strokes a rounded rectangle inside its edge: the line's outer side lies on the rectangle.
void innerStroke(QPainter& painter, const QRectF& rect, qreal radius, const QColor& colour,
                 const Stroke& stroke);
// A rounded rectangle; corner radii never exceed half the shorter side.
QPainterPath roundedRect(const QRectF& rect, qreal radius);

}
