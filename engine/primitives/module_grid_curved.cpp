/*
 * Turns curved symbol edges into module centre positions in ctx.Grid.ModuleGrid. CurvedEdgeMesh
 * picks the pair of opposite edges to measure, gets points along both from EdgeModulePositions,
 * joins matching points by straight lines, and then extends an outermost area into the border
 * strips. EdgeModulePositions first tries the grey profile, through WidthsToModuleCounts,
 * ModuleCentreOffsets and CurvePointsAtOffsets in that order, and falls back on the proportions of
 * a reference list. QrTimingModuleCoords works apart from these and fills the whole grid from two
 * border lists.
 */
#include "engine/primitives/module_grid_curved.h"

#include <cmath>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/grey_profile.h"
#include "engine/primitives/saturate.h"

namespace vistrel {

namespace {

constexpr int kMaxEdgeWidths = 400;
// An edge of n modules has n + 1 points, so point buffers are one longer than the grid side.
constexpr int kPoints = kGridSide + 1;

int Distance(ImagePoint a, ImagePoint b) { return PointDistance(a.x, a.y, b.x, b.y); }

// c0 + c1 t + c2 t², the curve taken as a function of the stepped coordinate t.
int CurveAt(const QuadCurve& curve, int64_t t) {
    const double v = static_cast<double>(t);
    return SaturatingTrunc(curve.c0 + curve.c1 * v + curve.c2 * v * v);
}

// n points from p to q into grid column `column` from `row`, the first `count` of them.
int WriteColumn(EngineContext& ctx, ImagePoint p, ImagePoint q, int n, int count, int row,
                int column) {
    int xs[kPoints], ys[kPoints];
    // n must fit the kPoints buffers; the callers pass 7, or down + 1 with down below kPoints. A
    // count below n drops the last points, which belong to the neighbouring area or strip.
    if (row < 0 || column < 0 || column >= kGridSide || row + count > kGridSide || count > n) return -1;
    if (PointsBetween(p.x, p.y, q.x, q.y, n, xs, ys) < 0) return -1;
    // The extents are exclusive, one past the last row and column written.
    MarkModuleGridUsed(ctx.Grid.ModuleGrid, row + count, column + 1);
    for (int k = 0; k < count; ++k) {
        ctx.Grid.ModuleGrid.x[row + k][column] = xs[k];
        ctx.Grid.ModuleGrid.y[row + k][column] = ys[k];
    }
    return 0;
}

// n points from p to q into grid row `row` from `column`, the first `count` of them.
int WriteRow(EngineContext& ctx, ImagePoint p, ImagePoint q, int n, int count, int row, int column) {
    int xs[kPoints], ys[kPoints];
    if (row < 0 || column < 0 || row >= kGridSide || column + count > kGridSide || count > n) return -1;
    if (PointsBetween(p.x, p.y, q.x, q.y, n, xs, ys) < 0) return -1;
    MarkModuleGridUsed(ctx.Grid.ModuleGrid, row + 1, column + count);
    for (int k = 0; k < count; ++k) {
        ctx.Grid.ModuleGrid.x[row][column + k] = xs[k];
        ctx.Grid.ModuleGrid.y[row][column + k] = ys[k];
    }
    return 0;
}

// One border cell of the alignment grid by its distortion class.
int GridBorderCell(EngineContext& ctx, int cellRow, int cellColumn, int cols, int rows, int row0,
                   int column0) {
    const QrGridPoint (&g)[kQrGridLines][kQrGridLines] = ctx.Qr.QrAlignmentPoints;
    auto P = [&](int r, int c) { return ImagePoint{g[r][c].x, g[r][c].y}; };
    // BuildGridByDistortion gets the cell through ctx, so corners and indexes must be set before
    // the call. CurvedEdgeMesh reads its own quad only before it comes here, since AreaCorners is
    // replaced.
    ctx.Grid.AreaCorners = CornerQuad{P(cellRow, cellColumn), P(cellRow, cellColumn + 1),
                                      P(cellRow + 1, cellColumn + 1), P(cellRow + 1, cellColumn)};
    ctx.Qr.AreaColumnIndex = static_cast<uint8_t>(cellColumn);
    ctx.Qr.AreaRowIndex = static_cast<uint8_t>(cellRow);
    return BuildGridByDistortion(ctx, cols, rows, row0, column0);
}

}  // namespace

int WidthsToModuleCounts(int n, int l, const int* widths, int* counts) {
    if (n <= 0 || l <= 0) return 0;
    int64_t sum = 0;
    for (int i = 0; i < l; ++i) sum += widths[i];
    // 16 is one sample in these units. It is taken off the first width below and in
    // ModuleCentreOffsets too, so these places must change together.
    float pitch = static_cast<float>(sum - 16) / static_cast<float>(n);
    if (!(pitch > 0.0f)) return 0;
    // The profile starts at a module centre, so its first width holds half a module beyond a whole
    // count, removed here before rounding. With widths[0] = 64 and pitch 32, 48 - 16 = 32 gives a
    // count of 1.
    const int first = widths[0] - 16 + SaturatingTrunc(-0.5 * pitch);
    counts[0] = SaturatingTrunc(first / pitch + 0.5);
    if (counts[0] <= 0) return 0;
    int64_t runningWidth = first, runningCount = counts[0], total = counts[0];
    for (int i = 1; i < l; ++i) {
        counts[i] = SaturatingTrunc(widths[i] / pitch + 0.5);
        if (counts[i] <= 0) return 0;
        runningWidth += widths[i];
        runningCount += counts[i];
        total += counts[i];
        // Re-measure the pitch over every few modules, so it follows the curve's scale.
        if (runningCount > 3) {
            // The quotient is taken in integers before the cast: a running width of 130 over 4
            // modules gives a pitch of 32.
            pitch = static_cast<float>(runningWidth / runningCount);
            if (!(pitch > 0.0f)) return 0;
            runningWidth = runningCount = 0;
        }
    }
    return ClampToInt(total);
}

int ModuleCentreOffsets(int l, const int* widths, const int* counts, int* offsets, int capacity) {
    if (l <= 0 || capacity < 1) return -1;
    for (int i = 0; i < l; ++i)
        if (counts[i] < 1) return -1;
    int written = 0;
    offsets[written++] = 0;
    // The first width spans 2 * counts[0] + 1 half modules, and h0 is one of them, rounded. For
    // widths[0] = 64 and a count of 1, 49 / 3 gives 16, so the centres lie at 0 and 32.
    const int m = 2 * counts[0] + 1;
    const int h0 = ((widths[0] - 16) + m / 2) / m;
    for (int q = 1; q <= counts[0]; ++q) {
        if (written >= capacity) return -1;
        offsets[written++] = 2 * q * h0;
    }
    int base = widths[0] - 16;
    for (int i = 1; i < l; ++i) {
        // Later widths start on a module boundary, so centres fall at odd multiples of the half
        // module h. A width of 64 with count 2 after base 48 gives h = 16 and offsets 64 and 96.
        const int h = (counts[i] + widths[i]) / (2 * counts[i]);
        for (int q = 0; q < counts[i]; ++q) {
            if (written >= capacity) return -1;
            offsets[written++] = base + (2 * q + 1) * h;
        }
        // Advancing by the measured width, not by the rounded modules, keeps rounding errors from
        // adding up along the profile.
        base += widths[i];
    }
    return written;
}

int CurvePointsAtOffsets(int n, ImagePoint p1, ImagePoint p2, const QuadCurve& curve,
                         const int* offsets, ImagePoint* out) {
    // The end check below reads out[n - 5], hence at least five points.
    if (n < 5) return -1;
    const bool alongX = std::llabs(int64_t{p1.y} - p2.y) <= std::llabs(int64_t{p1.x} - p2.x);
    const int64_t end = alongX ? p2.x : p2.y;
    int64_t t = alongX ? p1.x : p1.y;
    const int direction = end >= t ? 1 : -1;
    for (int k = 0; k < n; ++k) {
        const int v = CurveAt(curve, t);
        out[k] = alongX ? ImagePoint{ClampToInt(t), v} : ImagePoint{v, ClampToInt(t)};
        // Offsets are in 1/16 sample and positions in 1/32 pixel, so the factor 2 counts one
        // sample as one pixel along the stepped axis: an offset step of 16 moves t by 32.
        if (k + 1 < n) t += direction * 2 * (int64_t{offsets[k + 1]} - offsets[k]);
    }
    out[n] = p2;
    const int g = Distance(p2, out[n - 1]);
    // The last four steps give the local pitch t4 / 4, and the gap to p2 is rounded to whole
    // pitches. With t4 = 128 a gap of 47 gives 63 / 32 = 1 and passes, while 48 gives 2 and fails.
    const int t4 = Distance(out[n - 1], out[n - 5]);
    if (t4 / 4 == 0) return -1;
    return (g + t4 / 8) / (t4 / 4) > 1 ? -1 : 0;
}

void EdgeModulePositions(EngineContext& ctx, int k0, int n, ImagePoint p1, ImagePoint p2,
                         const QuadCurve& curve, const ImagePoint* reference, ImagePoint* out) {
    // There is no result code: an unusable n leaves out untouched.
    if (n < 1 || n >= kPoints) return;
    int widths[kMaxEdgeWidths];
    int l = 0;
    // ScanLineEdges is given no points, so the curve has to be sampled into ctx first.
    if (SampleCurveChecked(ctx, p1.x, p1.y, p2.x, p2.y, curve) > 0)
        l = ScanLineEdges(ctx, 9, widths, kMaxEdgeWidths);
    if (l > 3) {
        // Drop the trailing margin; an odd count ends in a margin of its own, shortened.
        if (l % 2 == 0)
            --l;
        else
            widths[l - 1] = 2 * widths[l - 1] / 3;
        int counts[kMaxEdgeWidths], offsets[kPoints];
        // The counted modules plus the one centred on p1 have to make n. If a later step fails,
        // out may be partly filled, and the fallback below overwrites all n + 1 points.
        if (WidthsToModuleCounts(n, l, widths, counts) + 1 == n &&
            ModuleCentreOffsets(l, widths, counts, offsets, kPoints) == n &&
            CurvePointsAtOffsets(n, p1, p2, curve, offsets, out) != -1)
            return;
    }

    // In proportion to the reference positions along the longer extent of the edge.
    const bool alongX = std::llabs(int64_t{p2.y} - p1.y) < std::llabs(int64_t{p2.x} - p1.x);
    const bool listed = k0 >= 0 && k0 + n < kGridSide;
    auto axis = [alongX](ImagePoint p) { return int64_t{alongX ? p.x : p.y}; };
    // m stays 0 when the list does not cover k0 to k0 + n or its end points coincide, which
    // selects even spacing and avoids a division by zero.
    const int64_t m = listed ? axis(reference[k0 + n]) - axis(reference[k0]) : 0;
    const int64_t from = axis(p1), span = axis(p2) - from;
    const int curveAxis = alongX ? kCurveAxisX : kCurveAxisY;
    for (int k = 0; k <= n; ++k) {
        // Evenly spaced where the reference gives no spacing.
        const int64_t t = m != 0 ? from + (axis(reference[k0 + k]) - axis(reference[k0])) * span / m
                                 : from + k * span / n;
        if (curve.axis == curveAxis) {
            out[k] = alongX ? EvalQuadratic(ctx, ClampToInt(t), 0, curve)
                            : EvalQuadratic(ctx, 0, ClampToInt(t), curve);
        } else {
            // A curve of the other coordinate (an edge near 45 degrees): the straight edge.
            const int64_t other = alongX ? p1.y + (int64_t{p2.y} - p1.y) * k / n
                                         : p1.x + (int64_t{p2.x} - p1.x) * k / n;
            out[k] = alongX ? ImagePoint{ClampToInt(t), ClampToInt(other)}
                            : ImagePoint{ClampToInt(other), ClampToInt(t)};
        }
    }
}

int CurvedEdgeMesh(EngineContext& ctx, const CornerQuad& quad, int areaColumn, int areaRow,
                   int across, int down, const ImagePoint* a, const ImagePoint* b, int variant) {
    const QrWorkArea& qr = ctx.Qr;
    const int L = qr.AlignmentLineCount;
    const int ac = areaColumn, ar = areaRow;
    if (L < 4 || L > kQrGridLines || ac < 1 || ac > L - 3 || ar < 1 || ar > L - 3) return -1;
    if (across < 1 || across >= kPoints || down < 1 || down >= kPoints) return -1;
    int s[kQrGridLines];
    s[0] = s[L - 2] = 6;
    for (int k = 1; k <= L - 3; ++k) s[k] = qr.AlignmentSpacings[k - 1];
    int c0 = 0, r0 = 0;
    // An area starts at the sum of the spacings before it: with a first alignment spacing of 20,
    // area column 2 starts at module 6 + 20 = 26. The strips are placed by s, so across and down
    // have to equal s[ac] and s[ar] for the pieces to join.
    for (int k = 0; k < ac; ++k) c0 += s[k];
    for (int k = 0; k < ar; ++k) r0 += s[k];

    const AreaCurveSet& curves = ctx.Grid.AreaCurves;
    const float Ka = std::fmax(std::fabs(curves.Top.c2), std::fabs(curves.Bottom.c2));
    const float Kd = std::fmax(std::fabs(curves.Right.c2), std::fabs(curves.Left.c2));
    // The more strongly bent pair is measured and the other direction is taken as straight. On a
    // tie the left and right edges are used, but neither strip flag below is set, so borders go
    // through GridBorderCell.
    const bool rowsBendMore = Kd < Ka;
    ImagePoint first[kPoints], second[kPoints];  // top and bottom, or left and right
    if (rowsBendMore) {
        EdgeModulePositions(ctx, c0, across, quad.TopLeft, quad.TopRight, curves.Top,
                            ctx.Grid.ModuleColumnPositions, first);
        EdgeModulePositions(ctx, c0, across, quad.BottomLeft, quad.BottomRight, curves.Bottom,
                            ctx.Grid.ModuleColumnPositions, second);
        // down + 1 points reach the far edge, whose line is the first row of the next area or
        // strip and is therefore not written here.
        for (int i = 0; i < across; ++i)
            if (WriteColumn(ctx, first[i], second[i], down + 1, down, r0, c0 + i) != 0) return -1;
    } else {
        EdgeModulePositions(ctx, r0, down, quad.TopRight, quad.BottomRight, curves.Right,
                            ctx.Grid.ModuleRowPositions, second);
        EdgeModulePositions(ctx, r0, down, quad.TopLeft, quad.BottomLeft, curves.Left,
                            ctx.Grid.ModuleRowPositions, first);
        for (int i = 0; i < down; ++i)
            if (WriteRow(ctx, first[i], second[i], across + 1, across, r0 + i, c0) != 0) return -1;
    }

    // Border strips beside this area: along the model's border lists where they run the
    // same way as the measured edges, else as a border cell of the alignment grid.
    const bool stripsAcross = rowsBendMore && variant == 1;
    const bool stripsDown = Ka < Kd && variant == 0;
    auto listed = [](int index) { return index >= 0 && index < kGridSide; };
    if (ar == 1) {
        if (stripsAcross) {
            // Seven points run from row 0 to the area's first row, 6, which is already in the
            // grid, so six are written.
            for (int i = 0; i < across; ++i)
                if (!listed(c0 + i) || WriteColumn(ctx, a[c0 + i], first[i], 7, 6, 0, c0 + i) != 0)
                    return -1;
        } else if (GridBorderCell(ctx, 0, ac, s[ac] + 1, s[0] + 1, r0 - s[0], c0) != 0) {
            return -1;
        }
    }
    if (ar == L - 3) {
        if (stripsAcross) {
            // The area left out its far line, so all seven points are written, starting on that
            // line.
            for (int i = 0; i < across; ++i)
                if (!listed(c0 + i) ||
                    WriteColumn(ctx, second[i], b[c0 + i], 7, 7, r0 + s[ar], c0 + i) != 0)
                    return -1;
        } else if (GridBorderCell(ctx, ar + 1, ac, s[ac] + 1, s[ar + 1] + 1, r0 + s[ar], c0) != 0) {
            return -1;
        }
    }
    // The side strips follow the same rule of six and seven along rows. The four tests are
    // independent because an area can touch several borders; with L = 4 the single area touches
    // all of them.
    if (ac == 1) {
        if (stripsDown) {
            for (int i = 0; i < down; ++i)
                if (!listed(r0 + i) || WriteRow(ctx, a[r0 + i], first[i], 7, 6, r0 + i, 0) != 0)
                    return -1;
        } else if (GridBorderCell(ctx, ar, 0, s[0] + 1, s[ar] + 1, r0, c0 - s[0]) != 0) {
            return -1;
        }
    }
    if (ac == L - 3) {
        if (stripsDown) {
            for (int i = 0; i < down; ++i)
                if (!listed(r0 + i) ||
                    WriteRow(ctx, second[i], b[r0 + i], 7, 7, r0 + i, c0 + s[ac]) != 0)
                    return -1;
        } else if (GridBorderCell(ctx, ar, ac + 1, s[ac + 1] + 1, s[ar] + 1, r0, c0 + s[ac]) != 0) {
            return -1;
        }
    }
    return 0;
}

int QrTimingModuleCoords(EngineContext& ctx, int flag, const ImagePoint* first, const ImagePoint* last,
                         const ImagePoint* reference) {
    const int n = ctx.Symbol.SymbolSize;
    if (n < 2 || n > kGridSide) return -1;
    const ImagePoint r0 = reference[0], rn = reference[n - 1];
    const bool alongX = std::llabs(int64_t{r0.y} - rn.y) < std::llabs(int64_t{r0.x} - rn.x);
    auto axis = [&](ImagePoint p) { return int64_t{alongX ? p.x : p.y}; };
    const int64_t d = std::llabs(axis(rn) - axis(r0));
    if (d == 0) return -1;
    int64_t a[kGridSide];
    // Absolute distances let the reference run in either direction along its axis.
    for (int j = 0; j < n; ++j) a[j] = std::llabs(axis(reference[j]) - axis(r0));

    ModuleGridTables& grid = ctx.Grid.ModuleGrid;
    MarkModuleGridUsed(grid, n, n);
    for (int i = 0; i < n; ++i) {
        const int64_t dx = int64_t{last[i].x} - first[i].x, dy = int64_t{last[i].y} - first[i].y;
        for (int j = 0; j < n; ++j) {
            // Adding d / 2 rounds a positive step: a[j] = 50, d = 100 and dx = 21 give 1100 / 100
            // = 11.
            const int x = ClampToInt(first[i].x + (a[j] * dx + d / 2) / d);
            const int y = ClampToInt(first[i].y + (a[j] * dy + d / 2) / d);
            const int row = flag == 1 ? j : i, column = flag == 1 ? i : j;
            grid.x[row][column] = x;
            grid.y[row][column] = y;
        }
    }
    return 0;
}

}  // namespace vistrel
