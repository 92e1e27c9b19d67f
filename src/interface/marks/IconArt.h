#pragma once

class QPainter;

// The art of the app mark: five ruled strokes with a yellow highlight swept over them, drawn in a
// grid of 1024 units (the art itself lies in the box at (150, 198), 724 × 652). The painter's
// transform places the grid; its state is left as it was.
namespace IconArt {

void draw(QPainter& painter);

}
