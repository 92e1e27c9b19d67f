#pragma once

#include <QPainterPath>
#include <QRectF>

// A pencil line with a slight wobble, tiled every 120 points from the rect's left edge. The last
// tile is drawn whole, so the line may reach up to 120 points past the right edge: callers that
// reveal it from the left clip it, and the wave is never stretched.
namespace PencilLine {

QPainterPath path(const QRectF& rect);

}
