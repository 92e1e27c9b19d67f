#include "interface/text/LaidText.h"

#include "interface/theme/Type.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

constexpr qreal unbounded = 1e7;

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
