#include "symbologies/qr/corners/qr_fourth_corner_timing.h"

#include "engine/context.h"
#include "engine/primitives/perspective.h"
#include "symbologies/qr/timing/qr_timing_edges.h"
#include "symbologies/qr/timing/qr_timing_line_between.h"
#include "symbologies/qr/qr_points.h"

namespace vistrel {

namespace {

// The finder corners of a side pair by role: a1 the first finder's outer corner on the
// shared side, a2 its neighbour along that side, a3 diagonal to a1, a4 its neighbour across;
// b1 the second finder's outer corner, b2 its neighbour along the side, b3 across, b4 diagonal.
struct SideRoles {
    ImagePoint a1, a2, a3, a4, b1, b2, b3, b4;
};

bool RolesOf(const EngineContext& ctx, int pairType, SideRoles& r) {
    const QrFinderCornerSet* sets = ctx.Qr.QrFinderCornerSets.Sets;
    const ImagePoint* f0 = sets[0].Corners;
    if (pairType == kQrPairTopSide) {
        const ImagePoint* f2 = sets[2].Corners;
        r = {f0[0], f0[1], f0[2], f0[3], f2[1], f2[0], f2[2], f2[3]};
        return true;
    }
    if (pairType == kQrPairLeftSide) {
        const ImagePoint* f1 = sets[1].Corners;
        r = {f1[3], f1[0], f1[1], f1[2], f0[0], f0[3], f0[1], f0[2]};
        return true;
    }
    return false;
}

// p moved away from q's side: p - (d / |pq|) (p - q), the whole quotient first; false when
// p = q.
bool Reach(ImagePoint p, ImagePoint q, int d, ImagePoint& out) {
    const int side = PtDistance(p, q);
    if (side == 0) return false;
    out = PtSub(p, PtScale(PtSub(p, q), d / side));
    return true;
}

// The outer edges across the pair's side through a1 and b1, as their far points.
bool SideEdges(EngineContext& ctx, const SideRoles& r, int n, ImagePoint& ea, ImagePoint& eb) {
    const int d = PtDistance(r.a1, r.b1);
    ImagePoint endA, endB;
    if (!Reach(r.a1, r.a4, d, endA) || !Reach(r.b1, r.b3, d, endB)) return false;
    QrOuterEdgeLine(ctx, r.a1, endA, PtSub(r.a1, r.a2), n, ea);
    QrOuterEdgeLine(ctx, r.b1, endB, PtSub(r.b1, r.b2), n, eb);
    return true;
}

// A point on the line through `through` parallel to the pair's side, met with the edge line
// corner-edge and moved onto the module row there: the far end of the cross line.
bool CrossLine(EngineContext& ctx, const SideRoles& r, ImagePoint through, ImagePoint corner, ImagePoint edge,
               ImagePoint offset, int n, ImagePoint& meet) {
    ImagePoint q, aligned;
    if (!PtIntersect(through, PtAdd(through, PtSub(r.a2, r.b2)), corner, edge, q)) return false;
    QrEdgeLineByTiming(ctx, through, q, PtAdd(q, offset), aligned, n, 6, 1);
    return PtIntersect(through, aligned, corner, edge, meet);
}

// Extrapolates the line start-mark (mark at module `at` from start) and its partner
// corner-meet to module n - 1 of both: near on the first line, far on the second; then far
// line near-far met with the edge ownCorner-ownEdge.
bool Extrapolate(ImagePoint start, ImagePoint mark, ImagePoint corner, ImagePoint meet, int at, int n,
                 ImagePoint ownCorner, ImagePoint ownEdge, ImagePoint& onEdge, ImagePoint& far) {
    ImagePoint near;
    if (PerspectiveSidePoints(start.x, start.y, mark.x, mark.y, corner.x, corner.y, meet.x, meet.y, at, n - 1,
                              near, far) != 0)
        return false;
    return PtIntersect(near, far, ownCorner, ownEdge, onEdge);
}

int Bounded(const EngineContext& ctx, int pairType, ImagePoint missing, ImagePoint fourth) {
    return PtInsideLimits(ctx, missing) && PtInsideLimits(ctx, fourth) ? pairType : -1;
}

}  // namespace

int QrPairFourthCornerFromEdges(EngineContext& ctx, ImagePoint& missing, ImagePoint& fourth, int n) {
    const QrFinderCornerSet* sets = ctx.Qr.QrFinderCornerSets.Sets;
    const ImagePoint* f1 = sets[1].Corners;
    const ImagePoint* f2 = sets[2].Corners;
    const int across = PtDistance(f2[1], f2[3]) + PtDistance(f1[3], f1[1]);
    if (across == 0) return -1;
    // The anti-diagonal in mean finder diagonals: how far each edge reaches.
    const int k = 2 * PtDistance(f2[1], f1[3]) / across;
    auto edge = [&](ImagePoint p, ImagePoint along, ImagePoint inward) {
        ImagePoint far;
        QrOuterEdgeLine(ctx, p, PtSub(p, PtScale(PtSub(p, along), k)), PtSub(p, inward), n, far);
        return far;
    };
    const ImagePoint right = edge(f2[1], f2[2], f2[0]), bottom = edge(f1[3], f1[2], f1[0]);
    ImagePoint corner;
    if (!PtIntersect(f2[1], right, f1[3], bottom, corner)) return -1;
    fourth = corner;
    if (!PtInsideLimits(ctx, corner)) return -1;
    const ImagePoint top = edge(f2[1], f2[0], f2[2]), left = edge(f1[3], f1[0], f1[2]);
    if (!PtIntersect(f2[1], top, f1[3], left, corner)) return -1;
    missing = corner;
    return PtInsideLimits(ctx, corner) ? 0 : -1;
}

int QrFourthCornerByTiming(EngineContext& ctx, int pairType, ImagePoint& missing, ImagePoint& fourth, int n) {
    SideRoles r;
    if (!RolesOf(ctx, pairType, r)) return -1;
    ImagePoint ea, eb;
    if (!SideEdges(ctx, r, n, ea, eb)) return -1;
    const int d = PtDistance(r.a1, r.b1);

    // The count line from a2 runs beside the first finder, the one from b2 beside the second.
    // The first choice runs from the corner finder along the timing pattern; the second,
    // along the partner finder's inner side, when the first counts too few modules.
    auto countLine = [&](bool fromA, bool timing, ImagePoint& start, ImagePoint& mark) {
        ImagePoint far, side, shift;
        if (fromA) {
            start = r.a2;
            if (!Reach(r.a2, r.a3, d, far)) return 0;
            shift = PtSub(r.a2, r.a1);
            side = {r.a3.x - r.a2.x, r.b3.y - r.b1.y};
        } else {
            start = r.b2;
            if (!Reach(r.b2, r.b4, d, far)) return 0;
            shift = PtSub(r.b1, r.b2);
            side = PtSub(r.b4, r.b2);
        }
        ImagePoint z;
        QrEdgeLineByTiming(ctx, start, far, PtAdd(far, shift), z, n, 6, 0);
        return timing ? QrCountTimingModules(ctx, start, z, side, mark)
                      : QrTimingLineBetween(ctx, start, z, side, n, mark);
    };
    bool fromA = pairType == kQrPairTopSide;
    ImagePoint start, mark;
    int count = countLine(fromA, true, start, mark);
    const bool second = n >= 2 * count + 16;
    if (second) {
        fromA = !fromA;
        count = countLine(fromA, false, start, mark);
        if (2 * count + 14 < n) return -1;
    }

    // The cross line through the count's last module meets the other finder's edge; the two
    // lines are extrapolated to module n - 1 and joined, the join met with this finder's edge.
    const ImagePoint otherCorner = fromA ? r.b1 : r.a1, otherEdge = fromA ? eb : ea;
    const ImagePoint offset = fromA ? PtSub(r.b1, r.b3) : PtSub(r.a1, r.a4);
    ImagePoint meet, onEdge, far;
    if (!CrossLine(ctx, r, mark, otherCorner, otherEdge, offset, n, meet)) return -1;
    if (!Extrapolate(start, mark, otherCorner, meet, count + 7, n, fromA ? r.a1 : r.b1, fromA ? ea : eb,
                     onEdge, far))
        return -1;
    missing = second ? far : onEdge;
    fourth = second ? onEdge : far;
    return Bounded(ctx, pairType, missing, fourth);
}

int QrFourthCornerByTimingSide(EngineContext& ctx, int pairType, ImagePoint& missing, ImagePoint& fourth,
                               int n, ImagePoint ac, int d, int lineFlag) {
    SideRoles r;
    if (!RolesOf(ctx, pairType, r)) return -1;
    ImagePoint ea, eb;
    if (!SideEdges(ctx, r, n, ea, eb)) return -1;
    // The grid line through b2 (the partner finder's inner corner for the top side, the
    // corner finder's for the left side) or through a2.
    const bool throughB = (pairType == kQrPairTopSide) == (lineFlag == 1);
    const ImagePoint start = throughB ? r.b2 : r.a2;
    const ImagePoint otherCorner = throughB ? r.a1 : r.b1, otherEdge = throughB ? ea : eb;
    const ImagePoint offset = throughB ? PtSub(r.a1, r.a4) : PtSub(r.b1, r.b3);
    ImagePoint meet, onEdge, far;
    if (!CrossLine(ctx, r, ac, otherCorner, otherEdge, offset, n, meet)) return -1;
    if (!Extrapolate(start, ac, otherCorner, meet, d, n, throughB ? r.b1 : r.a1, throughB ? eb : ea, onEdge,
                     far))
        return -1;
    // The far extrapolated point is the missing corner when the line runs towards it.
    const bool farIsMissing = throughB == (pairType == kQrPairTopSide);
    missing = farIsMissing ? far : onEdge;
    fourth = farIsMissing ? onEdge : far;
    return Bounded(ctx, pairType, missing, fourth);
}

}  // namespace vistrel
