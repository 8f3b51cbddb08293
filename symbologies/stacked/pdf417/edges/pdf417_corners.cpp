// The corners refined on the pixels: the symbol's pattern edges followed to where they end,
// and the quiet zone checked just outside the first and the last row.
#include <algorithm>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/pixel_access.h"
#include "symbologies/stacked/pdf417/pdf417_reader.h"

namespace vistrel {
namespace {

bool StrictlyInside(const EngineContext& ctx, int y, int x) {
    return y > 0 && y < ctx.Geometry.ImageHeight - 1 && x > 0 && x < ctx.Geometry.ImageWidth - 1;
}

bool Dark(const EngineContext& ctx, int y, int x) { return BinaryAt(ctx, x, y) == 0; }

// A pixel of the cross-section through (y, x): `offset` pixels along the scan axis.
void CrossPixel(int axis, int y, int x, int offset, int& py, int& px) {
    py = axis == 0 ? y : y + offset;
    px = axis == 0 ? x + offset : x;
}

// Expected symbol height in pixels from the pattern widths.
int ExpectedHeight(const Pdf417Symbol& s) {
    if (s.startWidth > 0 && s.stopWidth > 0) return s.rows * (s.startWidth + s.stopWidth) / 168;
    if (s.startWidth > 0) return s.rows * s.startWidth / 80;
    return s.rows * s.stopWidth / 88;
}

// Nearness of an extent to the expected height, |1 - extent / h| in 1/128.
int Nearness(int extent, int h) { return h > 0 ? std::abs(128 - extent * 128 / h) : 1 << 20; }

}  // namespace

int Pdf417FitCorners(EngineContext& ctx, int mode) {
    StackedWorkArea& w = ctx.Stacked;
    const Pdf417Symbol& s = w.Symbol;
    Pdf417State& st = w.Pdf;
    for (const int* c : st.Corners)
        if (!StrictlyInside(ctx, c[0], c[1])) return 0;
    for (auto& c : st.ExactCorners) c[0] = c[1] = -1;
    const auto across = [&](int y, int x) { return s.axis == 0 ? y : x; };
    // Corners (TL, TR, BL, BR) whose cross-section touches a dark pixel.
    bool touched[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (st.EdgesRefitted[i % 2]) continue;
        for (int o = -2; o <= 2; ++o) {
            int py, px;
            CrossPixel(s.axis, st.Corners[i][0], st.Corners[i][1], o, py, px);
            if (Dark(ctx, py, px)) touched[i] = true;
        }
    }
    // Start to stop runs towards larger columns on row-wise lines unless reversed, and towards
    // smaller rows on column-wise lines unless reversed (a reversed symbol there has its start
    // on top); the start edge has its dark side (the indicator) and the stop edge its dark side
    // (the stop pattern's bar) that way.
    const int towardsStop = (s.reversed != 0) == (s.axis == 0) ? -1 : 1;
    for (int side = 0; side < 2; ++side) {
        const int topIndex = side, bottomIndex = side + 2;
        int top[2] = {st.Corners[topIndex][0], st.Corners[topIndex][1]};
        int bottom[2] = {st.Corners[bottomIndex][0], st.Corners[bottomIndex][1]};
        if (!st.EdgesRefitted[side]) {
            const Pdf417SideEdge& e = st.SideEdges[side];
            if (!e.present) return 0;
            // The edge's ends are stored smaller coordinate first; take them in row order.
            const int first = across(bottom[0], bottom[1]) < across(top[0], top[1]) ? 1 : 0;
            const int ey[2] = {e.y[first], e.y[1 - first]}, ex[2] = {e.x[first], e.x[1 - first]};
            const int cornerExtent = across(bottom[0], bottom[1]) - across(top[0], top[1]);
            const int edgeExtent = across(ey[1], ex[1]) - across(ey[0], ex[0]);
            bool decided = false;
            if ((s.axis == 1 || (ctx.Run.SymbologyMask & 0x80)) && edgeExtent != 0) {
                const int ratio = cornerExtent * 128 / edgeExtent;
                const bool outside = s.axis == 1 ? (ratio < 64 || ratio > 256) : (ratio < 76 || ratio > 217);
                const int h = ExpectedHeight(s), sign = edgeExtent > 0 ? 1 : -1;
                const int nc = Nearness(sign * cornerExtent, h), ne = Nearness(sign * edgeExtent, h);
                if (outside && nc != ne) {
                    decided = true;
                    if (ne < nc) {
                        top[0] = ey[0], top[1] = ex[0];
                        bottom[0] = ey[1], bottom[1] = ex[1];
                    }
                }
            }
            if (!decided) {
                // The edge's ends, unless a corner lies beyond them and touches dark.
                const int dir = edgeExtent >= 0 ? 1 : -1;  // across, from the first row to the last
                const bool topBeyond = (across(top[0], top[1]) - across(ey[0], ex[0])) * dir < 0;
                const bool bottomBeyond = (across(bottom[0], bottom[1]) - across(ey[1], ex[1])) * dir > 0;
                if (!(topBeyond && touched[topIndex])) top[0] = ey[0], top[1] = ex[0];
                if (!(bottomBeyond && touched[bottomIndex])) bottom[0] = ey[1], bottom[1] = ex[1];
            }
        }
        // Follow the line outwards from each end until three steps in a row are off the edge.
        const int a0 = across(top[0], top[1]), a1 = across(bottom[0], bottom[1]);
        const int along0 = s.axis == 0 ? top[1] : top[0], along1 = s.axis == 0 ? bottom[1] : bottom[0];
        if (a0 == a1) return 0;
        const int pitch = std::abs(side ? s.rightRowPitch : s.leftRowPitch);
        const int beyond = std::clamp(pitch / 64, 3, 10);
        const int limit = s.axis == 0 ? ctx.Geometry.ImageHeight : ctx.Geometry.ImageWidth;
        for (int end = 0; end < 2; ++end) {
            const int from = end ? a1 : a0, fromAlong = end ? along1 : along0;
            const int step = (end ? a1 - a0 : a0 - a1) > 0 ? 1 : -1;
            int offs = 0, firstOff = 0;
            bool stopped = false;
            for (int k = 1; k <= limit && !stopped; ++k) {
                const int a = from + step * k;
                const int along = fromAlong + static_cast<int>(int64_t{along1 - along0} * (a - from) / (a1 - a0));
                const int y = s.axis == 0 ? a : along, x = s.axis == 0 ? along : a;
                if (!StrictlyInside(ctx, y, x)) return 0;
                int py, px;
                bool darkSide[2], lightSide[2];
                // A MicroPDF417 symbol's right edge has its dark side (the end bar) inwards.
                const int inwards = s.variant != kPdf417VariantPdf417 && side == 1 ? -towardsStop : towardsStop;
                for (int j = 0; j < 2; ++j) {
                    CrossPixel(s.axis, y, x, inwards * (j + 1), py, px);
                    darkSide[j] = Dark(ctx, py, px);
                    CrossPixel(s.axis, y, x, -inwards * (j + 1), py, px);
                    lightSide[j] = Dark(ctx, py, px);
                }
                const bool off = (!darkSide[0] && !darkSide[1]) || (lightSide[0] && lightSide[1]);
                if (!off) {
                    offs = 0;
                    continue;
                }
                if (offs++ == 0) firstOff = k;
                if (offs < 3) continue;
                stopped = true;
                const int ea = from + step * firstOff, oa = from + step * (firstOff + beyond);
                const auto alongAt = [&](int v) {
                    return fromAlong + static_cast<int>(int64_t{along1 - along0} * (v - from) / (a1 - a0));
                };
                int* exact = st.ExactCorners[side * 2 + end];  // TL, BL, TR, BR
                exact[0] = s.axis == 0 ? ea : alongAt(ea);
                exact[1] = s.axis == 0 ? alongAt(ea) : ea;
                int* outer = st.OuterCorners[side * 2 + end];
                outer[0] = s.axis == 0 ? oa : alongAt(oa);
                outer[1] = s.axis == 0 ? alongAt(oa) : oa;
            }
            if (!stopped) return 0;
        }
    }
    // The quiet zone just outside the first row (and, in mode 0, the last one).
    for (int end = 0; end < (mode == 0 ? 2 : 1); ++end) {
        const int* p = st.OuterCorners[end];      // start side
        const int* q = st.OuterCorners[2 + end];  // stop side
        for (int k = 0; k <= 32; ++k) {
            const int y = p[0] + (q[0] - p[0]) * k / 32, x = p[1] + (q[1] - p[1]) * k / 32;
            if (!StrictlyInside(ctx, y, x) || Dark(ctx, y, x)) return 0;
        }
    }
    return 1;
}

}  // namespace vistrel
