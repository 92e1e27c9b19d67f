/*
 * Defines each glyph's design path in its own box. The fixed glyphs are function-local statics,
 * built on the first call and shared by reference afterwards. The directional glyphs return a
 * fresh Drawn by value whose routine captures the direction. Every routine only adds segments;
 * Drawn::path does the scaling.
 */
#include "interface/marks/Glyph.h"

#include <cmath>
#include <numbers>

namespace Glyph {

const Drawn& tick()
{
    // The static is built once, on first use, with initialisation the language makes thread-safe,
    // so the returned reference stays valid for the rest of the program.
    static const Drawn drawn{14, 16, [](QPainterPath& p) {
        p.moveTo(2, 9);
        p.lineTo(6, 13);
        p.lineTo(12, 3);
    }};
    return drawn;
}

const Drawn& arrow()
{
    static const Drawn drawn{23, 13, [](QPainterPath& p) {
        p.moveTo(1.2, 9.6);
        p.cubicTo(7, 10.8, 13.6, 8.9, 19.2, 4.8);
        p.moveTo(15.4, 3.2);
        p.lineTo(20.3, 3.9);
        p.lineTo(18, 8.2);
    }};
    return drawn;
}

const Drawn& play()
{
    static const Drawn drawn{12, 14, [](QPainterPath& p) {
        p.moveTo(2.2, 2.4);
        p.lineTo(10, 7);
        p.lineTo(2.2, 11.6);
        p.closeSubpath();
    }};
    return drawn;
}

const Drawn& pause()
{
    static const Drawn drawn{12, 14, [](QPainterPath& p) {
        p.moveTo(3, 2.4);
        p.lineTo(3, 11.6);
        p.moveTo(9, 2.4);
        p.lineTo(9, 11.6);
    }};
    return drawn;
}

const Drawn& caution()
{
    static const Drawn drawn{14, 16, [](QPainterPath& p) {
        p.moveTo(7, 2);
        p.lineTo(7, 10);
        p.moveTo(7, 14);
        p.lineTo(7, 14.4);
    }};
    return drawn;
}

const Drawn& pointer()
{
    static const Drawn drawn{46, 22, [](QPainterPath& p) {
        p.moveTo(2, 18);
        p.cubicTo(14, 20, 28, 16, 38, 8);
        p.moveTo(32, 6);
        p.lineTo(40, 6.5);
        p.lineTo(36, 13);
    }};
    return drawn;
}

// Back and forward differ only in the x() mirror, which reflects every x about the box's centre
// line at 12.
Drawn fifteen(Direction direction)
{
    const bool forward = direction == Direction::forward;
    return Drawn{24, 24, [forward](QPainterPath& p) {
        auto x = [forward](qreal value) { return forward ? 24 - value : value; };
        // 300 degrees counter-clockwise on screen, from the upper left through the bottom to the
        // top, in 64 straight steps.
        for (int i = 0; i <= 64; ++i) {
            // The angle runs from 210 degrees at i = 0 to 60 at i = 32 and −90 at i = 64. Screen y
            // grows downwards, so −90 lands at the top, at (12, 5).
            const qreal degrees = 210.0 - 300.0 * i / 64.0;
            const qreal radians = degrees * std::numbers::pi / 180.0;
            // The circle has centre (12, 13) and radius 8. At 210 degrees the point is about
            // (5.07, 9); forward mirrors it to about (18.93, 9).
            const QPointF point(x(12 + 8 * std::cos(radians)), 13 + 8 * std::sin(radians));
            if (i == 0)
                p.moveTo(point);
            else
                p.lineTo(point);
        }
        // An open chevron at the arc's end near (12, 5), pointing left for back. Forward mirrors
        // 14.4 to 9.6 and 11.6 to 12.4, so it points right.
        p.moveTo(x(14.4), 2.3);
        p.lineTo(x(11.6), 5);
        p.lineTo(x(14.4), 7.7);
    }};
}

// The two triangles mirror each other about x = 12 (6 against 18, 14.4 against 9.6). The path is
// closed, so the view can fill it.
Drawn skipTriangle(Direction direction)
{
    const bool forward = direction == Direction::forward;
    return Drawn{24, 24, [forward](QPainterPath& p) {
        if (forward) {
            p.moveTo(6, 6.6);
            p.lineTo(14.4, 12);
            p.lineTo(6, 17.4);
        } else {
            p.moveTo(18, 6.6);
            p.lineTo(9.6, 12);
            p.lineTo(18, 17.4);
        }
        p.closeSubpath();
    }};
}

// The bar's x also mirrors about 12. It is an open segment, so it shows only when stroked.
Drawn skipBar(Direction direction)
{
    const bool forward = direction == Direction::forward;
    return Drawn{24, 24, [forward](QPainterPath& p) {
        const qreal x = forward ? 17.6 : 6.4;
        p.moveTo(x, 6.4);
        p.lineTo(x, 17.6);
    }};
}

}
