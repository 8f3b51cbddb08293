// Small point arithmetic of the second route (1/32 px).
#pragma once

#include <cstdint>

#include "engine/primitives/lines.h"

namespace vistrel {

inline ImagePoint DmPlus(ImagePoint a, ImagePoint b) { return ImagePoint{a.x + b.x, a.y + b.y}; }
inline ImagePoint DmMinus(ImagePoint a, ImagePoint b) { return ImagePoint{a.x - b.x, a.y - b.y}; }
inline ImagePoint DmTimes(ImagePoint v, int k) { return ImagePoint{k * v.x, k * v.y}; }
inline ImagePoint DmHalf(ImagePoint a) { return ImagePoint{a.x / 2, a.y / 2}; }
inline int DmLength(ImagePoint v) { return PointDistance(0, 0, v.x, v.y); }
inline bool DmIsNoPoint(ImagePoint p) { return p.x == 0 && p.y == 0; }
// v resized to `length` (its direction kept); (0, 0) for a zero vector.
inline ImagePoint DmScaled(ImagePoint v, int length) {
    const int l = DmLength(v);
    if (l <= 0) return ImagePoint{0, 0};
    return ImagePoint{static_cast<int>(int64_t{v.x} * length / l), static_cast<int>(int64_t{v.y} * length / l)};
}
// Where the line p0-p1 meets the line q0-q1; (0, 0) when they are parallel.
inline ImagePoint DmCross(ImagePoint p0, ImagePoint p1, ImagePoint q0, ImagePoint q1) {
    return IntersectLines(p0.x, p0.y, p1.x, p1.y, q0.x, q0.y, q1.x, q1.y);
}

}  // namespace vistrel
