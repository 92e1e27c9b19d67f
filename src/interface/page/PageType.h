#pragma once

#include "interface/text/TextStyle.h"

// The text styles the page sets its own texts in (labels come from Label13).
namespace PageType {

inline TextStyle of(Face face, qreal size, qreal lineSpacing = 0, qreal tracking = 0)
{
    TextStyle style;
    style.face = face;
    style.size = size;
    style.lineSpacing = lineSpacing;
    style.tracking = tracking;
    return style;
}

}
