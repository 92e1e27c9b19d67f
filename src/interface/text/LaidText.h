#pragma once

#include "interface/text/TextStyle.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>

class QPainter;
class QTextLayout;
class QTextLine;

// A text laid out in lines with QTextLayout, stacked with the design's line boxes (Type::ascent
// and Type::descent) instead of the installed font's. Used for every text the page draws, and by
// SweptText, which needs the bounds of each laid-out line.
//
// Coordinates are relative to the text's top-left corner. A line's typographic bounds start at
// its origin's x, reach from the baseline up by the ascent and down by the descent, and are as
// wide as the line's text.
class LaidText {
public:
    // Lays `text` out in lines no wider than `width`; a width that is not greater than 0 (or not
    // finite) sets the text on one line per paragraph, never wrapped. With `maxLines` above 0 the
    // text stops after that many lines and the last one ends in an ellipsis when text was left
    // over. Line feeds start new lines.
    LaidText(const QString& text, const TextStyle& style, qreal width = 0, int maxLines = 0);
    ~LaidText();
    LaidText(LaidText&&) noexcept;
    LaidText& operator=(LaidText&&) noexcept;

    const TextStyle& style() const { return m_style; }
    QString text() const;

    int lineCount() const;
    bool isElided() const { return m_elided; }
    // The width of the widest line and the height of all lines with the spacing between them.
    QSizeF size() const;
    qreal lineHeight() const { return m_ascent + m_descent; }

    qreal baseline(int line) const;
    QRectF lineBounds(int line) const;

    // Draws all lines with their top-left at `topLeft` in `colour`.
    void draw(QPainter& painter, QPointF topLeft, const QColor& colour) const;
    // Draws one line with the painter's current pen.
    void drawLine(QPainter& painter, int line, QPointF topLeft) const;

    const QTextLayout& layout() const { return *m_layout; }

private:
    enum class Elision { allowed, none };
    void layOut(const QString& text, qreal width, int maxLines, Elision elision);
    // Sets again a line that would cut a path it need not cut: the path then starts the next line.
    void keepPathWhole(QTextLine& line, const QString& text, qreal lineWidth);

    TextStyle m_style;
    std::unique_ptr<QTextLayout> m_layout;
    qreal m_ascent = 0;
    qreal m_descent = 0;
    bool m_elided = false;
};
