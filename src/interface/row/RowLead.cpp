#include "interface/row/RowLead.h"

#include "interface/marks/PencilLine.h"
#include "interface/paint/Stroke.h"

#include <QPainter>

namespace RowLead {

std::optional<double> fraction(const RowFacts& facts)
{
    if (!facts.begun() || !facts.length || !(*facts.length > 0))
        return std::nullopt;
    const double f = facts.progress / *facts.length;
    if (!(f >= 0))
        return 0.0;
    return f > 1 ? 1.0 : f;
}

void paint(QPainter& painter, const QRectF& rect, double fraction, const QColor& trackColour)
{
    if (fraction <= 0)
        return;
    painter.save();
    const qreal reach = rect.width() * fraction;
    painter.setClipRect(QRectF(rect.left(), rect.top() - 2, reach, rect.height() + 4));
    // The wave is tiled from the left, so the tiles up to the clip are all it needs.
    Paint::stroke(painter, PencilLine::path(QRectF(rect.left(), rect.top(), reach, rect.height())), trackColour,
                  Stroke{1.2, Qt::RoundCap, Qt::MiterJoin});
    painter.restore();
}

}
