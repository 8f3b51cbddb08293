// Alignment grids of two-finder symbols of 45 modules and more: the edges tested for
// curvature, the alignment lines searched from both finders present, the interior filled,
// and the missing finder and the fourth corner constructed by perspective from the largest
// block of located patterns (or, for a bent edge, rebuilt from curves).
#include "symbologies/qr/grid/qr_pair_alignment_fit.h"

#include "engine/context.h"
#include "engine/primitives/perspective.h"
#include "engine/primitives/quad_curve.h"
#include "symbologies/qr/grid/qr_alignment_grid.h"
#include "symbologies/qr/grid/qr_alignment_outer.h"
#include "symbologies/qr/curvature/qr_curvature.h"
#include "symbologies/qr/curvature/qr_curvature_borders.h"
#include "symbologies/qr/curvature/qr_curved_alignment.h"
#include "symbologies/qr/grid/qr_pair_alignment.h"
#include "symbologies/qr/curvature/qr_pair_curves.h"
#include "symbologies/qr/timing/qr_timing_curved.h"
#include "symbologies/qr/qr_points.h"

namespace vistrel {

namespace {

constexpr float kRatio = 1.0f;
constexpr int kTraceBottom = 4, kTraceRight = 5;

QrGridPoint& At(EngineContext& ctx, int r, int c) { return ctx.Qr.QrAlignmentPoints[r][c]; }
ImagePoint Pt(const QrGridPoint& g) { return ImagePoint{g.x, g.y}; }
bool Located(EngineContext& ctx, int r, int c) { return At(ctx, r, c).Status == 0; }

// Module distance from grid line 1 to grid line k.
int T(const EngineContext& ctx, int k, int n) { return QrGridLinePosition(ctx, k, n) - 6; }

// PerspectiveSidePoints on the grid points q[0..3] with n' and k; A and B into the grid
// points named (row -1: not kept). False when no point can be constructed.
struct GridRef {
    int r, c;
};
bool SideStep(EngineContext& ctx, const GridRef q[4], int nPrime, int k, GridRef a, GridRef b) {
    ImagePoint p[4], outA, outB;
    for (int i = 0; i < 4; ++i) p[i] = Pt(At(ctx, q[i].r, q[i].c));
    if (PerspectiveSidePoints(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y, nPrime, k, outA,
                              outB) != 0)
        return false;
    if (a.r >= 0) At(ctx, a.r, a.c).x = outA.x, At(ctx, a.r, a.c).y = outA.y;
    if (b.r >= 0) At(ctx, b.r, b.c).x = outB.x, At(ctx, b.r, b.c).y = outB.y;
    return true;
}
constexpr GridRef kNone{-1, -1};

// A curved timing pattern that counts a different size corrects the symbol: its size,
// version and grid counts, and the finder corners copied for the new line count.
void CorrectSizeByTiming(EngineContext& ctx, int flag, const QuadCurve& curve, int& n) {
    ImagePoint* positions = flag == 1 ? ctx.Grid.ModuleColumnPositions : ctx.Grid.ModuleRowPositions;
    QrTimingSpan span;
    if (QrCurvedTiming(ctx, flag, curve, span, positions) != 100) return;
    const int counted = span.PairCount + 15;
    if (counted < 45 || counted > kGridSide || (counted - 17) % 4 != 0) return;
    n = counted;
    ctx.Symbol.SymbolSize = n;
    ctx.Symbol.SymbolVersion = (n - 17) / 4;
    const int before = ctx.Qr.AlignmentLineCount;
    QrAlignmentSpacings(ctx, n);
    if (ctx.Qr.AlignmentLineCount != before) {
        for (auto& row : ctx.Qr.QrAlignmentPoints)
            for (QrGridPoint& g : row) g = QrGridPoint{0, 0, -1};
        QrCopyCornersToGrid(ctx, ctx.Qr.QrPairRoles, ctx.Qr.AlignmentLineCount);
    }
}

// A traced border opposite the curved one, fitted; false when it cannot be traced.
bool TracedBorder(EngineContext& ctx, int type, QuadCurve& curve) {
    int xs[4], ys[4];
    return QrSelectFinderCorners(ctx, type, xs, ys, 0, 1) == 0 && FitQuadratic(xs, ys, 4, curve) >= 0;
}

// The block of grid lines 1 .. b by 1 .. c whose corners are located, anchored at [1][1]:
// the lowest row b (not above L / 2) with the farthest column c (not before L / 2).
bool CornerBlock(EngineContext& ctx, int& b, int& c) {
    const int L = ctx.Qr.AlignmentLineCount, h = L / 2;
    for (b = L - 2; b >= h; --b)
        for (c = L - 2; c >= 2; --c)
            if (Located(ctx, b, c) && Located(ctx, b, 1) && Located(ctx, 1, c)) {
                if (c >= h) return true;
                break;
            }
    return false;
}

// The bent-edge ending of the side fits: the missing finder from curves, the outer grid
// lines by interpolation. Where a corner misses its curve the grid goes on as it stands.
int CurvedEnding(EngineContext& ctx, const QuadCurve& columnCurve, const QuadCurve& rowCurve) {
    QrAltCurveModel(ctx, ctx.Qr.QrPairRoles, columnCurve, rowCurve);
    QrInterpolateMissingAlignment(ctx);
    return 0;
}

}  // namespace

int QrFitAlignmentRow(EngineContext& ctx, int& n) {
    int rowFlag = 0, columnFlag = 0;
    QuadCurve rowCurve, columnCurve;
    QrEdgeCurvature(ctx, ctx.Qr.QrCandidateLayout, rowFlag, columnFlag, rowCurve, columnCurve);
    if (rowFlag == 1) CorrectSizeByTiming(ctx, 1, rowCurve, n);
    const int L = ctx.Qr.AlignmentLineCount;
    const ImagePoint* f0 = ctx.Qr.QrFinderCornerSets.Sets[0].Corners;
    const ImagePoint* f2 = ctx.Qr.QrFinderCornerSets.Sets[2].Corners;

    if (rowFlag != 1) {
        const int r = QrSearchAlignment4(ctx, n, kRatio, 1, 2, f0[3], f0[2], 1);
        if (r == -2) return -1;
        if (r == -1) QrSearchAlignment2(ctx, n, kRatio, 1, L - 3, f2[2], f2[3]);
    } else if (QrCurvedAlignmentRow(ctx, n) != 0) {
        return -1;
    }
    if (columnFlag != 1) {
        if (QrSearchAlignment3(ctx, n, kRatio, 2, 1, f0[1], f0[2], 1) == -2) return -1;
        if (QrSearchAlignment3(ctx, n, kRatio, 2, L - 2, f2[0], f2[3], 0) == -2) return -1;
    } else {
        if (QrEdgeModel(ctx, columnCurve, 1) == -2) return -1;
        QuadCurve right;
        if (TracedBorder(ctx, kTraceRight, right) && QrEdgeModel2(ctx, right, 1) == -2) return -1;
    }
    if (QrSearchAlignment5(ctx, n, kRatio) == -2) return -1;
    if (rowFlag == 1 || columnFlag == 1) return CurvedEnding(ctx, columnCurve, rowCurve);

    int b, c;
    if (!CornerBlock(ctx, b, c)) return -1;
    const GridRef block[4] = {{1, 1}, {b, 1}, {1, c}, {b, c}};
    if (!SideStep(ctx, block, T(ctx, b, n), n - 7, {L - 1, 1}, {L - 1, c})) return -1;
    const GridRef bottom[4] = {{1, c}, {1, 1}, {L - 1, c}, {L - 1, 1}};
    if (!SideStep(ctx, bottom, T(ctx, c, n), T(ctx, c, n) + 6, kNone, {L - 1, 0})) return -1;
    const GridRef outer[4] = {{1, 1}, {1, c}, {L - 1, 1}, {L - 1, c}};
    if (!SideStep(ctx, outer, T(ctx, c, n), n - 7, kNone, {L - 1, L - 1})) return -1;
    QrRefineAlignmentByPerspective(ctx, n);
    return 0;
}

int QrFitAlignmentColumn(EngineContext& ctx, int& n) {
    int rowFlag = 0, columnFlag = 0;
    QuadCurve rowCurve, columnCurve;
    QrEdgeCurvature(ctx, ctx.Qr.QrCandidateLayout, rowFlag, columnFlag, rowCurve, columnCurve);
    if (columnFlag == 1) CorrectSizeByTiming(ctx, 0, columnCurve, n);
    const int L = ctx.Qr.AlignmentLineCount;
    const ImagePoint* f0 = ctx.Qr.QrFinderCornerSets.Sets[0].Corners;
    const ImagePoint* f1 = ctx.Qr.QrFinderCornerSets.Sets[1].Corners;

    if (rowFlag != 1) {
        if (QrSearchAlignment4(ctx, n, kRatio, 1, 2, f0[3], f0[2], 1) == -2) return -1;
        if (QrSearchAlignment4(ctx, n, kRatio, L - 2, 2, f1[0], f1[1], 0) == -2) return -1;
    } else {
        if (QrEdgeModel(ctx, rowCurve, 0) == -2) return -1;
        QuadCurve bottom;
        if (TracedBorder(ctx, kTraceBottom, bottom) && QrEdgeModel2(ctx, bottom, 0) == -2) return -1;
    }
    if (columnFlag != 1) {
        const int r = QrSearchAlignment3(ctx, n, kRatio, 2, 1, f0[1], f0[2], 1);
        if (r == -2) return -1;
        if (r == -1) QrSearchAlignment(ctx, n, kRatio, L - 3, 1, f1[2], f1[1]);
    } else if (QrCurvedAlignmentColumn(ctx, n) != 0) {
        return -1;
    }
    if (QrSearchAlignment6(ctx, n, kRatio) == -2) return -1;
    if (rowFlag == 1 || columnFlag == 1) return CurvedEnding(ctx, columnCurve, rowCurve);

    int b, c;
    if (!CornerBlock(ctx, b, c)) return -1;
    const GridRef block[4] = {{1, 1}, {1, c}, {b, 1}, {b, c}};
    if (!SideStep(ctx, block, T(ctx, c, n), n - 7, {1, L - 1}, {b, L - 1})) return -1;
    const GridRef right[4] = {{b, 1}, {1, 1}, {b, L - 1}, {1, L - 1}};
    if (!SideStep(ctx, right, T(ctx, b, n), T(ctx, b, n) + 6, kNone, {0, L - 1})) return -1;
    const GridRef outer[4] = {{1, 1}, {b, 1}, {1, L - 1}, {b, L - 1}};
    if (!SideStep(ctx, outer, T(ctx, b, n), n - 7, kNone, {L - 1, L - 1})) return -1;
    QrRefineAlignmentByPerspective(ctx, n);
    return 0;
}

int QrFitAlignmentDiagonal(EngineContext& ctx, int n) {
    int rowFlag = 0, columnFlag = 0;
    QuadCurve rowCurve, columnCurve;
    QrEdgeCurvature(ctx, ctx.Qr.QrCandidateLayout, rowFlag, columnFlag, rowCurve, columnCurve);
    const int L = ctx.Qr.AlignmentLineCount, h = L / 2;
    const ImagePoint* f1 = ctx.Qr.QrFinderCornerSets.Sets[1].Corners;
    const ImagePoint* f2 = ctx.Qr.QrFinderCornerSets.Sets[2].Corners;

    int rowFirst = -1, rowLast = -1, columnFirst = -1, columnLast = -1;
    QuadCurve bottom, right;
    if (rowFlag != 1) {
        if (QrSearchAlignment4(ctx, n, kRatio, L - 2, 2, f1[0], f1[1], 0) == -2) return -1;
        if (QrSearchAlignment2(ctx, n, kRatio, 1, L - 3, f2[2], f2[3]) == -2) return -1;
    } else {
        rowFirst = QrEdgeModel(ctx, rowCurve, 2);
        if (rowFirst == -2) return -1;
        if (TracedBorder(ctx, kTraceBottom, bottom)) {
            rowLast = QrEdgeModel2(ctx, bottom, 0);
            if (rowLast == -2) return -1;
        } else {
            rowLast = -2;
        }
    }
    if (columnFlag != 1) {
        if (QrSearchAlignment(ctx, n, kRatio, L - 3, 1, f1[2], f1[1]) == -2) return -1;
        if (QrSearchAlignment3(ctx, n, kRatio, 2, L - 2, f2[0], f2[3], 0) == -2) return -1;
    } else {
        columnFirst = QrEdgeModel(ctx, columnCurve, 3);
        if (columnFirst == -2) return -1;
        if (TracedBorder(ctx, kTraceRight, right)) {
            columnLast = QrEdgeModel2(ctx, right, 1);
            if (columnLast == -2) return -1;
        } else {
            columnLast = -2;
        }
    }

    if (rowFlag == 1 || columnFlag == 1) {
        // Where a corner misses its curve the grid goes on as it stands.
        QrAltCurveModel(ctx, ctx.Qr.QrPairRoles, columnCurve, rowCurve);
        if (columnFlag == 1 && (columnFirst != 0 || columnLast != 0) && columnLast != -2)
            QrEdgeModel3(ctx, 0, columnFirst, columnLast, columnCurve, right);
        if (rowFlag == 1 && (rowFirst != 0 || rowLast != 0) && rowLast != -2)
            QrEdgeModel3(ctx, 1, rowFirst, rowLast, rowCurve, bottom);
        if (QrFillAlignmentGrid(ctx, kRatio) != 0) return -1;
        QrInterpolateMissingAlignment(ctx);
        return 0;
    }

    // The corner finder's inner corner where module row 6 and module column 6 meet, each
    // through the farthest located pattern of its alignment line.
    int j = L - 3, i = L - 3;
    while (j >= 2 && !Located(ctx, 1, j)) --j;
    while (i >= 2 && !Located(ctx, i, 1)) --i;
    const ImagePoint a = j >= 2 ? Pt(At(ctx, 1, j)) : Pt(At(ctx, 1, L - 2));
    const ImagePoint b = i >= 2 ? Pt(At(ctx, i, 1)) : Pt(At(ctx, L - 2, 1));
    ImagePoint inner;
    if (!PtIntersect(Pt(At(ctx, 1, L - 1)), a, Pt(At(ctx, L - 1, 1)), b, inner)) return -1;
    At(ctx, 1, 1).x = inner.x;
    At(ctx, 1, 1).y = inner.y;
    if (QrSearchAlignment5(ctx, n, kRatio) == -2) return -1;

    // Block A anchored at finder 2 (rows 1 .. ra, columns ca .. L - 2), block B at finder 1
    // (rows qb .. L - 2, columns 1 .. pb).
    int ra = -1, ca = -1, qb = -1, pb = -1;
    for (int r = L - 2; r >= h && ra < 0; --r)
        for (int c = 1; c <= L - 3; ++c)
            if (Located(ctx, r, c) && Located(ctx, r, L - 2) && Located(ctx, 1, c)) {
                if (c <= h) ra = r, ca = c;
                break;
            }
    for (int q = 1; q <= h && qb < 0; ++q)
        for (int p = L - 2; p >= 2; --p)
            if (Located(ctx, q, p) && Located(ctx, q, 1) && Located(ctx, L - 2, p)) {
                if (p >= h) qb = q, pb = p;
                break;
            }
    if (ra < 0 && qb < 0) return -1;
    const bool useB = ra < 0 || (qb >= 0 && (L - 2 - ca) * (ra - 1) < (L - 2 - qb) * (pb - 1));
    if (!useB) {
        const int R = QrGridLinePosition(ctx, L - 2, n) - QrGridLinePosition(ctx, ca, n);
        const GridRef s1[4] = {{1, L - 2}, {1, ca}, {ra, L - 2}, {ra, ca}};
        const GridRef s3[4] = {{L - 2, 0}, {1, 0}, {L - 2, L - 2}, {1, L - 2}};
        const GridRef s4[4] = {{L - 2, 1}, {1, 1}, {L - 2, L - 2}, {1, L - 2}};
        const GridRef s5[4] = {{1, ca}, {1, L - 2}, {ra, ca}, {ra, L - 2}};
        const GridRef s6[4] = {{1, ca}, {ra, ca}, {1, L - 1}, {ra, L - 1}};
        if (!SideStep(ctx, s1, R, n - 13, {1, 1}, kNone) || !SideStep(ctx, s1, R, n - 7, {1, 0}, kNone) ||
            !SideStep(ctx, s3, n - 13, n - 7, {0, 0}, kNone) || !SideStep(ctx, s4, n - 13, n - 7, {0, 1}, kNone) ||
            !SideStep(ctx, s5, R, R + 6, kNone, {ra, L - 1}) ||
            !SideStep(ctx, s6, T(ctx, ra, n), n - 7, kNone, {L - 1, L - 1}))
            return -1;
    } else {
        const int S = QrGridLinePosition(ctx, L - 2, n) - QrGridLinePosition(ctx, qb, n);
        const int tp = T(ctx, pb, n);
        const GridRef s1[4] = {{L - 2, 1}, {qb, 1}, {L - 2, pb}, {qb, pb}};
        const GridRef s3[4] = {{L - 2, pb}, {L - 2, 1}, {1, pb}, {1, 1}};
        const GridRef s4[4] = {{L - 2, pb}, {L - 2, 1}, {0, pb}, {0, 1}};
        const GridRef s5[4] = {{qb, 1}, {L - 2, 1}, {qb, pb}, {L - 2, pb}};
        const GridRef s6[4] = {{qb, 1}, {qb, pb}, {L - 1, 1}, {L - 1, pb}};
        if (!SideStep(ctx, s1, S, n - 13, {1, 1}, kNone) || !SideStep(ctx, s1, S, n - 7, {0, 1}, {0, pb}) ||
            !SideStep(ctx, s3, tp, tp + 6, kNone, {1, 0}) || !SideStep(ctx, s4, tp, tp + 6, kNone, {0, 0}) ||
            !SideStep(ctx, s5, S, S + 6, kNone, {L - 1, pb}) ||
            !SideStep(ctx, s6, tp, n - 7, kNone, {L - 1, L - 1}))
            return -1;
    }
    QrRefineAlignmentByPerspective(ctx, n);
    return 0;
}

}  // namespace vistrel
