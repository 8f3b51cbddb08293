/*
 * Turns two pairs of points into line equations and reports whether they meet, as 0 with the point
 * or -1.
 */
#include "symbologies/qr/timing/qr_timing_lines.h"

#include "symbologies/qr/corners/qr_fourth_corner.h"

namespace vistrel {

int QrIntersectLines(ImagePoint p1, ImagePoint p2, ImagePoint p3, ImagePoint p4, ImagePoint& out) {
    LineEquation first, second;
    LineFromPoints(p1.x, p1.y, p2.x, p2.y, first);
    LineFromPoints(p3.x, p3.y, p4.x, p4.y, second);
    return QrLinesMeet(first, second, out) ? 0 : -1;
}

}  // namespace vistrel
