/*
 * Turns a `Stroke` style into a pen and offers fill and stroke helpers. Each helper saves and
 * restores the painter around its own antialiased drawing, so callers keep their own pen, brush
 * and hints.
 */
#include "interface/paint/Stroke.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

QPen Stroke::pen(const QColor& colour) const
{
    // The dash style is always solid; only the width, cap, join and mitre limit come from the
    // style.
    QPen pen(colour, width, Qt::SolidLine, cap, join);
    pen.setMiterLimit(miterLimit);
    return pen;
}

namespace Paint {

void fill(QPainter& painter, const QPainterPath& path, const QColor& colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(path);
    painter.restore();
}

void stroke(QPainter& painter, const QPainterPath& path, const QColor& colour, const Stroke& style)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(style.pen(colour));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

QPainterPath roundedRect(const QRectF& rect, qreal radius)
{
    // Example: a 20 × 10 rectangle asked for radius 8 gets 5. A negative radius becomes 0.
    const qreal r = std::clamp(radius, qreal(0), std::min(rect.width(), rect.height()) / 2);
    QPainterPath path;
    path.addRoundedRect(rect, r, r);
    return path;
}

void innerStroke(QPainter& painter, const QRectF& rect, qreal radius, const QColor& colour,
                 const Stroke& style)
{
    // A stroke is centred on its path, so the path is moved in by half the width. Example: width 2
    // and radius 6 give a 1-point inset and radius 5, so the line's outer edge follows the
    // radius-6 outline.
    const qreal half = style.width / 2;
    const QRectF inset = rect.adjusted(half, half, -half, -half);
    stroke(painter, roundedRect(inset, std::max(radius - half, qreal(0))), colour, style);
}

}
