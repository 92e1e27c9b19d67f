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
    painter.setClipRect(QRectF(rect.left(), rect.top() - 2, rect.width() * fraction, rect.height() + 4));
    Paint::stroke(painter, PencilLine::path(rect), trackColour, Stroke{1.2, Qt::RoundCap, Qt::MiterJoin});
    painter.restore();
}

}
