/*
 * Works out each line's clip rects from the progress, then paints the swash and the text within
 * them. The swash, the press and the text in its own colour are drawn left of the edge, and the
 * inverted text right of it.
 */
#include "interface/marks/SweptText.h"

#include "interface/marks/HighlighterPress.h"
#include "interface/marks/HighlighterStroke.h"
#include "interface/paint/Stroke.h"
#include "interface/text/LaidText.h"
#include "interface/theme/TintColor.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

SweptText::LineSweep SweptText::sweep(const QRectF& bounds) const
{
    // A progress outside 0 to 1, or none at all, would send the edge off the line: hold it there.
    const double fraction = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
    LineSweep line;
    line.swash = bounds.adjusted(-5.6, -1.2, 5.6, 1.2);
    const QRectF& r = line.swash;
    line.edge = r.left() + r.width() * fraction;
    // Suppose the swash starts at 0, is 100 wide, and the fraction is 0.4. The edge is then 40,
    // and swept spans x −2 to 40. The 2 and the 3 leave room for the swash's ends.
    line.swept = QRectF(r.left() - 2, r.top() - 3, line.edge - (r.left() - 2), r.height() + 6);
    // At a fraction of 1, unswept stays a default, empty QRectF, and draw skips it.
    if (fraction < 1)
        line.unswept = QRectF(line.edge, r.top() - 3, r.right() - line.edge + 4, r.height() + 6);
    return line;
}

void SweptText::draw(QPainter& painter, const LaidText& text, QPointF topLeft, const QColor& colour) const
{
    // The press is derived from the swash colour, so the two always stay in step with the Tint.
    const QColor swash = tintColor(highlighter);
    const QColor press = shaded(swash, 0.87, 0.65);
    for (int i = 0; i < text.lineCount(); ++i) {
        const LineSweep line = sweep(text.lineBounds(i).translated(topLeft));

        // Each clip intersects with the painter's current one, so save and restore keep this
        // line's clip from narrowing the next part drawn.
        painter.save();
        painter.setClipRect(line.swept, Qt::IntersectClip);
        Paint::fill(painter, HighlighterStroke::path(line.swash), swash);
        Paint::fill(painter, HighlighterPress::path(line.swash), press);
        painter.setPen(colour);
        text.drawLine(painter, i, topLeft);
        painter.restore();

        if (line.unswept.isEmpty())
            continue;
        painter.save();
        painter.setClipRect(line.unswept, Qt::IntersectClip);
        // The text is drawn in one colour, so inverting what it draws is drawing its inverse.
        painter.setPen(inverted(colour));
        text.drawLine(painter, i, topLeft);
        painter.restore();
    }
}
