// Sampling grid of a two-finder QR Model 2 symbol: by its size, the fitted alignment grid,
// the single alignment pattern of versions 2 to 6 or the corners constructed from the
// timing patterns, then the areas sampled.
#include "symbologies/qr/grid/qr_pair_grid.h"

#include <cmath>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/module_sampling.h"
#include "engine/primitives/perspective.h"
#include "engine/primitives/quad_curve.h"
#include "engine/primitives/saturate.h"
#include "symbologies/qr/grid/qr_alignment.h"
#include "symbologies/qr/grid/qr_alignment_grid.h"
#include "symbologies/qr/curvature/qr_curvature_borders.h"
#include "symbologies/qr/corners/qr_fourth_corner_timing.h"
#include "symbologies/qr/grid/qr_pair_alignment_fit.h"
#include "symbologies/qr/grid/qr_sampling_areas.h"
#include "symbologies/qr/timing/qr_timing_edges.h"
#include "symbologies/qr/timing/qr_timing_lines.h"
#include "symbologies/qr/qr_points.h"

namespace vistrel {

namespace {

constexpr int kVersion1Size = 21;
constexpr int kOutside = -2;

QrGridPoint& At(EngineContext& ctx, int r, int c) { return ctx.Qr.QrAlignmentPoints[r][c]; }
ImagePoint Pt(const QrGridPoint& g) { return ImagePoint{g.x, g.y}; }
void Put(QrGridPoint& g, ImagePoint p) {
    g.x = p.x;
    g.y = p.y;
}

// Inside [0, width x 32] x [0, height x 32].
bool InsideImage(const EngineContext& ctx, ImagePoint p) { return PtInsideImageSpan(ctx, p); }

// Locates the single alignment pattern at the prediction into [2][2]; its status stays as
// the grid had it.
int LocateSingle(EngineContext& ctx, ImagePoint prediction, int a, float angle) {
    QrGridPoint& g = At(ctx, 2, 2);
    Put(g, prediction);
    return QrLocateAlignment(ctx, prediction, a, angle, 1.0f, g.x, g.y, 1);
}

// The far end of the timing line from s that sweeps across m - half: s + n (toward - s) / 6
// is the sweep middle.
ImagePoint TimingLineEnd(EngineContext& ctx, ImagePoint s, ImagePoint toward, ImagePoint half, int n) {
    const ImagePoint m = PtAlong(s, toward, n, 6);
    ImagePoint z = m;
    QrEdgeLineByTiming(ctx, s, m, PtSub(m, PtDivide(half, 2)), z, n, 3, 0);
    return z;
}

// The meeting point of the lines p1-p2 and p3-p4 into g; false when they are parallel or
// meet outside the image.
bool MeetInside(EngineContext& ctx, QrGridPoint& g, ImagePoint p1, ImagePoint p2, ImagePoint p3,
                ImagePoint p4) {
    ImagePoint x;
    if (!PtIntersect(p1, p2, p3, p4, x) || !InsideImage(ctx, x)) return false;
    Put(g, x);
    return true;
}

// Module size of roles 1 and 2 from the present side finder: its side along the open edge,
// or the mean with the other side when that is longer.
int SideModule(ImagePoint corner, ImagePoint along, ImagePoint across) {
    const int e1 = PtDistance(corner, along), e2 = PtDistance(corner, across);
    return (e1 < e2 ? (e1 + e2) / 2 : e1) / 6;
}

// The rest of the 4 x 4 grid from [1][1], [1][2], [2][1], [2][2] by perspective: each side
// carried six modules beyond its second point; outputs kept only for the roles named.
int CompleteSingleGrid(EngineContext& ctx, int roles, int d) {
    struct Call {
        int p[4][2];
        int a[2], b[2];
        int aRoles, bRoles;  // bit r: the output is kept for roles r
    };
    static constexpr Call kCalls[6] = {
        {{{1, 1}, {2, 1}, {1, 2}, {2, 2}}, {3, 1}, {3, 2}, 0x2, 0x7},
        {{{1, 1}, {1, 2}, {2, 1}, {2, 2}}, {1, 3}, {2, 3}, 0x4, 0x7},
        {{{2, 1}, {1, 1}, {2, 2}, {1, 2}}, {0, 1}, {0, 2}, 0x1, 0x4},
        {{{1, 2}, {1, 1}, {2, 2}, {2, 1}}, {1, 0}, {2, 0}, 0x1, 0x2},
        {{{3, 1}, {3, 2}, {0, 1}, {0, 2}}, {3, 3}, {0, 3}, 0x7, 0x4},
        {{{0, 2}, {0, 1}, {3, 2}, {3, 1}}, {0, 0}, {3, 0}, 0x1, 0x2},
    };
    const int bit = 1 << roles;
    for (const Call& c : kCalls) {
        if (!((c.aRoles | c.bRoles) & bit)) continue;
        ImagePoint q[4];
        for (int k = 0; k < 4; ++k) q[k] = Pt(At(ctx, c.p[k][0], c.p[k][1]));
        ImagePoint a, b;
        if (PerspectiveSidePoints(q[0].x, q[0].y, q[1].x, q[1].y, q[2].x, q[2].y, q[3].x, q[3].y, d,
                                  d + 6, a, b) != 0)
            return -1;
        if (c.aRoles & bit) Put(At(ctx, c.a[0], c.a[1]), a);
        if (c.bRoles & bit) Put(At(ctx, c.b[0], c.b[1]), b);
    }
    return 0;
}

// Diagonal pair whose pattern was not found at the crossing of the finders' sides: the less
// curved of the bottom and right borders moved six modules inwards onto the pattern's row or
// column, met with the other finder's side. 1 when the right border cannot be traced (the
// prediction stands), else the result of locating the pattern there (0, -1, or -2 also for
// no crossing).
int LocateFromBorders(EngineContext& ctx) {
    const ImagePoint* f1 = ctx.Qr.QrFinderCornerSets.Sets[1].Corners;
    const ImagePoint* f2 = ctx.Qr.QrFinderCornerSets.Sets[2].Corners;
    int xs[4], ys[4];
    QuadCurve right, bottom;
    if (QrSelectFinderCorners(ctx, 5, xs, ys, 0, 1) != 0 || FitQuadratic(xs, ys, 4, right) < 0) return 1;
    if (QrSelectFinderCorners(ctx, 4, xs, ys, 0, 1) != 0 || FitQuadratic(xs, ys, 4, bottom) < 0)
        bottom = QuadCurve{};
    const bool useBottom = std::fabs(right.c2) < std::fabs(bottom.c2);
    const ImagePoint v = useBottom ? PtSub(f1[1], f1[2]) : PtSub(f2[3], f2[2]);
    const ImagePoint p = useBottom ? f2[0] : f1[0], q = useBottom ? f2[3] : f1[1];
    QuadCurve moved;
    QuadraticThroughPoint(useBottom ? bottom : right, moved, v.x, v.y);
    const ImagePoint x = LineQuadraticIntersection(ctx, p.x, p.y, q.x, q.y, moved);
    if (x.x == 0) return kOutside;
    const float length = std::sqrt(static_cast<float>(v.x) * v.x + static_cast<float>(v.y) * v.y);
    return LocateSingle(ctx, x, SaturatingTrunc(length / 6), QrLineAngle(f2[3].x, f2[3].y, x.x, x.y));
}

}  // namespace

void PointAlongLine(ImagePoint a, ImagePoint b, int distance, ImagePoint& out) {
    const int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
    if (dy == 0) {
        out = ImagePoint{ClampToInt(a.x > b.x ? int64_t{a.x} - distance : int64_t{a.x} + distance), a.y};
        return;
    }
    const int64_t length = PtDistance(a, b);
    if (length == 0) {
        out = a;
        return;
    }
    // The major coordinate by proportion, the other from the line, so that a nearly
    // horizontal line keeps its precision.
    if (std::llabs(dx) > std::llabs(dy)) {
        const int64_t x = a.x + dx * distance / length;
        out = ImagePoint{ClampToInt(x), ClampToInt(a.y + dy * (x - a.x) / dx)};
        return;
    }
    const int64_t y = a.y + dy * distance / length;
    out = ImagePoint{ClampToInt(a.x + dx * (y - a.y) / dy), ClampToInt(y)};
}

int QrSetupSingleAlignmentGrid(EngineContext& ctx, int n) {
    QrWorkArea& qr = ctx.Qr;
    const int roles = qr.QrPairRoles;
    if (roles < 0 || roles > 2 || n <= 13) return -1;
    const int d = n - 13;
    qr.AlignmentIntervalCount = 1;
    qr.AlignmentSpacing = d;
    qr.AlignmentFirstSpacing = d;
    for (int& s : qr.AlignmentSpacings) s = 0;
    qr.AlignmentSpacings[0] = d;
    qr.AlignmentLineCount = 4;
    QrCopyCornersToGrid(ctx, roles, 4);

    const ImagePoint* f0 = qr.QrFinderCornerSets.Sets[0].Corners;
    const ImagePoint* f1 = qr.QrFinderCornerSets.Sets[1].Corners;
    const ImagePoint* f2 = qr.QrFinderCornerSets.Sets[2].Corners;
    QrGridPoint& centre = At(ctx, 2, 2);
    if (roles == 1) {
        // Down the top-right finder's left side to the pattern; module column 6 from the
        // corner finder and the pattern's row meet at [2][1].
        const int a = SideModule(f2[3], f2[0], f2[2]);
        ImagePoint prediction;
        PointAlongLine(f2[0], f2[3], a * (d + 6), prediction);
        const int r = LocateSingle(ctx, prediction, a, QrLineAngle(f2[3].x, f2[3].y, f2[0].x, f2[0].y));
        if (r < 0) return r;
        const ImagePoint z1 = TimingLineEnd(ctx, f0[1], f0[2], PtSub(f0[3], f0[2]), n);
        const ImagePoint c = Pt(centre);
        const ImagePoint m2 = PtAdd(c, PtSub(f0[3], f2[3]));
        ImagePoint z2 = m2;
        QrEdgeLineByTiming(ctx, c, m2, PtSub(m2, PtDivide(PtSub(f0[2], f0[1]), 2)), z2, n, 3, 0);
        if (!MeetInside(ctx, At(ctx, 2, 1), f0[1], z1, c, z2)) return kOutside;
    } else if (roles == 2) {
        const int a = SideModule(f1[1], f1[0], f1[2]);
        ImagePoint prediction;
        PointAlongLine(f1[0], f1[1], a * (d + 6), prediction);
        const int r = LocateSingle(ctx, prediction, a, QrLineAngle(f1[1].x, f1[1].y, f1[0].x, f1[0].y));
        if (r < 0) return r;
        const ImagePoint z1 = TimingLineEnd(ctx, f0[3], f0[2], PtSub(f0[1], f0[2]), n);
        const ImagePoint c = Pt(centre);
        const ImagePoint m2 = PtAdd(c, PtSub(f0[1], f1[1]));
        ImagePoint z2 = m2;
        QrEdgeLineByTiming(ctx, c, m2, PtSub(m2, PtDivide(PtSub(f0[2], f0[3]), 2)), z2, n, 3, 0);
        if (!MeetInside(ctx, At(ctx, 1, 2), f0[3], z1, c, z2)) return kOutside;
    } else {
        // The inner corners' diagonal reduced to a side, over the modules between them.
        const double diagonal = PtDistance(f1[1], f2[3]) / 1.414 + 0.5;
        const int a = SaturatingTrunc(diagonal) / d;
        ImagePoint prediction;
        if (QrIntersectLines(f2[0], f2[3], f1[0], f1[1], prediction) != 0 || !InsideImage(ctx, prediction))
            return kOutside;
        const int r = LocateSingle(ctx, prediction, a, QrLineAngle(f2[3].x, f2[3].y, prediction.x, prediction.y));
        if (r == kAlignmentNoThreshold) return kOutside;
        if (r == kAlignmentNotFound) {
            const int again = LocateFromBorders(ctx);
            if (again < 0) return again;
        }
        const ImagePoint z1 = TimingLineEnd(ctx, f1[2], f1[1], PtSub(f1[0], f1[1]), n);
        const ImagePoint z2 = TimingLineEnd(ctx, f2[2], f2[3], PtSub(f2[1], f2[2]), n);
        if (!MeetInside(ctx, At(ctx, 1, 1), f1[2], z1, f2[2], z2)) return kOutside;
    }
    if (CompleteSingleGrid(ctx, roles, d) != 0) return -1;
    ctx.Grid.AreaCorners = CornerQuad{Pt(At(ctx, 1, 1)), Pt(At(ctx, 1, 2)), Pt(At(ctx, 2, 2)), Pt(At(ctx, 2, 1))};
    qr.QrFinderCornerSets.FourthCorner = Pt(At(ctx, 3, 3));
    return 0;
}

int QrGridRegionSetup(EngineContext& ctx, ImagePoint& p, int& position, int n) {
    QrWorkArea& qr = ctx.Qr;
    if (n <= 44) return -1;
    const int m = (n - 14) / 28 + 1;
    const int d = ((2 * n - 2 * m - 26) / m + 1) / 4 * 2 + 2;
    const int L = m + 3;
    qr.AlignmentFirstSpacing = n - (m - 1) * d - 13;
    const auto pos = [&](int k) { return k <= 1 ? 6 : n - (m - 1) * d - 7 + (k - 2) * d; };
    const int roles = qr.QrPairRoles;
    if (roles != 1 && roles != 2) return -1;
    // Along the open side (A) and along the partner finder's last alignment line (B).
    const auto point = [&](bool lineB, int k) -> QrGridPoint& {
        if (roles == 1) return lineB ? At(ctx, k, L - 2) : At(ctx, k, 1);
        return lineB ? At(ctx, L - 2, k) : At(ctx, 1, k);
    };
    const auto farthest = [&](bool lineB) {
        for (int k = L - 2; k >= 2; --k)
            if (point(lineB, k).Status == 0) return k;
        return 1;
    };
    const int k = farthest(false), i = farthest(true);
    int flag = 0, taken = k;
    if (pos(i) > pos(k)) flag = 1, taken = i;
    if (pos(taken) < n / 2) return -1;
    p = Pt(point(flag == 1, taken));
    position = pos(taken);
    return flag;
}

int QrPairFourthCorner(EngineContext& ctx, int n) {
    QrWorkArea& qr = ctx.Qr;
    qr.QrCandidateLayout = 0;
    const int roles = qr.QrPairRoles;
    ImagePoint missing, fourth;
    if (roles == 1 || roles == 2) {
        ImagePoint centre;
        int position = 0;
        const int flag = QrGridRegionSetup(ctx, centre, position, n);
        const int r = flag != -1
                          ? QrFourthCornerByTimingSide(ctx, roles, missing, fourth, n, centre, position, flag)
                          : QrFourthCornerByTiming(ctx, roles, missing, fourth, n);
        if (r == -1) return -1;
    } else if (roles == 0) {
        if (QrPairFourthCornerFromEdges(ctx, missing, fourth, n) == -1) return -1;
    } else {
        return -1;
    }
    QrFinderCornerSetList& sets = qr.QrFinderCornerSets;
    sets.FourthCorner = fourth;
    switch (roles) {
        case 0: sets.Sets[0].Corners[0] = missing; qr.QrCandidateLayout = 1; break;
        case 1: sets.Sets[1].Corners[3] = missing; qr.QrCandidateLayout = 2; break;
        default: sets.Sets[2].Corners[1] = missing; qr.QrCandidateLayout = 3; break;
    }
    if (n != kVersion1Size) QrFillGridByPerspective(ctx, n);
    return 0;
}

int QrSetupAlignmentGrid(EngineContext& ctx, int n) {
    QrWorkArea& qr = ctx.Qr;
    QrAlignmentSpacings(ctx, n);
    QrCopyCornersToGrid(ctx, qr.QrPairRoles, qr.AlignmentLineCount);
    int size = n;
    int r;
    switch (qr.QrPairRoles) {
        case 0: r = QrFitAlignmentDiagonal(ctx, size); break;
        case 1: r = QrFitAlignmentRow(ctx, size); break;
        case 2: r = QrFitAlignmentColumn(ctx, size); break;
        default: return -1;
    }
    if (r < 0) return -1;
    const int L = qr.AlignmentLineCount;
    if (L < 4 || L > kQrGridLines) return -1;
    ctx.Grid.AreaCorners = CornerQuad{Pt(At(ctx, 1, 1)), Pt(At(ctx, 1, L - 2)), Pt(At(ctx, L - 2, L - 2)),
                                      Pt(At(ctx, L - 2, 1))};
    qr.QrFinderCornerSets.FourthCorner = Pt(At(ctx, L - 1, L - 1));
    return 0;
}

int QrBuildSamplingGrid(EngineContext& ctx, int n, int& curvedModel, int variant) {
    curvedModel = 0;
    if (n < kVersion1Size || n > kGridSide || (n - 17) % 4 != 0) return -1;
    for (auto& row : ctx.Qr.QrAlignmentPoints)
        for (QrGridPoint& g : row) g = QrGridPoint{0, 0, -1};
    if (n == kVersion1Size) {
        // The mesh from the finder corners and the fourth corner; no point lists are read.
        if (QrPairFourthCorner(ctx, n) != 0) return -1;
        return QrSampleSymbol(ctx, ctx.Symbol.SymbolSize, 0, -1, nullptr, nullptr);
    }
    if (n >= 45) {
        if (QrSetupAlignmentGrid(ctx, n) != 0 && QrPairFourthCorner(ctx, n) != 0) return -1;
    } else {
        const int r = QrSetupSingleAlignmentGrid(ctx, n);
        if (r == kOutside) return -1;
        if (r == -1 && QrPairFourthCorner(ctx, n) != 0) return -1;
    }
    return QrSampleAreas(ctx, variant, curvedModel) == 0 ? 0 : -1;
}

}  // namespace vistrel
