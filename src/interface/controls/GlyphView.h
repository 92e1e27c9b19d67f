#pragma once

#include "interface/marks/Drawn.h"
#include "interface/paint/Stroke.h"

#include <QColor>
#include <QSizeF>
#include <QWidget>

#include <optional>
#include <vector>

class QPainter;

// One way of inking a Drawn: filled, stroked, or both (fill first, outline over it).
struct GlyphLayer {
    Drawn drawn;
    bool filled = false;
    std::optional<Stroke> stroke;

    // Draws the layer in `rect` (the frame the glyph is stretched onto) in `colour`.
    void paint(QPainter& painter, const QRectF& rect, const QColor& colour) const;
};

// A widget showing a glyph: its layers stretched onto a frame of fixed size centred in the
// widget, inked in one colour. Assistive technology reads it as a picture with the given name,
// since it has no text of its own.
class GlyphView : public QWidget {
public:
    GlyphView(std::vector<GlyphLayer> layers, QSizeF frame, const QColor& colour,
              const QString& accessibleName, QWidget* parent = nullptr);

    void setLayers(std::vector<GlyphLayer> layers);
    void setColour(const QColor& colour);
    QColor colour() const { return m_colour; }
    QSizeF frame() const { return m_frame; }
    // Where the glyph's frame lies in the widget.
    QRectF frameRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<GlyphLayer> m_layers;
    QSizeF m_frame;
    QColor m_colour;
};
