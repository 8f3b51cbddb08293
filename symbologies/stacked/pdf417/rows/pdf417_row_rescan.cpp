// One row's row indicators looked for again: short lines over the start or the stop pattern
// moved across the row pixel by pixel until one reads the row's own indicator, then the
// row's extent measured on the pixels so that the indicator's place lies in its middle.
#include <algorithm>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/fixed_trig.h"
#include "engine/primitives/scan_line.h"
#include "symbologies/stacked/pdf417/pdf417_reader.h"

namespace vistrel {
namespace {

constexpr int kRescanPositions = 7;   // the given place and up to 3 pixels to either side
constexpr int kReferenceSamples = 140;

// The point (y, x) moved by k pixels across the rows along an edge of the given slope.
void AlongEdge(int axis, int slope, int k, int& y, int& x) {
    const int along = static_cast<int>(int64_t{k} * slope / 1024);
    if (axis == 0) y += k, x += along;
    else x += k, y += along;
}

// The row's extent across, on lines of the row's direction from (y, x) over the indicator:
// the lines to either side that differ from the one through (y, x) by at most a seventh of
// its contrast per sample belong to the row. low and high: the outermost such shifts.
bool MeasureExtent(EngineContext& ctx, int sense, int slope, int length, int limit, int y, int x, int& low,
                   int& high) {
    const Pdf417Symbol& s = ctx.Stacked.Symbol;
    uint8_t* greys = ctx.Linear.ScanGrey.get();
    low = high = 0;
    if (!greys) return false;
    uint8_t reference[kReferenceSamples];
    // A slanted line gives more samples than pixels along the axis: at most the reference's.
    const int n = std::min(kReferenceSamples, SampleScanLine(ctx, s.axis, sense, y, x, length, greys,
                                                             ctx.Linear.ScanGrey.size));
    if (n < 4) return false;
    std::copy(greys, greys + n, reference);
    const auto [darkest, lightest] = std::minmax_element(reference, reference + n);
    const int contrast = (*lightest - *darkest) / 7;
    if (contrast <= 0) return false;
    for (int dir = -1; dir <= 1; dir += 2) {
        for (int k = 1; k <= limit; ++k) {
            int ky = y, kx = x;
            AlongEdge(s.axis, slope, dir * k, ky, kx);
            const int m = std::min(n, SampleScanLine(ctx, s.axis, sense, ky, kx, n, greys, ctx.Linear.ScanGrey.size));
            if (2 * m < n) break;
            int sum = 0;
            for (int i = 0; i < m; ++i) sum += std::abs(greys[i] - reference[i]);
            if (sum > contrast * m) break;
            (dir < 0 ? low : high) = dir * k;
        }
    }
    return true;
}

// The sense along the scan axis from the start side to the stop side.
int TowardsStop(const EngineContext& ctx) {
    const Pdf417Symbol& s = ctx.Stacked.Symbol;
    const int (*c)[2] = ctx.Stacked.Pdf.Corners;
    const int major = s.axis == 0 ? c[1][1] - c[0][1] : c[1][0] - c[0][0];
    if (c[0][0] >= 0 && c[1][0] >= 0 && major != 0) return major > 0 ? 1 : -1;
    return s.reversed ? -1 : 1;
}

void Store(RapRowEntry& e, int value, int y, int x, int width) {
    e.value = static_cast<int16_t>(value);
    e.y = static_cast<int16_t>(y);
    e.x = static_cast<int16_t>(x);
    e.width = static_cast<int16_t>(width);
}

}  // namespace

bool Pdf417NearestRowDirection(const Pdf417State& st, const Pdf417Symbol& s, int row, Pdf417RowDir& d) {
    const int first = std::max(0, s.firstRow), last = std::min(s.firstRow + s.rows, kPdf417MaxRows) - 1;
    for (int k = 0; k <= last - first; ++k)
        for (int r : {row - k, row + k})
            if (r >= first && r <= last && st.RowDirection[r].tan != 99999) {
                d = st.RowDirection[r];
                return true;
            }
    return false;
}

int Pdf417RowSlope(const Pdf417Symbol& s, int side, int tan) {
    const int slope = side == kSideLeft ? s.leftSlope : s.rightSlope;
    return slope != 9999 ? slope : -tan;  // no fitted edge: square to the rows
}

void Pdf417RowThrough(EngineContext& ctx, int row) {
    Pdf417State& st = ctx.Stacked.Pdf;
    const Pdf417Symbol& s = ctx.Stacked.Symbol;
    const RapRowEntry& l = st.RowIndicators[kSideLeft][row];
    const RapRowEntry& r = st.RowIndicators[kSideRight][row];
    const int major = s.axis == 0 ? r.x - l.x : r.y - l.y, minor = s.axis == 0 ? r.y - l.y : r.x - l.x;
    if (major == 0) return;
    const int tan = static_cast<int>(int64_t{minor} * 1024 / major);
    const int sn = FixedTrig(ctx, 4, tan), cs = FixedTrig(ctx, 5, tan);
    if (sn == kFixedTrigNone || cs == kFixedTrigNone) return;
    st.RowDirection[row] = Pdf417RowDir{tan, sn, cs, 32};
}

int Pdf417RescanRow(EngineContext& ctx, int row, int side, int tan, int sin, int cos, int& y, int& x, int& value,
                    int& width, int& extent) {
    StackedWorkArea& w = ctx.Stacked;
    Pdf417Symbol& s = w.Symbol;
    Pdf417State& st = w.Pdf;
    extent = 0;
    if (row < 0 || row >= kPdf417MaxRows || s.columns <= 0 || s.rows <= 0) return 0;
    int pattern = side == kSideLeft ? s.startWidth : s.stopWidth;
    if (pattern <= 0) pattern = side == kSideLeft ? s.stopWidth : s.startWidth;
    if (pattern <= 0) return 0;
    DirectionSet& d = AxisDirection(ctx, s.axis);
    d = DirectionSet{tan, sin, cos};
    const int slope = Pdf417RowSlope(s, side, tan);
    const bool stop = side == kSideRight;
    const int sense = stop ? -TowardsStop(ctx) : TowardsStop(ctx);
    const int expected = Pdf417ExpectedIndicator(s, row, side);
    // Two pattern widths from half a pattern outside the indicator's outer end.
    int sy = 0, sx = 0;
    Pdf417PointAlongLine(ctx, s.axis, -sense, y, x, pattern / 2, 16, sy, sx);
    const int length = pattern / 8 + 2;
    for (int p = 0; p < kRescanPositions; ++p) {
        const int k = (p + 1) / 2 * (p % 2 ? 1 : -1);  // 0, +1, -1, +2, -2, +3, -3
        int ly = sy, lx = sx;
        AlongEdge(s.axis, slope, k, ly, lx);
        if (Pdf417SampleLine(ctx, s.axis, sense, ly, lx, length, 1) < 9) continue;
        if (Pdf417ReadFromMarker(ctx, stop, row % 3, pattern) < 2) continue;
        const Pdf417LineCodeword& m = st.Line[0];
        const Pdf417LineCodeword& near = st.Line[1];
        if (near.code != expected || near.cluster != row % 3 || near.elementIndex != m.elementIndex + (stop ? 9 : 8))
            continue;
        // The indicator's outer end on this line, then the middle of the row across.
        int py = 0, px = 0;
        Pdf417LinePoint(ctx, near.position, py, px);
        // A row is looked for up to a pattern width (17 modules) to either side.
        int low = 0, high = 0;
        if (MeasureExtent(ctx, sense, slope, std::max(4, near.width / 16), std::clamp(pattern / 16, 4, 64), py, px, low,
                          high) &&
            (low < 0 || high > 0))
            extent = high - low + 1;
        AlongEdge(s.axis, slope, (low + high) / 2, py, px);
        y = py;
        x = px;
        value = near.code;
        width = near.width;
        return 1;
    }
    return 0;
}

void Pdf417RescanAroundRow(EngineContext& ctx, int row) {
    StackedWorkArea& w = ctx.Stacked;
    Pdf417Symbol& s = w.Symbol;
    Pdf417State& st = w.Pdf;
    const int first = std::max(0, s.firstRow), last = s.firstRow + s.rows - 1;
    if (row < first || row > last || row >= kPdf417MaxRows || s.rows < 2) return;
    for (int side = kSideLeft; side <= kSideRight; ++side) {
        RapRowEntry& e = st.RowIndicators[side][row];
        const bool refitted = st.EdgesRefitted[side] != 0;
        const int topAnchor = side ? 2 : 0, bottomAnchor = side ? 3 : 1;
        if (!Pdf417RealIndicator(e)) {
            if (!refitted) continue;
            int iy = 0, ix = 0;
            Pdf417RowPoint(ctx, side, row, iy, ix);
            Store(e, 999, iy, ix, side ? s.stopWidth : s.startWidth);
        } else if ((row == first && st.CornerAnchors[topAnchor]) || (row == last && st.CornerAnchors[bottomAnchor])) {
            continue;
        }
        Pdf417RowDir d;
        if (!Pdf417NearestRowDirection(st, s, row, d)) d = Pdf417RowDir{s.tan, s.sin, s.cos, 0};
        int y = e.y, x = e.x, value = 0, width = 0, extent = 0;
        if (Pdf417RescanRow(ctx, row, side, d.tan, d.sin, d.cos, y, x, value, width, extent)) {
            Store(e, value, y, x, width);
            if (extent == 0 && refitted) {
                // Once more from the place between the corners; kept only with a measured extent.
                int iy = 0, ix = 0;
                Pdf417RowPoint(ctx, side, row, iy, ix);
                y = s.axis == 0 ? iy : y;
                x = s.axis == 0 ? x : ix;
                if (Pdf417RescanRow(ctx, row, side, d.tan, d.sin, d.cos, y, x, value, width, extent) && extent > 0)
                    Store(e, value, y, x, width);
            }
        }
        if (refitted || !Pdf417RealIndicator(e)) continue;
        // A row pitch from the farther anchored end row, else from the row's extent; the
        // larger one stands.
        int& pitch = side ? s.rightRowPitch : s.leftRowPitch;
        const bool top = st.CornerAnchors[topAnchor] != 0, bottom = st.CornerAnchors[bottomAnchor] != 0;
        int end = -1;
        if (top && (!bottom || row - first >= last - row)) end = first;
        else if (bottom) end = last;
        int estimate = 0;
        if (end >= 0 && end != row) {
            const RapRowEntry& a = st.RowIndicators[side][end];
            const int across = s.axis == 0 ? e.y - a.y : e.x - a.x;
            estimate = across * 32 / (row - end);
        } else if (extent > 0) {
            estimate = (pitch < 0 ? -32 : 32) * extent;
        }
        if (std::abs(estimate) > std::abs(pitch)) pitch = estimate;
    }
    if (Pdf417RealIndicator(st.RowIndicators[kSideLeft][row]) && Pdf417RealIndicator(st.RowIndicators[kSideRight][row]))
        Pdf417RowThrough(ctx, row);
}

}  // namespace vistrel
