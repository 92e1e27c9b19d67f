/*
 * Each colour is a function that returns a reference to a function-local static, built once on its
 * first call. The reference stays valid for the program's whole run. The macro is undefined
 * afterwards so that its name goes no further.
 */
#include "interface/theme/Lamp.h"

namespace Lamp {

#define DORVALE_LAMP_COLOUR(name, r, g, b) \
    const QColor& name() \
    { \
        static const QColor colour(r, g, b); \
        return colour; \
    }

DORVALE_LAMP_COLOUR(page, 20, 21, 27)
DORVALE_LAMP_COLOUR(card, 28, 31, 40)
DORVALE_LAMP_COLOUR(wash, 35, 40, 55)
DORVALE_LAMP_COLOUR(mat, 237, 234, 224)
DORVALE_LAMP_COLOUR(ink, 236, 234, 226)
DORVALE_LAMP_COLOUR(inkSoft, 185, 189, 201)
DORVALE_LAMP_COLOUR(graphite, 155, 160, 173)
DORVALE_LAMP_COLOUR(faint, 95, 101, 117)
DORVALE_LAMP_COLOUR(rule, 38, 43, 54)
DORVALE_LAMP_COLOUR(pencil, 224, 107, 84)
DORVALE_LAMP_COLOUR(onHighlight, 30, 32, 41)

#undef DORVALE_LAMP_COLOUR

}
