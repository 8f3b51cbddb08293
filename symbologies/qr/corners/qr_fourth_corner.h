// The fourth (bottom-right) corner of a three-finder symbol from the finders' edge lines.
#pragma once

#include "engine/primitives/lines.h"

namespace vistrel {

struct EngineContext;

// LineIntersection of two lines; false (out untouched) when they are parallel and have no
// meeting point.
bool QrLinesMeet(const LineEquation& a, const LineEquation& b, ImagePoint& out);

// Meeting point of the line p1-p2 with the line p3-p4, stored as the finder-line corner of
// QrFinderCornerSets. 0 when it lies in [0, width x 32] x [0, height x 32]; -1 outside, or
// for parallel lines (the corner is then left as it was).
int QrIntersectFinderLines(EngineContext& ctx, ImagePoint p1, ImagePoint p2, ImagePoint p3,
                           ImagePoint p4);

}  // namespace vistrel
