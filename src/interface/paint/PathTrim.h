#pragma once

#include <QPainterPath>

// A path trimmed to a stretch of its length, as a pencil line that draws itself along a title:
// the part from `from` to `to`, both fractions of the whole length (0 to 1, clamped). Curves are
// followed closely enough for any stroke the page draws; an empty stretch gives an empty path.
namespace PathTrim {

QPainterPath trimmed(const QPainterPath& path, qreal from, qreal to);

}
