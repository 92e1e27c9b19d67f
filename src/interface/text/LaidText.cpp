#include "interface/text/LaidText.h"

#include "interface/theme/Type.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal unbounded = 1e7;

// Sets `line` again to end at the character `end`, or just before it where a ligature spans it:
// a line is set to a number of glyphs, not characters, and a ligature ("fi") joins two letters in
// one glyph, so the count steps down until the line ends where it should.
void endLineAt(QTextLine& line, int end, qreal width)
{
    for (int glyphs = end - line.textStart(); glyphs > 0; --glyphs) {
        line.setNumColumns(glyphs, width);
        if (line.textStart() + line.textLength() <= end)
            return;
    }
}

QFont fontFor(const TextStyle& style)
{
    QFont font = Type::font(style.face, style.size);
    if (style.tracking != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, style.tracking);
    return font;
}

}

LaidText::LaidText(const QString& text, const TextStyle& style, qreal width, int maxLines)
    : m_style(style)
    , m_ascent(Type::ascent(style.face, style.size))
    , m_descent(Type::descent(style.face, style.size))
{
    QString lines = text;
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layOut(lines, width, maxLines, Elision::allowed);
}

LaidText::~LaidText() = default;
LaidText::LaidText(LaidText&&) noexcept = default;
LaidText& LaidText::operator=(LaidText&&) noexcept = default;

void LaidText::layOut(const QString& text, qreal width, int maxLines, Elision elision)
{
    const bool wraps = std::isfinite(width) && width > 0;
    const qreal lineWidth = wraps ? width : unbounded;

    QTextOption option;
    option.setWrapMode(wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setAlignment(wraps ? m_style.alignment : Qt::AlignLeft);
    option.setUseDesignMetrics(true);

    m_layout = std::make_unique<QTextLayout>(text, fontFor(m_style));
    m_layout->setTextOption(option);
    m_layout->beginLayout();
    int count = 0;
    while (maxLines <= 0 || count < maxLines) {
        QTextLine line = m_layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        if (wraps)
            keepPathWhole(line, text, lineWidth);
        line.setPosition(QPointF(0, baseline(count) - line.ascent()));
        ++count;
    }
    m_layout->endLayout();

    if (elision == Elision::none || count == 0 || count < maxLines)
        return;
    QTextLine last = m_layout->lineAt(count - 1);
    if (last.textStart() + last.textLength() >= text.size())
        return;
    // Text was left over: set the last line again from its start to the end of the text, elided
    // to the line's width, and lay everything out once more with that ending.
    const int lastStart = last.textStart();
    QString rest = text.mid(lastStart);
    rest.replace(QChar::LineSeparator, QLatin1Char(' '));
    // With the ellipsis appended, eliding always ends in one: either the whole rest fits with it,
    // or the cut puts its own.
    QFontMetricsF metrics(m_layout->font());
    QString ending = metrics.elidedText(rest + QChar(0x2026), Qt::ElideRight, lineWidth);
    layOut(text.left(lastStart) + ending, width, maxLines, Elision::none);
    m_elided = true;
}

void LaidText::keepPathWhole(QTextLine& line, const QString& text, qreal lineWidth)
{
    // The line-breaking rules the layout follows allow a break after every "/" but none between a
    // blank and the "/" after it. A path that does not fit where it stands would be cut inside
    // (after its opening slash, at worst, leaving the "/" alone at the line's end), when the
    // blank before it is the place to break.
    const int start = line.textStart();
    const int end = start + line.textLength();
    if (end >= text.size() || text[end].isSpace())
        return; // the line ends between two words
    int word = end;
    while (word > start && !text[word - 1].isSpace())
        --word;
    // Only a path that opens with its slash: after a blank or at the start of the text.
    if (text[word] != u'/' || (word > 0 && !text[word - 1].isSpace()))
        return;
    bool wordsBefore = false;
    for (int at = start; at < word && !wordsBefore; ++at)
        wordsBefore = !text[at].isSpace();
    if (wordsBefore) {
        // The path starts the next line; this one ends with the blank before it.
        endLineAt(line, word, lineWidth);
        return;
    }
    if (end > word + 1)
        return; // the path opens the line and is cut after one of its folders, as it must be
    // Not even the path's first folder fits on a line: it is cut where the width ends, as a word
    // too long for a line is, rather than after its slash.
    QTextOption option = m_layout->textOption();
    const QTextOption asSet = option;
    option.setWrapMode(QTextOption::WrapAnywhere);
    m_layout->setTextOption(option);
    line.setLineWidth(lineWidth);
    m_layout->setTextOption(asSet);
}

QString LaidText::text() const
{
    QString text = m_layout->text();
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

int LaidText::lineCount() const
{
    return m_layout->lineCount();
}

QSizeF LaidText::size() const
{
    const int count = lineCount();
    if (count == 0)
        return QSizeF(0, 0);
    qreal width = 0;
    for (int i = 0; i < count; ++i)
        width = std::max(width, m_layout->lineAt(i).naturalTextWidth());
    return QSizeF(width, count * lineHeight() + (count - 1) * m_style.lineSpacing);
}

qreal LaidText::baseline(int line) const
{
    return m_ascent + line * (lineHeight() + m_style.lineSpacing);
}

QRectF LaidText::lineBounds(int index) const
{
    QTextLine line = m_layout->lineAt(index);
    const qreal y = baseline(index);
    return QRectF(line.naturalTextRect().x(), y - m_ascent, line.naturalTextWidth(), lineHeight());
}

void LaidText::draw(QPainter& painter, QPointF topLeft, const QColor& colour) const
{
    painter.save();
    painter.setPen(colour);
    for (int i = 0; i < lineCount(); ++i)
        drawLine(painter, i, topLeft);
    painter.restore();
}

void LaidText::drawLine(QPainter& painter, int index, QPointF topLeft) const
{
    m_layout->lineAt(index).draw(&painter, topLeft);
}
