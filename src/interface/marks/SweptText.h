#pragma once

#include "playlists/Tint.h"

#include <QColor>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>

class LaidText;
class QPainter;

// Draws a text with a highlighter swept across each of its lines. `progress` (0 to 1) is the
// fraction of every line already swept, each line by the same fraction of its own width: left of
// the edge the line sits on the swash in its own colour; right of it, on the bare page, it shows
// in the inverted colour. The text is never drawn twice at one place. Animating the sweep means
// changing `progress` and drawing again; the layout stays as it is.
struct SweptText {
    double progress = 0;
    Tint highlighter;

    // Where one line's drawing goes, worked out from its typographic bounds.
    struct LineSweep {
        QRectF swash;    // the bounds grown 5.6 left and right, 1.2 above and below
        qreal edge;      // where the sweep has got to
        QRectF swept;    // the clip of the highlighter and the text in its own colour
        QRectF unswept;  // the clip of the inverted text; empty once the sweep is complete
    };
    LineSweep sweep(const QRectF& lineBounds) const;

    // Draws every line of `text` with its top-left corner at `topLeft`. The text's own colour is
    // `colour`; its inversion must read on the page (a title set in Lamp::onHighlight does).
    void draw(QPainter& painter, const LaidText& text, QPointF topLeft, const QColor& colour) const;

    // How far outside the text's own frame the drawing may reach: a view showing swept text keeps
    // this much room around it.
    static QMarginsF displayPadding() { return QMarginsF(7, 4, 7, 4); }
};
