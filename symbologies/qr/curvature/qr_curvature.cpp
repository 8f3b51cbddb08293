#include "symbologies/qr/curvature/qr_curvature.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/context.h"
#include "symbologies/qr/curvature/qr_curvature_borders.h"
#include "symbologies/qr/curvature/qr_curvature_steps.h"
#include "symbologies/qr/curvature/qr_curved_grid.h"
#include "symbologies/qr/timing/qr_timing_between_finders.h"
#include "symbologies/qr/timing/qr_timing_curved.h"
#include "symbologies/qr/qr_points.h"

namespace vistrel {

namespace {

// Points of one border or grid line for a fit.
struct LinePoints {
    static constexpr int kCapacity = kQrGridLines + 2;
    int x[kCapacity] = {}, y[kCapacity] = {};
    int n = 0;
    void Add(ImagePoint p) {
        if (n == kCapacity) return;
        x[n] = p.x;
        y[n] = p.y;
        ++n;
    }
};

// The curve's offset from the chord midpoint of the first and last of four points, across
// the curve (in x for axis 1, in y for axis 0).
int64_t Bulge(const EngineContext& ctx, const QuadCurve& q, const int* xs, const int* ys) {
    const ImagePoint mid = PtMid({xs[0], ys[0]}, {xs[3], ys[3]});
    const ImagePoint on = EvalQuadratic(ctx, mid.x, mid.y, q);
    return q.axis == kCurveAxisY ? int64_t{on.x} - mid.x : int64_t{on.y} - mid.y;
}

// |a - b| in x (axis 1) or y (axis 0).
int64_t Across(int axis, ImagePoint a, ImagePoint b) {
    return std::llabs(axis == kCurveAxisY ? int64_t{a.x} - b.x : int64_t{a.y} - b.y);
}

}  // namespace

int QrIsCurved(const EngineContext& ctx, const int* xs, const int* ys, const QuadCurve& curve, int n, int e,
               int axis) {
    if (n <= 0) return 0;
    const bool freeY = axis == kCurveAxisY;
    auto free = [&](int i) { return int64_t{freeY ? ys[i] : xs[i]}; };
    auto dependent = [&](ImagePoint p) { return int64_t{freeY ? p.x : p.y}; };
    // The extreme points along the free axis; the search for the smallest starts from the
    // image's extent on that axis.
    int low = -1, high = -1;
    int64_t lowest = freeY ? ctx.Geometry.LastRow32 : ctx.Geometry.LastColumn32, highest = 0;
    for (int i = 0; i < n; ++i) {
        if (free(i) < lowest) {
            lowest = free(i);
            low = i;
        }
        if (free(i) > highest) {
            highest = free(i);
            high = i;
        }
    }
    if (low < 0 || high < 0) return 0;
    const int64_t t = std::max<int64_t>(e / 6, 64);
    const ImagePoint a{xs[low], ys[low]}, b{xs[high], ys[high]};
    const ImagePoint mid = PtMid(a, b);
    if (std::llabs(dependent(EvalQuadratic(ctx, mid.x, mid.y, curve)) - dependent(mid)) >= t) return 1;
    const int64_t span = free(high) - free(low);
    for (int j = 0; j < n; ++j) {
        const int64_t chord =
            span != 0 ? dependent(a) + (free(j) - free(low)) * (dependent(b) - dependent(a)) / span
                      : dependent(a);
        const ImagePoint on = EvalQuadratic(ctx, xs[j], ys[j], curve);
        if (std::llabs(dependent(on) - chord) > t) return 1;
    }
    return 0;
}

int QrEdgeCurvature(EngineContext& ctx, int type, int& rowFlag, int& columnFlag, QuadCurve& rowCurve,
                    QuadCurve& columnCurve) {
    rowFlag = 0;
    columnFlag = 0;
    const QrFinderCornerSet* sets = ctx.Qr.QrFinderCornerSets.Sets;
    const ImagePoint* f0 = sets[0].Corners;
    const ImagePoint* f1 = sets[1].Corners;
    const ImagePoint* f2 = sets[2].Corners;
    // The timing row and column through the finders' inner corners: bulge beyond half a
    // module (at least two pixels).
    auto timingLine = [&](ImagePoint p0, ImagePoint p1, ImagePoint p2, ImagePoint p3, ImagePoint a0,
                          ImagePoint a1, ImagePoint b0, ImagePoint b1, QuadCurve& curve) {
        const int xs[4] = {p0.x, p1.x, p2.x, p3.x}, ys[4] = {p0.y, p1.y, p2.y, p3.y};
        if (FitQuadratic(xs, ys, 4, curve) < 0) return 0;
        const int64_t t = (Across(curve.axis, a0, a1) + Across(curve.axis, b0, b1)) / 24;
        return std::max<int64_t>(t, 64) < std::llabs(Bulge(ctx, curve, xs, ys)) ? 1 : 0;
    };
    // A traced border: bulge beyond a twelfth of the finder side (at least two pixels).
    auto tracedBorder = [&](int traceType, ImagePoint a, ImagePoint b, QuadCurve& curve, int& flag) {
        int xs[4], ys[4];
        if (QrSelectFinderCorners(ctx, traceType, xs, ys, 0, 1) != 0) return;
        if (FitQuadratic(xs, ys, 4, curve) < 0) return;
        const int64_t tx = std::max<int64_t>(std::llabs(int64_t{a.x} - b.x) / 12, 64);
        const int64_t ty = std::max<int64_t>(std::llabs(int64_t{a.y} - b.y) / 12, 64);
        if (std::llabs(Bulge(ctx, curve, xs, ys)) > (curve.axis == kCurveAxisY ? tx : ty)) flag = 1;
    };
    if (type == 0 || type == 2)
        rowFlag = timingLine(f0[3], f0[2], f2[3], f2[2], f0[1], f0[2], f2[0], f2[3], rowCurve);
    if (type == 0 || type == 3)
        columnFlag = timingLine(f0[1], f0[2], f1[1], f1[2], f0[3], f0[2], f1[0], f1[1], columnCurve);
    if (type == 1) tracedBorder(2, f2[0], f2[3], rowCurve, rowFlag);
    if (type == 3) tracedBorder(0, f0[1], f0[2], rowCurve, rowFlag);
    if (type == 1) tracedBorder(3, f1[0], f1[1], columnCurve, columnFlag);
    if (type == 2) tracedBorder(1, f0[3], f0[2], columnCurve, columnFlag);
    return rowFlag || columnFlag ? 1 : 0;
}

int QrCurvatureModel(EngineContext& ctx, ImagePoint* first, ImagePoint* last, int forced) {
    const QrWorkArea& qr = ctx.Qr;
    const int L = qr.AlignmentLineCount;
    if (L < 5 || L > kQrGridLines) return -1;
    auto G = [&](int r, int c) {
        return ImagePoint{qr.QrAlignmentPoints[r][c].x, qr.QrAlignmentPoints[r][c].y};
    };
    auto found = [&](int r, int c) { return qr.QrAlignmentPoints[r][c].Status == 0; };
    bool curved = forced != 0;
    // e: six module pitches across the line, measured across the fitted curve.
    auto test = [&](const LinePoints& line, const QuadCurve& curve, ImagePoint a0, ImagePoint a1,
                    ImagePoint b0, ImagePoint b1) {
        if (curved) return;
        const int e = static_cast<int>((Across(curve.axis, a0, a1) + Across(curve.axis, b0, b1)) / 2);
        curved = QrIsCurved(ctx, line.x, line.y, curve, line.n, e, curve.axis) == 1;
    };

    // Row 6 and the top border through the found alignment columns; column 6 and the left
    // border through the found alignment rows.
    LinePoints row6, row0, column6, column0;
    row6.Add(G(1, 1));
    row0.Add(G(0, 1));
    column6.Add(G(1, 1));
    column0.Add(G(1, 0));
    for (int k = 2; k <= L - 3; ++k) {
        if (found(1, k)) {
            row6.Add(G(1, k));
            row0.Add(G(0, k));
        }
        if (found(k, 1)) {
            column6.Add(G(k, 1));
            column0.Add(G(k, 0));
        }
    }
    row6.Add(G(1, L - 2));
    row0.Add(G(0, L - 2));
    column6.Add(G(L - 2, 1));
    column0.Add(G(L - 2, 0));
    if (row6.n < 3) {
        row6.Add(G(1, L - 1));
        row0.Add(G(0, L - 1));
    }
    if (column6.n < 3) {
        column6.Add(G(L - 1, 1));
        column0.Add(G(L - 1, 0));
    }
    // The bottom border and the right border through the module points beside the found
    // alignment patterns of the last row and column.
    LinePoints bottom, right;
    bottom.Add(G(L - 1, 1));
    right.Add(G(1, L - 1));
    for (int k = 2; k <= L - 2; ++k) {
        if (found(L - 2, k)) bottom.Add(G(L - 1, k));
        if (found(k, L - 2)) right.Add(G(k, L - 1));
    }
    if (bottom.n <= 2) bottom.Add(G(L - 1, 0));
    if (bottom.n == 2) bottom.Add(G(L - 1, L - 2));
    if (right.n <= 2) right.Add(G(0, L - 1));
    if (right.n == 2) right.Add(G(L - 2, L - 1));

    QuadCurve c6r, c0r, c6c, c0c, cBottom, cRight;
    if (FitQuadratic(row6.x, row6.y, row6.n, c6r) < 0 || FitQuadratic(row0.x, row0.y, row0.n, c0r) < 0 ||
        FitQuadratic(column6.x, column6.y, column6.n, c6c) < 0 ||
        FitQuadratic(column0.x, column0.y, column0.n, c0c) < 0 ||
        FitQuadratic(bottom.x, bottom.y, bottom.n, cBottom) < 0 ||
        FitQuadratic(right.x, right.y, right.n, cRight) < 0)
        return -1;
    test(row6, c6r, G(0, 1), G(1, 1), G(0, L - 2), G(1, L - 2));
    test(column6, c6c, G(1, 0), G(1, 1), G(L - 2, 0), G(L - 2, 1));
    test(bottom, cBottom, G(L - 2, 1), G(L - 1, 1), G(L - 1, L - 2), G(L - 2, L - 2));
    test(right, cRight, G(1, L - 2), G(1, L - 1), G(L - 2, L - 2), G(L - 2, L - 1));
    if (!curved) return -1;

    // The direction that bends more is measured along its timing curve.
    const float rows = std::max(std::fabs(c6r.c2), std::fabs(cBottom.c2));
    const float columns = std::max(std::fabs(c6c.c2), std::fabs(cRight.c2));
    const int variant = columns < rows ? 1 : 0;
    const QrCurvatureBorders borders =
        variant == 1 ? QrCurvatureBorders{c6r, cBottom, c0r} : QrCurvatureBorders{c6c, cRight, c0c};
    return QrMeasureCurvedSymbol(ctx, variant, borders, true, first, last);
}

}  // namespace vistrel
