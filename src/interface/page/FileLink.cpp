/*
 * Draws a clickable file name that is elided in the middle to the link's width. The size hints
 * come from the laid-out full text, and the minimum keeps room for one letter at each end.
 */
#include "interface/page/FileLink.h"

#include "interface/text/TextStyle.h"
#include "interface/text/LaidText.h"
#include "interface/theme/Type.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

FileLink::FileLink(const QString& name, const QColor& colour, QWidget* parent)
    : QAbstractButton(parent), m_colour(colour), m_style(TextStyle::of(Face::BaskervilleItalic, 14))
{
    setText(name);
    setFocusPolicy(Qt::NoFocus); // Space stays the play-or-pause key
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(name);
}

QString FileLink::shownAt(qreal width) const
{
    // Elides with the Type font for the style's face and size. shownText and paintEvent both go
    // through this, so tests and the screen agree.
    return QFontMetricsF(Type::font(m_style.face, m_style.size)).elidedText(text(), Qt::ElideMiddle, width);
}

QString FileLink::shownText() const
{
    return shownAt(width());
}

QSize FileLink::sizeHint() const
{
    const QSizeF natural = LaidText(text(), m_style).size();
    // Width is the name's laid width, rounded up, plus 1. Height is the line height of "X", so it
    // does not depend on which letters the name has.
    return QSize(int(std::ceil(natural.width())) + 1, int(std::ceil(LaidText(QStringLiteral("X"), m_style).lineHeight())));
}

QSize FileLink::minimumSizeHint() const
{
    // Room for a letter at each end and the ellipsis between.
    const QString least = text().left(1) + QChar(0x2026) + text().right(1);
    // For "list.m3u" the least text is "l…u". Taking the minimum with sizeHint keeps a name of one
    // or two letters from asking for more than its natural width.
    return QSize(std::min(sizeHint().width(), int(std::ceil(LaidText(least, m_style).size().width())) + 1),
                 sizeHint().height());
}

void FileLink::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The name is drawn at the widget's origin, elided to the current width.
    LaidText(shownAt(width()), m_style).draw(painter, QPointF(0, 0), m_colour);
}
