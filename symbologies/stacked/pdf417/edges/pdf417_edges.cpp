/*
 * Turns the row indicators and traced pattern edges of a PDF417 symbol into four corners, and
 * these into output points and a rotation angle. Pdf417TraceSideEdge records an edge's two ends in
 * SideEdges, and Pdf417FitEdges lays a line through each side's indicators and may pull its
 * corners out to those ends. A side with too few indicators borrows the line of the other side.
 * The check, output and rotation steps read what was stored before them, so tracing comes first,
 * then fitting, then output, then rotation. Scaled integers are used throughout, with slopes times
 * 1024.
 */
#include <algorithm>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/bar_edge.h"
#include "engine/primitives/fixed_trig.h"
#include "symbologies/stacked/pdf417/pdf417_reader.h"

namespace vistrel {
namespace {

// The outermost ring of pixels counts as outside, so a point that passes still has a neighbour on
// each side of it.
bool Inside(const EngineContext& ctx, int y, int x) {
    return y > 0 && y < ctx.Geometry.ImageHeight - 1 && x > 0 && x < ctx.Geometry.ImageWidth - 1;
}

// The part (x 128) of the segment from (y1, x1) to (y2, x2) that lies inside the image.
int VisibleFraction(const EngineContext& ctx, int y1, int x1, int y2, int x2) {
    // Both end points are sampled, which makes 33 points and a result from 0 to 128. With 16
    // points inside it is 16 * 128 / 33 = 62.
    int inside = 0;
    for (int k = 0; k <= 32; ++k) {
        const int y = y1 + (y2 - y1) * k / 32, x = x1 + (x2 - x1) * k / 32;
        if (Inside(ctx, y, x)) ++inside;
    }
    return inside * 128 / 33;
}

}  // namespace

// Moves a corner from an indicator by the extrapolated step (dy, dx), then prefers the traced
// edge's end if that is plausible. Kinds 0 and 1 are the left side's top and bottom, 2 and 3 the
// right side's. On a 0 result y and x still hold the moved point, so the caller has a usable
// corner either way; 1 means the corner lies on the symbol's outer edge.
int Pdf417ExtendCorner(EngineContext& ctx, int kind, int rowSense, int dy, int dx, int tolerance, int& y, int& x) {
    const Pdf417State& st = ctx.Stacked.Pdf;
    const Pdf417Symbol& s = ctx.Stacked.Symbol;
    const bool top = kind == 0 || kind == 2;
    const int fromY = y, fromX = x;
    y += top ? -dy : dy;
    x += top ? -dx : dx;
    const Pdf417SideEdge& e = st.SideEdges[kind < 2 ? kSideLeft : kSideRight];
    // Without a direction for the rows (rowSense 0) it can't be told which end of the traced edge
    // is the top one.
    if (!e.present || rowSense == 0) return 0;
    // The traced edge's ends are stored by their coordinate across the rows, smaller first.
    const int end = top == (rowSense > 0) ? 0 : 1;
    const int endAcross = s.axis == 0 ? e.y[end] : e.x[end];
    const int fromAcross = s.axis == 0 ? fromY : fromX, movedAcross = s.axis == 0 ? y : x;
    // Further out: before the point at the first row, beyond it at the last.
    const int out = (endAcross - fromAcross) * rowSense;
    // The end must lie strictly beyond the indicator, and within the tolerance of the extrapolated
    // point unless it is marked exact. With rows running upwards in coordinate, an indicator at
    // 100, a step of 20 and a tolerance of 20, an end at 65 is taken for the top (15 from 80),
    // while one at 55 is not.
    if ((top ? out >= 0 : out <= 0) || (!e.exact[end] && std::abs(endAcross - movedAcross) > tolerance)) return 0;
    y = e.y[end];
    x = e.x[end];
    return 1;
}

// Interpolates linearly between the side's two corners, taking them as the places of the first and
// last row. Rows outside that range are extrapolated, and a one-row symbol divides by 1 rather
// than 0.
void Pdf417RowPoint(const EngineContext& ctx, int side, int row, int& y, int& x) {
    const Pdf417State& st = ctx.Stacked.Pdf;
    const Pdf417Symbol& s = ctx.Stacked.Symbol;
    const int* top = st.Corners[side ? 1 : 0];
    const int* bottom = st.Corners[side ? 3 : 2];
    const int span = std::max(1, s.rows - 1), k = row - s.firstRow;
    y = top[0] + (bottom[0] - top[0]) * k / span;
    x = top[1] + (bottom[1] - top[1]) * k / span;
}

// Traces the pattern edge through (y, x) and files it under the side it belongs to. far is 0 for
// the pattern where the line begins and 1 for the one at its other end. A negative trace result is
// passed on before anything is written, so the slope and the stored edge keep their former values.
int Pdf417TraceSideEdge(EngineContext& ctx, int far, int y, int x, int& slope) {
    StackedWorkArea& w = ctx.Stacked;
    const Pdf417Symbol& s = w.Symbol;
    int sense = s.direction;
    if (w.Reader.StartPatternWidth <= 0) sense = -sense;
    const int r = TraceBarEdge(ctx, s.axis, sense, y, x, ctx.Geometry.ImageHeight);
    if (r < 0) return r;
    const BarEdgeTrace& t = ctx.BarEdge;
    const int dy = t.SecondEndRow - t.FirstEndRow, dx = t.SecondEndColumn - t.FirstEndColumn;
    // The slope is the drift along the rows for each step across them. An edge that moves 10
    // pixels in x over 100 in y gives 102 on axis 0.
    if (s.axis == 0) slope = dy ? static_cast<int>(int64_t{dx} * 1024 / dy) : 0;
    else slope = dx ? static_cast<int>(int64_t{dy} * 1024 / dx) : 0;
    // A line that began at the stop pattern meets the start side at its far end, so fromStop swaps
    // the two sides.
    const bool startSide = (far == 0) != (s.fromStop != 0);
    Pdf417SideEdge& e = w.Pdf.SideEdges[startSide ? kSideLeft : kSideRight];
    e.present = 1;
    e.y[0] = t.FirstEndRow;
    e.x[0] = t.FirstEndColumn;
    e.y[1] = t.SecondEndRow;
    e.x[1] = t.SecondEndColumn;
    return r;
}

// Fits both sides and returns 1 when each has a line. Sides with two usable indicators are fitted
// first, because a poorer side can then be derived from its fitted neighbour. With fewer than two
// rows no row step exists and the result is 0.
int Pdf417FitEdges(EngineContext& ctx) {
    StackedWorkArea& w = ctx.Stacked;
    Pdf417Symbol& s = w.Symbol;
    Pdf417State& st = w.Pdf;
    if (s.rows < 2) return 0;
    // Sides refitted on their anchored end rows keep their lines.
    if (st.EdgesRefitted[0] && st.EdgesRefitted[1]) return 1;
    const int last = s.firstRow + s.rows - 1;
    struct SideFit {
        int n = 0, r1 = -1, r2 = -1, y1 = 0, x1 = 0, y2 = 0, x2 = 0, widths = 0;
    } fit[2];
    for (int side = 0; side < 2; ++side) {
        SideFit& f = fit[side];
        // The scan also runs for a refitted side, whose mean indicator width may be needed below
        // to place the other side. Entries with a negative value or 999 are passed over.
        for (int r = std::max(0, s.firstRow); r <= std::min(last, kPdf417MaxRows - 1); ++r) {
            const RapRowEntry& e = st.RowIndicators[side][r];
            if (e.value < 0 || e.value == 999) continue;
            ++f.n;
            f.widths += e.width;
            if (f.r1 < 0) {
                f.r1 = r;
                f.y1 = e.y;
                f.x1 = e.x;
            }
            f.r2 = r;
            f.y2 = e.y;
            f.x2 = e.x;
        }
        // A refitted side counts as fitted from the start, and its corners, slope and pitch are
        // left alone.
        st.EdgesFitted[side] = st.EdgesRefitted[side];
        if (st.EdgesRefitted[side]) continue;
        const int across1 = s.axis == 0 ? f.y1 : f.x1, across2 = s.axis == 0 ? f.y2 : f.x2;
        // Two different rows at different coordinates across are required, since both differences
        // are used as divisors.
        if (f.n < 2 || across1 == across2 || f.r2 == f.r1) continue;
        const int along1 = s.axis == 0 ? f.x1 : f.y1, along2 = s.axis == 0 ? f.x2 : f.y2;
        const int sl = static_cast<int>(int64_t{along2 - along1} * 1024 / (across2 - across1));
        (side ? s.rightSlope : s.leftSlope) = sl;
        // Suppose indicators in rows 3 and 13 lie at y 130 and 330 and the symbol has rows 0 to
        // 15. The step is 200 / 10 = 20 a row, so the top corner goes back 60 to 70 and the bottom
        // one on 40 to 370.
        const int rowsSpan = f.r2 - f.r1;
        // Corners: the first indicator moved back to the first row, the last on to the last row.
        const int64_t dy = f.y2 - f.y1, dx = f.x2 - f.x1;
        int* top = st.Corners[side ? 1 : 0];
        int* bottom = st.Corners[side ? 3 : 2];
        // Two row steps: the distance by which a traced end may differ from the extrapolated
        // corner.
        const int tolerance = 2 * static_cast<int>(std::abs((s.axis == 0 ? dy : dx) / rowsSpan));
        top[0] = f.y1;
        top[1] = f.x1;
        const int rowSense = across2 > across1 ? 1 : -1;
        st.CornerOnEdge[side] =
            Pdf417ExtendCorner(ctx, side ? 2 : 0, rowSense, static_cast<int>(dy * (f.r1 - s.firstRow) / rowsSpan),
                               static_cast<int>(dx * (f.r1 - s.firstRow) / rowsSpan), tolerance, top[0], top[1]);
        bottom[0] = f.y2;
        bottom[1] = f.x2;
        st.CornerOnEdge[side + 2] =
            Pdf417ExtendCorner(ctx, side ? 3 : 1, rowSense, static_cast<int>(dy * (last - f.r2) / rowsSpan),
                               static_cast<int>(dx * (last - f.r2) / rowsSpan), tolerance, bottom[0], bottom[1]);
        // The pitch comes out in 1/32 pixel and is negative when the rows run towards smaller
        // coordinates. For 16 rows, 300 pixels between row middles give 300 * 64 / 30 = 640, and
        // 320 pixels between outer edges give 320 * 64 / 32 = 640, which is 20 pixels both times.
        const int acrossTop = s.axis == 0 ? top[0] : top[1], acrossBottom = s.axis == 0 ? bottom[0] : bottom[1];
        // A corner on the outer edge lies half a row beyond its row's middle.
        const int halves = 2 * (s.rows - 1) + st.CornerOnEdge[side] + st.CornerOnEdge[side + 2];
        (side ? s.rightRowPitch : s.leftRowPitch) = (acrossBottom - acrossTop) * 64 / std::max(1, halves);
        st.EdgesFitted[side] = 1;
    }
    // A side without two indicators: parallel to the other, through its one indicator or
    // shifted across the symbol by the columns' width.
    for (int side = 0; side < 2; ++side) {
        // Works when exactly one side is fitted. With neither fitted there is nothing to be
        // parallel to, and the function ends with 0.
        if (st.EdgesFitted[side] || !st.EdgesFitted[1 - side]) continue;
        const int other = 1 - side;
        const int* oTop = st.Corners[other ? 1 : 0];
        const int* oBottom = st.Corners[other ? 3 : 2];
        int* top = st.Corners[side ? 1 : 0];
        int* bottom = st.Corners[side ? 3 : 2];
        int oy = 0, ox = 0;
        if (fit[side].n == 1) {
            // Through the single indicator, parallel to the other side.
            int ry = 0, rx = 0;
            // The offset is measured in the indicator's own row, so the shifted line passes
            // through the indicator itself.
            Pdf417RowPoint(ctx, other, fit[side].r1, ry, rx);
            oy = fit[side].y1 - ry;
            ox = fit[side].x1 - rx;
        } else {
            // No indicator on this side, so the width is taken from the other one. Ten columns and
            // a mean of 272 give 12 * 272 = 3264 sixteenths, or 204 pixels; the divisor 16384
            // removes the 16 and the 1024 scale of the cosine and sine.
            const int mean = fit[other].n ? fit[other].widths / fit[other].n : 0;
            const int dist = (s.columns + 2) * mean;  // 1/16 pixel
            // The right side lies ahead of the left along the axis, and a reversed symbol turns
            // that round.
            const int sign = (side == kSideRight) == (s.reversed == 0) ? 1 : -1;
            const int64_t along = int64_t{dist} * s.cos / 16384 * sign, across = int64_t{dist} * s.sin / 16384 * sign;
            if (s.axis == 0) {
                ox = static_cast<int>(along);
                oy = static_cast<int>(across);
            } else {
                oy = static_cast<int>(along);
                ox = static_cast<int>(across);
            }
        }
        top[0] = oTop[0] + oy;
        top[1] = oTop[1] + ox;
        bottom[0] = oBottom[0] + oy;
        bottom[1] = oBottom[1] + ox;
        if (fit[side].n == 1) {
            // Both corners from the indicator, put on the traced pattern edge when it ends near.
            const int iy = fit[side].y1, ix = fit[side].x1;
            const int across = s.axis == 0 ? oBottom[0] - oTop[0] : oBottom[1] - oTop[1];
            const int tolerance = 2 * std::abs(across / std::max(1, s.rows - 1));
            const int rowSense = across > 0 ? 1 : across < 0 ? -1 : 0;
            int ty = iy, tx = ix, by = iy, bx = ix;
            // The steps passed in are the distances from the indicator to the shifted corners, so
            // when no edge end qualifies the corners come back just as the parallel line put them.
            st.CornerOnEdge[side] = Pdf417ExtendCorner(ctx, side ? 2 : 0, rowSense, iy - top[0], ix - top[1], tolerance, ty, tx);
            st.CornerOnEdge[side + 2] =
                Pdf417ExtendCorner(ctx, side ? 3 : 1, rowSense, bottom[0] - iy, bottom[1] - ix, tolerance, by, bx);
            top[0] = ty, top[1] = tx, bottom[0] = by, bottom[1] = bx;
        } else {
            // These corners are plain shifts of the other side's, so they lie on the outer edge
            // exactly where those do.
            st.CornerOnEdge[side] = st.CornerOnEdge[other];
            st.CornerOnEdge[side + 2] = st.CornerOnEdge[other + 2];
        }
        (side ? s.rightSlope : s.leftSlope) = other ? s.rightSlope : s.leftSlope;
        (side ? s.rightRowPitch : s.leftRowPitch) = other ? s.rightRowPitch : s.leftRowPitch;
        st.EdgesFitted[side] = 1;
    }
    return st.EdgesFitted[0] && st.EdgesFitted[1] ? 1 : 0;
}

// Returns 1 when too much of the symbol seems to lie outside the image, and 0 otherwise. A nonzero
// mode judges by the empty cells near the lost corners, so the matrix must be filled by then; mode
// 0 needs the corners and the measured dataShare alone.
int Pdf417CheckCorners(EngineContext& ctx, int mode) {
    const Pdf417State& st = ctx.Stacked.Pdf;
    const Pdf417Symbol& s = ctx.Stacked.Symbol;
    const int (*c)[2] = st.Corners;  // TL, TR, BL, BR
    int inside = 0;
    for (int i = 0; i < 4; ++i) inside += Inside(ctx, c[i][0], c[i][1]);
    if (inside == 4) return 0;
    if (mode != 0) {
        // The matrix corners of the corners outside the image: the empty cells of each column
        // down to its first filled one, a column no deeper than the one before, until a column
        // whose corner cell is filled.
        const Pdf417Cell (*m)[kPdf417MaxColumns] = ctx.Stacked.Matrix;
        const int first = std::max(0, s.firstRow), last = std::min(s.firstRow + s.rows, kPdf417MaxRows) - 1;
        const int columns = std::min(s.columns, kPdf417MaxColumns);
        int empty = 0;
        for (int i = 0; i < 4; ++i) {
            if (Inside(ctx, c[i][0], c[i][1])) continue;
            const bool bottom = i >= 2, right = i % 2 == 1;
            int depth = last - first + 1;
            for (int k = 0; k < columns; ++k) {
                const int col = right ? columns - 1 - k : k;
                int d = 0;
                while (d < depth && m[bottom ? last - d : first + d][col].value < 0) ++d;
                if (d == 0) break;
                depth = d;
                empty += d;
            }
        }
        // With a budget of 5, ten empty cells still pass and eleven fail.
        return empty > 2 * s.erasureBudget ? 1 : 0;
    }
    // Fewer than two corners inside leave no whole side to measure from, so no verdict is given.
    if (inside < 2) return 0;
    const bool leftIn = Inside(ctx, c[0][0], c[0][1]) && Inside(ctx, c[2][0], c[2][1]);
    const bool rightIn = Inside(ctx, c[1][0], c[1][1]) && Inside(ctx, c[3][0], c[3][1]);
    const bool topIn = Inside(ctx, c[0][0], c[0][1]) && Inside(ctx, c[1][0], c[1][1]);
    const bool bottomIn = Inside(ctx, c[2][0], c[2][1]) && Inside(ctx, c[3][0], c[3][1]);
    int u, threshold;
    // One side is whole, so the rows are cut: the visible parts of the first and last row are
    // averaged. For 10 columns the threshold is 109 * 11 / 12 = 99 of 128.
    if (leftIn || rightIn) {
        const int a = VisibleFraction(ctx, c[0][0], c[0][1], c[1][0], c[1][1]);
        const int b = VisibleFraction(ctx, c[2][0], c[2][1], c[3][0], c[3][1]);
        u = (a + b + 1) / 2;
        threshold = 109 * (s.columns + 1) / (s.columns + 2);
    } else if (topIn || bottomIn) {
        const int a = VisibleFraction(ctx, c[0][0], c[0][1], c[2][0], c[2][1]);
        const int b = VisibleFraction(ctx, c[1][0], c[1][1], c[3][0], c[3][1]);
        u = (a + b + 1) / 2;
        threshold = 109;
    } else {
        // Two opposite corners alone leave no side whole. Three corners inside can't get here,
        // since they include a full left or right side.
        return 0;
    }
    // The visible part is taken relative to dataShare: 64 against a share of 80 gives 102 and
    // passes a threshold of 99. A share of 0 never rejects and would otherwise divide by zero.
    return s.dataShare > 0 && u * 128 / s.dataShare < threshold ? 1 : 0;
}

// Works on a copy, so the fitted corners stay as they were and a repeated call gives the same
// points. It returns -1 if a coordinate is negative, but the four result points are written even
// then.
int Pdf417OutputCorners(EngineContext& ctx) {
    Pdf417State& st = ctx.Stacked.Pdf;
    const Pdf417Symbol& s = ctx.Stacked.Symbol;
    int corners[4][2];  // TL, TR, BL, BR (y, x)
    for (int i = 0; i < 4; ++i) corners[i][0] = st.Corners[i][0], corners[i][1] = st.Corners[i][1];
    // A refitted side's corners lie in the middles of its end rows: half a row further out.
    for (int side = 0; side < 2 && s.rows > 1; ++side) {
        if (!st.EdgesRefitted[side]) continue;
        int* top = corners[side];
        int* bottom = corners[side + 2];
        const int n2 = 2 * (s.rows - 1);
        // Half a row is the corner distance over 2 * (rows - 1), rounded to nearest for both
        // signs. With 16 rows and 310 pixels it is (310 + 15) / 30 = 10.
        const auto half = [n2](int d) { return (d >= 0 ? d + n2 / 2 : d - n2 / 2) / n2; };
        const int hy = half(bottom[0] - top[0]), hx = half(bottom[1] - top[1]);
        top[0] -= hy, top[1] -= hx;
        bottom[0] += hy, bottom[1] += hx;
    }
    int out[4][2];
    for (int i = 0; i < 4; ++i) out[i][0] = corners[i][0], out[i][1] = corners[i][1];
    if (s.variant == kPdf417VariantCcA && s.columns == 3) {
        // The left corners lie on the centre patterns: out to the left patterns.
        for (int pair = 0; pair < 2; ++pair) {
            const int* l = corners[pair * 2];
            const int* r = corners[pair * 2 + 1];
            // The left point moves out by 17/55 of the distance between the corners, so 550 pixels
            // add 170.
            for (int k = 0; k < 2; ++k) out[pair * 2][k] = l[k] - (r[k] - l[k]) * 2176 / 7040;
        }
    } else if (s.variant == kPdf417VariantPdf417 && s.columns > 0) {
        const int c = s.columns + 2;
        bool rightPresent = false;
        for (int r = 0; r < kPdf417MaxRows; ++r)
            if (st.RowIndicators[kSideRight][r].value >= 0) rightPresent = true;
        // A patternsSeen of 2 means that a start pattern was met and no stop pattern. If no right
        // indicator was read either, the right corner is drawn in by one codeword width instead of
        // pushed out.
        const int rightSign = s.patternsSeen == 2 && !rightPresent ? -1 : 1;
        for (int pair = 0; pair < 2; ++pair) {
            const int* l = corners[pair * 2];
            const int* r = corners[pair * 2 + 1];
            for (int k = 0; k < 2; ++k) {
                // One codeword width in 1/32 pixel. For 10 columns and 600 pixels it is 600 * 32 /
                // 12 = 1600, so each corner moves by 50 pixels.
                const int d32 = (r[k] - l[k]) * 32 / c;
                out[pair * 2][k] = l[k] - d32 / 32;
                out[pair * 2 + 1][k] = r[k] + rightSign * d32 / 32;
            }
        }
    }
    int result = 0;
    for (int i = 0; i < 4; ++i) {
        // The order changes from (y, x) to (x, y) here, and Pdf417Rotation relies on it.
        st.ResultCorners[i][0] = out[i][1];
        st.ResultCorners[i][1] = out[i][0];
        if (out[i][0] < 0 || out[i][1] < 0) result = -1;
    }
    return result;
}

// Returns the rotation in whole degrees from 0 to 359, or -1. It measures the line from the top
// left to the top right result corner, so Pdf417OutputCorners has to run first.
int Pdf417Rotation(EngineContext& ctx) {
    const Pdf417Symbol& s = ctx.Stacked.Symbol;
    const int (*c)[2] = ctx.Stacked.Pdf.ResultCorners;  // (x, y): TL, TR, BL, BR
    const int dx = c[1][0] - c[0][0], dy = c[1][1] - c[0][1];
    int slope;
    // The slope is taken against the scan axis. A zero divisor gives 99999, which the limit below
    // turns into -1.
    if (s.axis == 0) slope = dx ? static_cast<int>(int64_t{dy} * 1024 / dx) : 99999;
    else slope = dy ? static_cast<int>(int64_t{dx} * 1024 / dy) : 99999;
    // 1220 / 1024 is the tangent of about 50 degrees; a steeper top line doesn't fit the axis the
    // symbol was scanned on.
    if (std::abs(slope) > 1220) return -1;
    const int t = FixedTrig(ctx, 3, slope);
    if (t == kFixedTrigNone) return -1;
    const int a = (t + 5) / 10;
    int deg;
    // The angle to the axis leaves two opposite readings, settled by the reading direction. On
    // axis 0 an angle of 6 stays 6, or becomes 186 when reversed; -6 ends as 354.
    if (s.axis == 0) deg = s.reversed ? a + 180 : a;
    else deg = (s.direction > 0) == (s.fromStop == 0) ? 90 - a : 270 - a;
    deg %= 360;
    if (deg < 0) deg += 360;
    return deg;
}

}  // namespace vistrel
