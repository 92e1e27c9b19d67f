#include "interface/row/MarginGlyph.h"

#include "interface/controls/GlyphView.h"
#include "interface/marks/Glyph.h"

namespace MarginGlyph {

void paint(QPainter& painter, const QRectF& frame, bool isPause, const QColor& colour)
{
    if (isPause)
        GlyphLayer{Glyph::pause(), false, Stroke{2.6, Qt::RoundCap, Qt::MiterJoin}}.paint(painter, frame, colour);
    else
        GlyphLayer{Glyph::play(), true, Stroke{1.5, Qt::FlatCap, Qt::RoundJoin}}.paint(painter, frame, colour);
}

}
