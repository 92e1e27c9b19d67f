#pragma once

// Which way a mark or a control points: back (towards earlier) or forward.
enum class Direction { back, forward };
