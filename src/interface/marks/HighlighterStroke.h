#pragma once

#include <QPainterPath>
#include <QRectF>

// The highlighter swash: a closed shape in a 200 × 40 design box stretched onto the rect.
namespace HighlighterStroke {

QPainterPath path(const QRectF& rect);

}
