#include "interface/marks/IconArt.h"

#include "interface/paint/Stroke.h"
#include "interface/theme/Lamp.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

namespace {

QPainterPath ruledStrokes()
{
    QPainterPath p;
    p.moveTo(264, 276);
    p.quadTo(535, 262, 806, 272);
    p.moveTo(264, 396);
    p.quadTo(510, 382, 756, 392);
    p.moveTo(264, 516);
    p.quadTo(535, 502, 806, 512);
    p.moveTo(264, 636);
    p.quadTo(490, 622, 716, 632);
    p.moveTo(264, 756);
    p.quadTo(415, 742, 566, 752);
    return p;
}

QPainterPath highlight()
{
    QPainterPath p;
    p.moveTo(228, 226);
    p.quadTo(480, 361, 726, 508);
    p.quadTo(476, 665, 222, 798);
    p.quadTo(214, 512, 228, 226);
    p.closeSubpath();
    return p;
}

QPainterPath pressStripe()
{
    QPainterPath p;
    p.moveTo(228, 226);
    p.lineTo(266, 250);
    p.lineTo(260, 774);
    p.lineTo(222, 798);
    p.quadTo(214, 512, 228, 226);
    p.closeSubpath();
    return p;
}

const Stroke ruling{46, Qt::RoundCap, Qt::MiterJoin, 10};

}

namespace IconArt {

void draw(QPainter& painter)
{
    const QPainterPath strokes = ruledStrokes();
    const QPainterPath swash = highlight();

    Paint::stroke(painter, strokes, QColor(0x6B, 0x71, 0x80), ruling);
    Paint::fill(painter, swash, QColor(0xE8, 0xD2, 0x6B));
    QColor press(0xCD, 0xB4, 0x4E);
    press.setAlphaF(0.55f);
    Paint::fill(painter, pressStripe(), press);

    // The strokes again where they cross the yellow, dark. Clipping a painter is not antialiased,
    // so the outline of the strokes is cut by the highlight's shape and filled instead: the same
    // picture, with smooth edges at small sizes.
    QPainterPathStroker stroker;
    stroker.setWidth(ruling.width);
    stroker.setCapStyle(ruling.cap);
    stroker.setJoinStyle(ruling.join);
    stroker.setMiterLimit(ruling.miterLimit);
    QPainterPath outline = stroker.createStroke(strokes);
    outline.setFillRule(Qt::WindingFill);
    Paint::fill(painter, outline.intersected(swash), Lamp::onHighlight());
}

}
