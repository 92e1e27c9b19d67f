#pragma once

#include "playlists/Tint.h"

#include <QColor>

// The colour of a playlist Tint: its 0xRRGGBB bytes as an opaque sRGB colour. It lives here and
// not on Tint itself because the playlists core knows nothing of Qt's GUI types.
QColor tintColor(Tint tint);

// The same colour with red, green and blue multiplied by `factor` (a darker nib press, say) and
// the given opacity.
QColor shaded(const QColor& colour, qreal factor, qreal opacity);

// The colour a colour-inversion filter gives: each of red, green and blue taken from one.
QColor inverted(const QColor& colour);
