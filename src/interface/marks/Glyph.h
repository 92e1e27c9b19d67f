#pragma once

#include "interface/marks/Direction.h"
#include "interface/marks/Drawn.h"

// The hand-drawn glyphs that stand in for system symbols. Each is a Drawn with its design box;
// how it is stroked or filled, and in which colour, is up to the view that places it.
namespace Glyph {

const Drawn& tick();    // 14 × 16: a heard track, a margin note
const Drawn& arrow();   // 23 × 13: the current track
const Drawn& play();    // 12 × 14: a triangle
const Drawn& pause();   // 12 × 14: two bars
const Drawn& caution(); // 14 × 16: a bar and a dot
const Drawn& pointer(); // 46 × 22: the welcome screen's curved arrow

// 24 × 24: the circular arrow of the 15-second jumps; forward is the mirror image of back.
Drawn fifteen(Direction direction);
// 24 × 24: the triangle and the bar of the previous- and next-track buttons.
Drawn skipTriangle(Direction direction);
Drawn skipBar(Direction direction);

}
