/*
 * Builds two lines from point pairs and accepts their meeting point only inside the image, after
 * ruling out parallel lines.
 */
#include "symbologies/qr/corners/qr_fourth_corner.h"

#include "engine/context.h"

namespace vistrel {

bool QrLinesMeet(const LineEquation& a, const LineEquation& b, ImagePoint& out) {
    const bool aVertical = a.kind == kLineVertical, bVertical = b.kind == kLineVertical;
    if (aVertical && bVertical) return false;
    // Slopes are compared only when neither line is vertical; one vertical and one sloped line
    // always meet.
    if (!aVertical && !bVertical && a.slope == b.slope) return false;
    out = LineIntersection(a, b);
    return true;
}

int QrIntersectFinderLines(EngineContext& ctx, ImagePoint p1, ImagePoint p2, ImagePoint p3,
                           ImagePoint p4) {
    LineEquation first, second;
    LineFromPoints(p1.x, p1.y, p2.x, p2.y, first);
    LineFromPoints(p3.x, p3.y, p4.x, p4.y, second);
    ImagePoint& corner = ctx.Qr.QrFinderCornerSets.FinderLineCorner;
    // corner refers into the work area, so a point that fails the bounds test below still stays
    // stored.
    if (!QrLinesMeet(first, second, corner)) return -1;
    const int64_t maxX = int64_t{ctx.Geometry.ImageWidth} * 32;
    const int64_t maxY = int64_t{ctx.Geometry.ImageHeight} * 32;
    return corner.x >= 0 && corner.x <= maxX && corner.y >= 0 && corner.y <= maxY ? 0 : -1;
}

}  // namespace vistrel
