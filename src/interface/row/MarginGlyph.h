#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The play or pause glyph of a row's margin, in one colour, in a 12 × 14 frame: the pause bars
// stroked, the play triangle filled and outlined.
namespace MarginGlyph {

void paintPlay(QPainter& painter, const QRectF& frame, const QColor& colour);
void paintPause(QPainter& painter, const QRectF& frame, const QColor& colour);

}
