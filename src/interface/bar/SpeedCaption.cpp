/*
 * Shows the speed caption as centred text that lets the pointer through; its size follows the
 * text, and a text change lays it out and repaints it.
 */
#include "interface/bar/SpeedCaption.h"

#include "interface/text/LaidText.h"
#include "interface/theme/Lamp.h"

#include <QPainter>

#include <cmath>

namespace {

LaidText laid(const QString& text)
{
    return LaidText(text, TextStyle::of(Face::CharterRoman, 13.5));
}

}

SpeedCaption::SpeedCaption(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
{
    // A press on the caption reaches the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SpeedCaption::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

QSize SpeedCaption::sizeHint() const
{
    const QSizeF size = laid(m_text).size();
    // A 20-by-16 text gives max(30, 20) + 20 = 50 across and 16 + 10 = 26 down.
    return QSize(int(std::ceil(std::max<qreal>(30, size.width()) + 20)), int(std::ceil(size.height() + 10)));
}

void SpeedCaption::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const LaidText text = laid(m_text);
    text.draw(painter, QPointF((width() - text.size().width()) / 2, (height() - text.size().height()) / 2), Lamp::ink());
}
