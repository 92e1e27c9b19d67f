/*
 * Draws the play/pause caption from two fixed paths on 18 × 18 grids, placed in an 18 × 18 frame
 * centred in the widget. The widget lets mouse events through to whatever lies beneath it, and it
 * repaints only when the playing state actually changes.
 */
#include "interface/bar/PlayMark.h"

#include "interface/marks/Drawn.h"
#include "interface/paint/Stroke.h"
#include "interface/theme/Lamp.h"

#include <QPainter>

namespace {

const Drawn& bars()
{
    // Built once on first use: two vertical strokes 6.8 apart, from 3.4 to 14.6.
    static const Drawn drawn{18, 18, [](QPainterPath& path) {
                                 path.moveTo(5.6, 3.4);
                                 path.lineTo(5.6, 14.6);
                                 path.moveTo(12.4, 3.4);
                                 path.lineTo(12.4, 14.6);
                             }};
    return drawn;
}

const Drawn& triangle()
{
    static const Drawn drawn{18, 18, [](QPainterPath& path) {
                                 path.moveTo(5, 3.2);
                                 path.lineTo(15, 9);
                                 path.lineTo(5, 14.8);
                                 path.closeSubpath();
                             }};
    return drawn;
}

}

PlayMark::PlayMark(bool isPlaying, QWidget* parent) : QWidget(parent), m_playing(isPlaying)
{
    setFixedSize(44, 44);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PlayMark::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    update();
}

void PlayMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // On the 44 × 44 square the frame's corner lands at (13, 13).
    const QRectF frame((width() - 18) / 2.0, (height() - 18) / 2.0, 18, 18);
    if (m_playing) {
        Paint::stroke(painter, bars().path(frame), Lamp::ink(), Stroke{3, Qt::RoundCap, Qt::MiterJoin});
    } else {
        const QPainterPath path = triangle().path(frame);
        Paint::fill(painter, path, Lamp::ink());
        // The triangle is filled, then outlined with round joins, which softens its three corners.
        Paint::stroke(painter, path, Lamp::ink(), Stroke{1.6, Qt::FlatCap, Qt::RoundJoin});
    }
}
