/*
 * Turns playlist tints into colours and derives other colours from them.
 */
#include "interface/theme/TintColor.h"

QColor tintColor(Tint tint)
{
    // The bytes are taken from most significant to least: 0x2A9D8F gives red 42, green 157 and
    // blue 143.
    return QColor(int((tint.hex >> 16) & 0xFF), int((tint.hex >> 8) & 0xFF), int(tint.hex & 0xFF));
}

QColor shaded(const QColor& colour, qreal factor, qreal opacity)
{
    // Converted to RGB first, so the component read-outs are taken in RGB.
    QColor result = colour.toRgb();
    result.setRgbF(float(result.redF() * factor), float(result.greenF() * factor),
                   float(result.blueF() * factor), float(opacity));
    return result;
}

QColor inverted(const QColor& colour)
{
    QColor result = colour.toRgb();
    // Alpha is kept as it was; only the three colour components are turned around.
    result.setRgbF(1.0f - result.redF(), 1.0f - result.greenF(), 1.0f - result.blueF(), result.alphaF());
    return result;
}
