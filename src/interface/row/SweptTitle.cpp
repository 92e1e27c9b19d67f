/*
 * Animates a highlighter sweep across a row's title. `sweep` restarts a 0-to-1 animation, and each
 * step stores its value and asks the host widget to repaint. `paint` then draws the title swept up
 * to that value.
 */
#include "interface/row/SweptTitle.h"

#include "interface/marks/SweptText.h"
#include "interface/theme/Lamp.h"

#include <QWidget>

// Parenting to the host ties this object's life to the host widget that the animation keeps
// updating.
SweptTitle::SweptTitle(Tint highlighter, QWidget* host) : QObject(host), m_highlighter(highlighter)
{
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(duration);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this, host](const QVariant& value) {
        m_progress = value.toDouble();
        host->update();
    });
}

void SweptTitle::sweep()
{
    // Stopping first and resetting to 0 makes a sweep started mid-animation begin again from the
    // start.
    m_animation.stop();
    m_progress = 0;
    m_animation.start();
}

void SweptTitle::paint(QPainter& painter, const LaidText& title, QPointF topLeft) const
{
    SweptText{m_progress, m_highlighter}.draw(painter, title, topLeft, Lamp::onHighlight());
}
