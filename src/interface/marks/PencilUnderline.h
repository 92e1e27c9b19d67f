#pragma once

#include <QPainterPath>
#include <QRectF>

// One tile of the pencil line stretched onto the rect, without the straight ends: the underline
// that draws itself along a hovered title.
namespace PencilUnderline {

QPainterPath path(const QRectF& rect);

}
