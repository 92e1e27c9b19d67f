#pragma once

#include "interface/theme/Face.h"

#include <QFont>
#include <QString>

// The type table: which installed family and style stands for each face, and fonts at fixed
// sizes. A size is in points of the design, and one such point is one device-independent pixel,
// so text keeps its size whatever the desktop's font scaling says (the rest of the window scales
// with the device pixel ratio, and the text with it).
namespace Type {

// "Baskervald ADF Std", "Charis SIL", "D050000L", and "DejaVu Sans Mono" for the monospaced face:
// always a named family, never the desktop's choice, so that the text is set alike on every
// machine whatever else its fonts include.
QString family(Face face);
QString style(Face face); // "Regular", "Italic", "Bold"; "Book" for DejaVu Sans Mono

// A font of `face` whose pixel size is `size` device-independent pixels (fractions kept).
QFont font(Face face, qreal size);

// Whether the exact family and style of `face` is installed. Asks the font database, never a
// QFont lookup, which always substitutes something.
bool isInstalled(Face face);

// The line box of the design: ascent and descent of one line set in `face` at `size`. The
// installed families draw the design's letters but bring line boxes of their own (Charis SIL's is
// more than half as tall again as Charter's), so lines are stacked and highlighted with these.
qreal ascent(Face face, qreal size);
qreal descent(Face face, qreal size);

}
