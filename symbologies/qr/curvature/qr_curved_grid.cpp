/*
 * Fills lists of module positions by fixing known points at set indices and placing those between
 * them on a fitted curve. A gap is spaced evenly by index or in proportion to a reference list,
 * along whichever of x and y changes more, and the curve lookup also receives the matching point
 * of the straight chord. The grid and the edge extension read the finder corners and the fourth
 * corner from the context, so these must be set first.
 */
#include "symbologies/qr/curvature/qr_curved_grid.h"

#include <cstdlib>
#include <cstring>

#include "engine/context.h"
#include "engine/primitives/module_grid.h"
#include "symbologies/qr/qr_points.h"

namespace vistrel {

namespace {

// A tie counts as x; widening to 64 bits keeps the difference of distant coordinates from
// overflowing.
bool XMajor(ImagePoint a, ImagePoint b) {
    return std::llabs(int64_t{b.y} - a.y) <= std::llabs(int64_t{b.x} - a.x);
}

// Coordinates of the list between anchors i0 and i1 placed as the reference spaces them, on
// the curve.
void SpaceBetween(const EngineContext& ctx, const QuadCurve& curve, const ImagePoint* reference,
                  ImagePoint* list, int i0, int i1, int from, int to, bool alongX) {
    auto on = [&](ImagePoint p) { return int64_t{alongX ? p.x : p.y}; };
    const int64_t span = std::llabs(on(list[i1]) - on(list[i0]));
    // The offset takes its sign from the reference, so both lists must run the same way on this
    // axis. With span 1200 and refSpan 1000, a reference point 250 past i0 lands 300 past
    // list[i0].
    const int64_t refSpan = std::llabs(on(reference[i1]) - on(reference[i0]));
    const int axis = alongX ? kCurveAxisX : kCurveAxisY;
    for (int k = from; k <= to; ++k) {
        // Evenly by index when the reference does not say.
        const int64_t offset = refSpan != 0 ? span * (on(reference[k]) - on(reference[i0])) / refSpan
                                            : (on(list[i1]) - on(list[i0])) * (k - i0) / (i1 - i0);
        const int c = ClampToInt(on(list[i0]) + offset);
        const ImagePoint chord = PtAlong(list[i0], list[i1], k - i0, i1 - i0);
        list[k] = CurvePointAt(ctx, curve, axis, c, chord);
    }
}

}  // namespace

void QrCurvedEdgeModules(EngineContext& ctx, int a, int b, int s, ImagePoint* positions,
                         const QuadCurve& curve, int mode) {
    const int n = ctx.Symbol.SymbolSize;
    if (n < 2 || n > kGridSide || s < 1 || s > kGridSide || a < 0 || b < 0 || b >= s) return;
    // With n = 45, s = 43 and b = 36, entries 36..42 move to 38..44 and b becomes 38. The two
    // ranges can overlap, hence memmove.
    if (s != n) {
        const int shift = n - s;
        if (b + shift < 0) return;
        std::memmove(positions + b + shift, positions + b, sizeof(ImagePoint) * (s - b));
        b += shift;
    }
    const int d = b - a;
    // Neighbouring or crossed anchors leave no gap to fill.
    if (d < 2) return;
    const ImagePoint pa = positions[a], pb = positions[b];
    const int64_t dx = int64_t{pb.x} - pa.x, dy = int64_t{pb.y} - pa.y;
    const bool alongX = XMajor(pa, pb);
    for (int k = 1; k < d; ++k) {
        const int x = ClampToInt(pa.x + (k * dx + d / 2) / d);
        const int y = ClampToInt(pa.y + (k * dy + d / 2) / d);
        if (mode == 1)
            positions[a + k] = {x, y};
        else
            positions[a + k] = CurvePointAt(ctx, curve, alongX ? kCurveAxisX : kCurveAxisY, alongX ? x : y,
                                            ImagePoint{x, y});
    }
}

void QrCurvedGrid(EngineContext& ctx, int n, int variant, const QuadCurve& w, const QuadCurve& v,
                  const ImagePoint* reference, ImagePoint* far, ImagePoint* near) {
    // From 21 modules up, index n - 7 lies beyond 6, so the anchors below stay distinct and in
    // order.
    if (n < 21 || n > kGridSide) return;
    const QrFinderCornerSetList& sets = ctx.Qr.QrFinderCornerSets;
    const ImagePoint* f0 = sets.Sets[0].Corners;
    const ImagePoint* f1 = sets.Sets[1].Corners;
    const ImagePoint* f2 = sets.Sets[2].Corners;
    if (variant == 1) {
        // Bottom and top module rows.
        far[0] = f1[3], far[6] = f1[2];
        near[0] = f0[0], near[6] = f0[1], near[n - 7] = f2[0], near[n - 1] = f2[1];
    } else {
        // Right and left module columns.
        far[0] = f2[1], far[6] = f2[2];
        near[0] = f0[0], near[6] = f0[3], near[n - 7] = f1[0], near[n - 1] = f1[3];
    }
    // The far border ends without a finder, so this corner is its sole anchor after index 6.
    far[n - 1] = sets.FourthCorner;
    const bool farX = XMajor(far[0], far[n - 1]), nearX = XMajor(near[0], near[n - 1]);
    // The anchors must be in place before these calls, which write strictly between them.
    SpaceBetween(ctx, w, reference, far, 6, n - 1, 7, n - 2, farX);
    SpaceBetween(ctx, w, reference, far, 0, 6, 1, 5, farX);
    SpaceBetween(ctx, v, reference, near, 6, n - 7, 7, n - 8, nearX);
    SpaceBetween(ctx, v, reference, near, 0, 6, 1, 5, nearX);
    SpaceBetween(ctx, v, reference, near, n - 7, n - 1, n - 6, n - 2, nearX);
}

ImagePoint QrFinderEdgeExtension(EngineContext& ctx, int axis, int branch, ImagePoint b0, const QuadCurve& w,
                                 ImagePoint& q) {
    const QrFinderCornerSetList& sets = ctx.Qr.QrFinderCornerSets;
    const ImagePoint* f0 = sets.Sets[0].Corners;
    const ImagePoint* f1 = sets.Sets[1].Corners;
    const ImagePoint* f2 = sets.Sets[2].Corners;
    const bool top = branch == 1;
    // The timing line at the symbol's edge runs from base to its far end, n - 1 pitches.
    const ImagePoint base = top ? f0[1] : f0[3];
    const ImagePoint farEnd = top ? f1[2] : f2[2];
    const int g = PtDistance(base, farEnd);
    const int a6 = PtDistance(base, f0[2]);
    const int an = PtDistance(base, top ? f1[1] : f2[3]);
    // The far border's point at the same fraction along it as b0 lies along its own border.
    auto free = [&](ImagePoint p) { return int64_t{axis == kCurveAxisY ? p.y : p.x}; };
    // l / h is how far along the near border b0 lies; at a quarter of the way, the far point is
    // sought a quarter along its border.
    const int64_t l = free(b0) - free(base), h = free(top ? f2[1] : f1[3]) - free(base);
    if (h == 0 || g == 0) return {};
    const int64_t at = free(farEnd) + (free(sets.FourthCorner) - free(farEnd)) * l / h;
    const ImagePoint straight = PtAlong(farEnd, sets.FourthCorner, l, h);
    const ImagePoint wp = CurvePointAt(ctx, w, axis, ClampToInt(at), straight);
    if (PtEqual(wp, ImagePoint{})) return {};
    const ImagePoint p6 = PtAlong(b0, wp, a6, g);
    // The measured distances stand for module counts: for n = 45, a6 / g is about 6/44 and an / g
    // about 38/44. q is written even when p6 is then rejected, but stays untouched on the earlier
    // returns.
    q = PtAlong(b0, wp, an, g);
    return PtInsideLimits(ctx, p6) ? p6 : ImagePoint{};
}

}  // namespace vistrel
