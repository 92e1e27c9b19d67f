/*
 * Draws the application's icon on a 1024-unit grid scaled to the target: the rounded tile first,
 * then IconArt over it. Both the fixed-size image and the QIcon engine go through drawIcon, the
 * engine first centring a square in whatever rectangle it is given.
 */
#include "interface/marks/AppIcon.h"

#include "interface/marks/IconArt.h"
#include "interface/paint/Stroke.h"
#include "interface/theme/Lamp.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

namespace {

// The tile sits in the 1024 grid as desktop icon tiles do, 100 units in from every side, and the
// art's box (150..874 across, 198..850 down) lies inside it.
void drawTile(QPainter& painter)
{
    const QRectF tile(100, 100, 824, 824);
    Paint::fill(painter, Paint::roundedRect(tile, 185), Lamp::page());
    // The rule-coloured outline is 16 units wide with flat caps and mitred corners.
    Paint::innerStroke(painter, tile, 185, Lamp::rule(), Stroke{16, Qt::FlatCap, Qt::MiterJoin, 10});
}

void drawIcon(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.translate(rect.topLeft());
    // The axes are scaled separately, so a non-square rect would stretch the icon; the engine only
    // passes squares.
    painter.scale(rect.width() / 1024, rect.height() / 1024);
    drawTile(painter);
    IconArt::draw(painter);
    painter.restore();
}

class IconArtEngine : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        // A 64×48 rect gives side 48 and a square starting 8 pixels in from its left.
        const int side = std::min(rect.width(), rect.height());
        const QRectF square(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0,
                            side, side);
        drawIcon(*painter, square);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
        // The image starts transparent, so the area outside the tile stays clear.
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        painter.end();
        return QPixmap::fromImage(canvas);
    }

    // The engine keeps no state, so a clone is simply a new engine.
    QIconEngine* clone() const override { return new IconArtEngine; }
    QString key() const override { return QStringLiteral("dorvale-icon-art"); }
};

}

namespace AppIcon {

QImage image(int pixels)
{
    QImage canvas(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    drawIcon(painter, QRectF(0, 0, pixels, pixels));
    painter.end();
    // The image is painted premultiplied and handed back as straight ARGB32.
    return canvas.convertToFormat(QImage::Format_ARGB32);
}

QIcon icon()
{
    return QIcon(new IconArtEngine);
}

}
