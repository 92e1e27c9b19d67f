#include "interface/controls/Label13.h"

Label13::Label13(const QString& words, qreal size, const QColor& colour, QWidget* parent)
    : InkText(words, style(size), colour, parent)
{
}

QString Label13::shown(const QString& words)
{
    // QString's case mapping never consults the locale and applies the full special casings
    // (ß becomes SS), as the label's capitals must read the same everywhere.
    return words.toUpper();
}

TextStyle Label13::style(qreal size)
{
    return TextStyle::of(Face::CharterRoman, size, 2, 0.13 * size);
}
