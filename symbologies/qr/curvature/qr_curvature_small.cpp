// The curvature model of symbols without an interior alignment grid (versions 1 to 6 and
// QR Model 1): the near border fitted through the finder corners and a border point found
// between them, the opposite borders traced, the fourth corner where they meet.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/module_grid.h"
#include "engine/primitives/saturate.h"
#include "symbologies/qr/corners/qr_corner_refine.h"
#include "symbologies/qr/curvature/qr_curvature.h"
#include "symbologies/qr/curvature/qr_curvature_borders.h"
#include "symbologies/qr/curvature/qr_curvature_steps.h"
#include "symbologies/qr/curvature/qr_curved_grid.h"
#include "symbologies/qr/timing/qr_timing_coords.h"
#include "symbologies/qr/qr_points.h"
#include "symbologies/qr/routes/qr_two_finder.h"

namespace vistrel {

namespace {

constexpr int kMaxBandPairs = 50;
constexpr int kModel1 = 0;
constexpr int kModel2 = 1;

// c0 + c1 u + c2 u², truncated.
int Polynomial(const QuadCurve& c, int u) {
    const float fu = static_cast<float>(u);
    return SaturatingTrunc(c.c0 + c.c1 * fu + c.c2 * fu * fu);
}

// The point of the curve at free coordinate u: (curve(u), u) when the free axis is y.
ImagePoint OnCurve(const QuadCurve& c, int u, bool freeY) {
    return freeY ? ImagePoint{Polynomial(c, u), u} : ImagePoint{u, Polynomial(c, u)};
}

}  // namespace

int QrCurvatureModelSmall(EngineContext& ctx, ImagePoint* first, ImagePoint* last, int forced) {
    const int n = ctx.Symbol.SymbolSize;
    if (n < 21 || n > kGridSide) return -1;
    for (int i = 0; i < kGridSide; ++i)
        ctx.Grid.ModuleRowPositions[i] = ctx.Grid.ModuleColumnPositions[i] = {};
    QrFinderCornerSetList& sets = ctx.Qr.QrFinderCornerSets;
    const ImagePoint* f0 = sets.Sets[0].Corners;
    const ImagePoint* f1 = sets.Sets[1].Corners;
    const ImagePoint* f2 = sets.Sets[2].Corners;

    // The near border is the top or the left edge, whichever bends more.
    QuadCurve topCurve, leftCurve;
    const ImagePoint topPoints[4] = {f0[0], f0[1], f2[0], f2[1]};
    const ImagePoint leftPoints[4] = {f0[0], f0[3], f1[0], f1[3]};
    if (PtFitQuadratic(topPoints, 4, topCurve) < 0 || PtFitQuadratic(leftPoints, 4, leftCurve) < 0) return -1;
    const bool top = !(std::fabs(topCurve.c2) < std::fabs(leftCurve.c2));
    const QuadCurve& v0 = top ? topCurve : leftCurve;
    const ImagePoint side = top ? PtSub(f0[0], f0[3]) : PtSub(f0[0], f0[1]);  // outward
    const ImagePoint middle = top ? PtMid(f0[0], f2[1]) : PtMid(f0[0], f1[3]);
    const ImagePoint inI = top ? f0[1] : f0[3], inJ = top ? f2[0] : f1[0];
    const int variant = top ? 1 : 0;
    const bool freeY = std::abs(side.x) >= std::abs(side.y);
    const int extent = std::max(std::abs(side.x), std::abs(side.y));
    const float sx = static_cast<float>(side.x), sy = static_cast<float>(side.y);
    const int module = SaturatingTrunc(std::sqrt(sx * sx + sy * sy) / 6);
    auto free = [&](ImagePoint p) { return freeY ? p.y : p.x; };
    auto across = [&](ImagePoint p) { return freeY ? p.x : p.y; };

    // The border once across the band between the curves one module outside and inside it,
    // over the middle half of the gap between the finders.
    QuadCurve outerCurve, innerCurve;
    const ImagePoint step = PtDivide(side, 6);
    QuadraticThroughPoint(v0, outerCurve, step.x, step.y);
    QuadraticThroughPoint(v0, innerCurve, -step.x, -step.y);
    const int gap = std::abs(free(inI) - free(inJ));
    const int pairs = gap > 6400 ? kMaxBandPairs : gap / 128;
    ImagePoint outer[2 * kMaxBandPairs], inner[2 * kMaxBandPairs];
    const int centre = static_cast<int>((int64_t{free(inI)} + free(inJ)) / 2);
    for (int j = 0; j < 2 * pairs; ++j) {
        const int u = centre - 32 * pairs + 32 * j;
        outer[j] = OnCurve(outerCurve, u, freeY);
        inner[j] = OnCurve(innerCurve, u, freeY);
    }
    ImagePoint b0 = QrTraceBorderSteps(ctx, outer, inner, module, 2 * pairs, freeY ? 1 : 0);
    QuadCurve near = v0;
    if (b0.x != 0) {
        const ImagePoint nearPoints[4] = {f0[0], inI, b0, inJ};
        if (PtFitQuadratic(nearPoints, 4, near) < 0) near = v0;
    } else {
        b0 = OnCurve(v0, centre, freeY);
    }
    bool curved = forced != 0 || std::llabs(int64_t{across(OnCurve(near, free(middle), freeY))} -
                                            across(middle)) >= extent / 12;

    // The opposite border, then the other far border, both traced from their finders.
    int wx[4], wy[4], zx[4], zy[4];
    QuadCurve farCurve, otherCurve;
    if (QrSelectFinderCorners(ctx, top ? 4 : 5, wx, wy, 0, 0) != 0) return -1;
    if (FitQuadratic(wx, wy, 4, farCurve) < 0) return -1;
    if (!curved) curved = QrIsCurved(ctx, wx, wy, farCurve, 4, extent, farCurve.axis) == 1;
    if (QrSelectFinderCorners(ctx, top ? 5 : 4, zx, zy, 1, 0) != 0) return -1;
    if (FitQuadratic(zx, zy, 4, otherCurve) < 0) return -1;
    if (!curved && QrIsCurved(ctx, zx, zy, otherCurve, 4, extent, otherCurve.axis) == 0) return -1;
    const ImagePoint fourth = LineQuadraticIntersection(ctx, zx[0], zy[0], zx[3], zy[3], farCurve);
    if (PtEqual(fourth, ImagePoint{})) return -1;
    sets.FourthCorner = fourth;

    if (ctx.Symbol.SymbolModel == kModel1) {
        // The constructed corner settles on the symbol's dark corner module.
        int t = QrTimingThreshold(ctx, 0, n);
        if (t == 0) t = QrTimingThreshold(ctx, 1, n);
        ctx.Qr.QrRefineThreshold = static_cast<uint8_t>(t);
        if (t != 0) QrRefinePoint(ctx, 1);
        wx[3] = sets.FourthCorner.x;
        wy[3] = sets.FourthCorner.y;
        if (FitQuadratic(wx, wy, 4, farCurve) < 0) return -1;
    }

    // The timing curve through the finders' inner corners and the border point's row or
    // column 6 point.
    ImagePoint q;
    const ImagePoint p6 = QrFinderEdgeExtension(ctx, farCurve.axis, top ? 1 : 0, b0, farCurve, q);
    if (PtEqual(p6, ImagePoint{})) return -1;
    const ImagePoint timingPoints[4] = {top ? f0[3] : f0[1], f0[2], p6, top ? f2[3] : f1[1]};
    QuadCurve timing;
    if (PtFitQuadratic(timingPoints, 4, timing) < 0) return -1;
    if (ctx.Symbol.SymbolModel == kModel2)
        (top ? ctx.Qr.QrGridRowCurves : ctx.Qr.QrGridColumnCurves)[0] = timing;

    if (QrMeasureCurvedSymbol(ctx, variant, QrCurvatureBorders{timing, farCurve, near}, false, first, last) <
        0)
        return -1;
    if (ctx.Symbol.SymbolModel == kModel2) QrFitFinderCornerCurves(ctx, variant, q);
    return variant;
}

}  // namespace vistrel
