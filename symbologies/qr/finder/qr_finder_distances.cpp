/*
 * Measures how far finder corners lie from a line drawn through two given points, with one entry
 * point taking free points and the other taking stored finder boxes, both sharing one distance
 * helper.
 */
#include "symbologies/qr/finder/qr_finder_distances.h"

#include <cmath>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/lines.h"
#include "engine/primitives/saturate.h"

namespace vistrel {

namespace {

// `p` must lie on the line, since the axis-parallel cases measure from it and ignore the line's
// intercept.
int DistanceToLine(const LineEquation& line, const ImagePoint& p, const ImagePoint& q) {
    if (line.kind == kLineVertical) return std::abs(p.x - q.x);
    if (line.kind == kLineHorizontal) return std::abs(p.y - q.y);
    const float m = line.slope;
    // Point-to-line distance for y = mx + b. With slope 0.75, intercept 0 and q at (0, 100) it is
    // 100 / 1.25 = 80.
    const float d = std::fabs(m * static_cast<float>(q.x) - static_cast<float>(q.y) + line.intercept) /
                    std::sqrt(m * m + 1.0f);
    return SaturatingTrunc(d);
}

}  // namespace

int QrPointLineDistances(const ImagePoint& p, const ImagePoint& q, const ImagePoint& a,
                         const ImagePoint& b, int& distanceA, int& distanceB) {
    LineEquation line;
    LineFromPoints(p.x, p.y, q.x, q.y, line);
    distanceA = DistanceToLine(line, p, a);
    distanceB = DistanceToLine(line, p, b);
    return distanceB;
}

void QrFinderLineDistances(EngineContext& ctx, int i, int j, int& d1, int& d2, int& d3) {
    const ImagePoint* fi = ctx.Qr.QrFinderBoxes[i].Corners;
    const ImagePoint* fj = ctx.Qr.QrFinderBoxes[j].Corners;
    LineEquation line;
    // Corner 0 of box i is on this line by construction, so it serves as the reference point
    // below.
    LineFromPoints(fi[0].x, fi[0].y, fj[0].x, fj[0].y, line);
    d1 = DistanceToLine(line, fi[0], fi[1]);
    d2 = DistanceToLine(line, fi[0], fi[2]);
    d3 = DistanceToLine(line, fi[0], fi[3]);
}

}  // namespace vistrel
