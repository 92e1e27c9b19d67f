#pragma once

#include <QPainterPath>
#include <QRectF>

// The darker quadrilateral where the highlighter's nib first touched, at the swash's left end.
// It keeps the width it has on a swash 90 points long and does not grow on longer ones.
namespace HighlighterPress {

QPainterPath path(const QRectF& rect);
// Its horizontal unit on a rect this wide: the design's 200 units over 90 points at most, × 1.1.
qreal unit(qreal width);

}
