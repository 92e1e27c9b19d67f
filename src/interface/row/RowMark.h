#pragma once

#include "interface/row/RowFacts.h"

#include <QColor>
#include <QRectF>

#include <optional>

class QPainter;

// The mark in a row's margin: what the pointer would do, where the player is, a heard tick, or
// the row's number.
namespace RowMark {

enum class Kind {
    hoverPause, // hovered, current and playing: the ink pause glyph
    hoverPlay,  // hovered otherwise: the ink play glyph
    arrow,      // current
    tick,       // heard
    faintPlay,  // a single track without a number
    number,     // the number in the album
};

// The first that holds wins: hovered (only while ready), current, heard, no number, the number.
Kind decide(const RowFacts& facts, std::optional<long long> number, bool isRowHovered);

// The size of the margin's number, and the least room it leaves between its end and the title.
// Up to three digits fit at that size with more to spare; a longer number is set smaller.
constexpr qreal numberSize = 13;
constexpr qreal numberClearance = 4;

// Draws the mark in the margin's frame (30 × 22, the mark aligned leading and centred in height).
// `trackColour` inks the arrow and the tick.
void paint(QPainter& painter, const QRectF& frame, Kind kind, std::optional<long long> number,
           const QColor& trackColour);

}
