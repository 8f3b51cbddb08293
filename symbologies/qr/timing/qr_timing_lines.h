// Timing lines and edge traces of Micro QR and QR Model 1 symbols: so far the meeting
// point of two edge lines.
#pragma once

#include "engine/primitives/lines.h"

namespace vistrel {

// The line p1-p2 with the line p3-p4 (LineFromPoints, LineIntersection) into out.
// 0, or -1 with out untouched when the lines are parallel.
int QrIntersectLines(ImagePoint p1, ImagePoint p2, ImagePoint p3, ImagePoint p4, ImagePoint& out);

}  // namespace vistrel
