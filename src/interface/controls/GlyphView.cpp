/*
 * Paints glyphs: each GlyphLayer turns its Drawn into a path for a given rectangle, then fills it,
 * strokes it or both. GlyphView centres a fixed frame in itself and paints its layers over it in
 * order, all in one colour.
 */
#include "interface/controls/GlyphView.h"

#include "interface/paint/Accessibility.h"

#include <QPainter>

#include <cmath>

void GlyphLayer::paint(QPainter& painter, const QRectF& rect, const QColor& colour) const
{
    const QPainterPath path = drawn.path(rect);
    // Fill first, so the stroke's outline lies over the fill's edge.
    if (filled)
        Paint::fill(painter, path, colour);
    if (stroke)
        Paint::stroke(painter, path, colour, *stroke);
}

GlyphView::GlyphView(std::vector<GlyphLayer> layers, QSizeF frame, const QColor& colour,
                     const QString& accessibleName, QWidget* parent)
    : QWidget(parent)
    , m_layers(std::move(layers))
    , m_frame(frame)
    , m_colour(colour)
{
    setAttribute(Qt::WA_TranslucentBackground);
    Accessibility::describe(this, QAccessible::Graphic, accessibleName);
}

void GlyphView::setLayers(std::vector<GlyphLayer> layers)
{
    m_layers = std::move(layers);
    update();
}

void GlyphView::setColour(const QColor& colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

QRectF GlyphView::frameRect() const
{
    // A 22-by-22 frame in a 30-by-30 widget lies at (4, 4).
    return QRectF((width() - m_frame.width()) / 2, (height() - m_frame.height()) / 2, m_frame.width(),
                  m_frame.height());
}

QSize GlyphView::sizeHint() const
{
    // Rounded up, so a 21.5-point frame asks for 22.
    return QSize(int(std::ceil(m_frame.width())), int(std::ceil(m_frame.height())));
}

void GlyphView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF rect = frameRect();
    // Layers paint in vector order, each later one over the earlier.
    for (const GlyphLayer& layer : m_layers)
        layer.paint(painter, rect, m_colour);
}
