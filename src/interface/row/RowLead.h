#pragma once

#include "interface/row/RowFacts.h"

#include <QColor>
#include <QRectF>

#include <optional>

class QPainter;

// The pencil lead along a row's rule, as long as the part of the track already played.
namespace RowLead {

// The played fraction (0 to 1) when the lead shows: the track is begun and its length is known
// and above 0. A negative or undefined quotient counts as 0, one above 1 as 1.
std::optional<double> fraction(const RowFacts& facts);

// Draws the lead across `rect` (the row's width, 3 high), revealed from the left up to `fraction`.
void paint(QPainter& painter, const QRectF& rect, double fraction, const QColor& trackColour);

}
