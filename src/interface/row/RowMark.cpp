/*
 * Chooses and draws the mark in a row's margin. `decide` turns a row's facts into a `Kind`, and
 * `paint` draws that `Kind` in the margin frame. Glyphs go through `MarginGlyph` or `GlyphLayer`,
 * and numbers go through `LaidText`.
 */
#include "interface/row/RowMark.h"

#include "interface/controls/GlyphView.h"
#include "interface/marks/Glyph.h"
#include "interface/row/MarginGlyph.h"
#include "interface/text/LaidText.h"
#include "interface/theme/Lamp.h"

#include <QPainter>

#include <cmath>

namespace RowMark {

Kind decide(const RowFacts& facts, std::optional<long long> number, bool isRowHovered)
{
    // A hovered row that is not ready falls through to its normal mark, because it cannot be
    // played.
    if (isRowHovered && facts.ready)
        return facts.current && facts.playing ? Kind::hoverPause : Kind::hoverPlay;
    if (facts.current)
        return Kind::arrow;
    if (facts.heard)
        return Kind::tick;
    // Only a row without a number reaches `faintPlay`. Current and heard rows show their own mark
    // even then.
    if (!number)
        return Kind::faintPlay;
    return Kind::number;
}

namespace {

QRectF leadingIn(const QRectF& frame, QSizeF size)
{
    // Example: a 30 × 22 frame and a 12 × 14 glyph place the glyph at the frame's left edge, 4
    // points down.
    return QRectF(frame.left(), frame.top() + (frame.height() - size.height()) / 2, size.width(), size.height());
}

}

void paint(QPainter& painter, const QRectF& frame, Kind kind, std::optional<long long> number,
           const QColor& trackColour)
{
    const QSizeF glyph(12, 14);
    switch (kind) {
    case Kind::hoverPause:
        MarginGlyph::paintPause(painter, leadingIn(frame, glyph), Lamp::ink());
        break;
    case Kind::hoverPlay:
        MarginGlyph::paintPlay(painter, leadingIn(frame, glyph), Lamp::ink());
        break;
    case Kind::faintPlay:
        MarginGlyph::paintPlay(painter, leadingIn(frame, glyph), Lamp::faint());
        break;
    case Kind::arrow:
        GlyphLayer{.drawn = Glyph::arrow(), .stroke = Stroke{1.8, Qt::RoundCap, Qt::RoundJoin}}.paint(
            painter, leadingIn(frame, QSizeF(23, 13)), trackColour);
        break;
    case Kind::tick:
        GlyphLayer{.drawn = Glyph::tick(), .stroke = Stroke{2.2, Qt::RoundCap, Qt::RoundJoin}}.paint(
            painter, leadingIn(frame, QSizeF(14, 16)), trackColour);
        break;
    case Kind::number: {
        // Only the `number` kind reads the number, and a missing one draws as 0.
        const QString digits = QString::number(number.value_or(0));
        LaidText text(digits, TextStyle::of(Face::CharterRoman, numberSize));
        QPointF at(frame.left(), frame.top() + (frame.height() - text.size().height()) / 2);
        // With the 30-point frame, the number has 26 points of room.
        const qreal room = frame.width() - numberClearance;
        if (text.size().width() > room) {
            // Four digits and more at full size would touch the title, or run into it: the
            // number steps down, by quarter points, to the size that leaves the title its gap,
            // and stands on the full-size number's baseline, in line with its neighbours.
            const qreal baseline = at.y() + text.baseline(0);
            // Example: digits 32 points wide at 13 pt with 26 points of room give 13 × 26 / 32 =
            // 10.5625. Times 4 and floored that is 42, so the new size is 10.5 pt.
            const qreal size = std::floor(numberSize * room / text.size().width() * 4) / 4;
            text = LaidText(digits, TextStyle::of(Face::CharterRoman, size));
            // The smaller text is placed so its baseline lands on the baseline the full-size text
            // would have had.
            at.setY(baseline - text.baseline(0));
        }
        text.draw(painter, at, Lamp::faint());
        break;
    }
    }
}

}
