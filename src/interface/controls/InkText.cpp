/*
 * Draws one text in one colour through LaidText and keeps one layout cached for the width it was
 * last laid out at. Every change to what is laid out goes through textChanged, which drops that
 * cache, renews the accessible name and asks again for geometry and a repaint. sizeHint builds a
 * fresh layout at width 0 on each call, while heightForWidth and painting share the cached one
 * through laidAt.
 */
#include "interface/controls/InkText.h"

#include "interface/paint/Accessibility.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

InkText::InkText(const QString& text, const TextStyle& style, const QColor& colour, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_style(style)
    , m_colour(colour)
{
    // Height-for-width starts on because a new text wraps; setWraps keeps the two in step.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Only the glyphs are painted; whatever lies behind the widget shows through.
    setAttribute(Qt::WA_TranslucentBackground);
    Accessibility::describe(this, QAccessible::StaticText, text);
}

void InkText::setText(const QString& text)
{
    // An unchanged text returns here, so it costs no new layout and sends no geometry change.
    if (text == m_text)
        return;
    m_text = text;
    textChanged();
}

void InkText::setColour(const QColor& colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

void InkText::setStyle(const TextStyle& style)
{
    m_style = style;
    textChanged();
}

void InkText::setMaxLines(int lines)
{
    m_maxLines = lines;
    textChanged();
}

void InkText::setWraps(bool wraps)
{
    m_wraps = wraps;
    // The policy flag must agree with hasHeightForWidth, or a layout would keep asking heights of
    // a one-line text or never ask a flowing one.
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(wraps);
    setSizePolicy(policy);
    textChanged();
}

void InkText::textChanged()
{
    m_laid.reset();
    m_laidWidth = -1;
    setAccessibleName(m_text);
    updateGeometry();
    update();
}

const LaidText& InkText::laidAt(qreal width) const
{
    // Only one width is kept: a heightForWidth at 300 followed by a paint at 280 lays the text out
    // twice.
    if (!m_laid || m_laidWidth != width) {
        m_laid.emplace(shownText(), m_style, width, m_maxLines);
        m_laidWidth = width;
    }
    return *m_laid;
}

QSize InkText::sizeHint() const
{
    // A flowing text's natural size ignores the line limit (0), so its hint is the whole text
    // unwrapped.
    LaidText natural(shownText(), m_style, 0, m_wraps ? 0 : m_maxLines);
    const QSizeF size = natural.size();
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

QSize InkText::minimumSizeHint() const
{
    if (!m_wraps)
        return sizeHint();
    // A flowing text may be given any width; it grows downwards instead.
    LaidText oneLine(QStringLiteral("X"), m_style);
    return QSize(int(std::ceil(oneLine.size().width())), int(std::ceil(oneLine.size().height())));
}

int InkText::heightForWidth(int width) const
{
    if (!m_wraps)
        return sizeHint().height();
    // A layout asks with the width it has, not the width it will give a widget held narrower.
    return int(std::ceil(laidAt(std::min(width, maximumWidth())).size().height()));
}

void InkText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    laidNow().draw(painter, QPointF(0, 0), m_colour);
}
