/*
 * Draws IconArt alone, without its tile, scaled to fit and centred in any rectangle; paintEvent
 * hands the widget's whole area to paint.
 */
#include "interface/marks/AppMark.h"

#include "interface/marks/IconArt.h"
#include "interface/paint/Accessibility.h"

#include <QPainter>

#include <algorithm>

namespace {

// The art's own box inside the 1024-unit grid.
constexpr qreal artX = 150;
constexpr qreal artY = 198;
constexpr qreal artWidth = 724;
constexpr qreal artHeight = 652;

}

AppMark::AppMark(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    Accessibility::hide(this);
}

QTransform AppMark::fit(QSizeF canvas)
{
    // A 200×100 canvas gives s = min(100/652, 200/724) ≈ 0.153, so the art is about 111 wide and
    // its box starts about 21.5 across and -30.4 down, which puts the art's own top at 0.
    const qreal s = std::min(canvas.height() / artHeight, canvas.width() / artWidth);
    QTransform transform;
    transform.translate((canvas.width() - artWidth * s) / 2 - artX * s,
                        (canvas.height() - artHeight * s) / 2 - artY * s);
    transform.scale(s, s);
    return transform;
}

void AppMark::paint(QPainter& painter, const QRectF& rect)
{
    // Written as negations so that a NaN size is refused too.
    if (!(rect.width() > 0) || !(rect.height() > 0))
        return;
    painter.save();
    painter.translate(rect.topLeft());
    // Combined with the translate, so the art lands inside rect.
    painter.setTransform(fit(rect.size()), true);
    IconArt::draw(painter);
    painter.restore();
}

void AppMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, rect());
}
