#pragma once

#include "interface/theme/Face.h"

#include <Qt>

// How a text is set: face and fixed size, extra space between lines and between letters, and
// how its lines align within the width they are given.
struct TextStyle {
    Face face = Face::CharterRoman;
    qreal size = 13;
    qreal lineSpacing = 0; // added between two lines, not above the first or below the last
    qreal tracking = 0;    // added after every character
    Qt::Alignment alignment = Qt::AlignLeft;

    static TextStyle of(Face face, qreal size, qreal lineSpacing = 0, qreal tracking = 0)
    {
        return TextStyle{face, size, lineSpacing, tracking};
    }
};
