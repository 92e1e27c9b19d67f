#pragma once

#include <QPainterPath>
#include <QRectF>

#include <functional>

// A hand-drawn shape: a routine that adds lines and curves to a path in the coordinates of its
// design box (width × height, y growing downwards), stretched onto whatever rect it is drawn in,
// with independent horizontal and vertical scales. Built afresh on every call; nothing cached.
struct Drawn {
    qreal width = 1;
    qreal height = 1;
    std::function<void(QPainterPath&)> draw;

    QPainterPath path(const QRectF& rect) const;
    QSizeF size() const { return QSizeF(width, height); }
};
