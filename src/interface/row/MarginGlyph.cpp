/*
 * Paints the margin's play and pause glyphs through `GlyphLayer`, each with its own stroke width,
 * cap and join.
 */
#include "interface/row/MarginGlyph.h"

#include "interface/controls/GlyphView.h"
#include "interface/marks/Glyph.h"

namespace MarginGlyph {

void paintPlay(QPainter& painter, const QRectF& frame, const QColor& colour)
{
    // The play triangle is filled and then outlined with round joins.
    GlyphLayer{.drawn = Glyph::play(), .filled = true, .stroke = Stroke{1.5, Qt::FlatCap, Qt::RoundJoin}}.paint(
        painter, frame, colour);
}

void paintPause(QPainter& painter, const QRectF& frame, const QColor& colour)
{
    GlyphLayer{.drawn = Glyph::pause(), .stroke = Stroke{2.6, Qt::RoundCap, Qt::MiterJoin}}.paint(painter, frame, colour);
}

}
