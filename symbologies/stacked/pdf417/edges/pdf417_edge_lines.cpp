// The symbol's two pattern edges, traced where missing, and its first and last row tested on
// the pixels: an edge end whose row line has a clean quiet zone just outside it and bars just
// inside it is where the symbol really ends.
#include <algorithm>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/pixel_access.h"
#include "symbologies/stacked/pdf417/pdf417_reader.h"

namespace vistrel {
namespace {

// Dark points (grey at or below t) of 33 points from (y0, x0) to (y1, x1), each moved by
// (oy, ox) (1/1024 pixel), and per quarter (points 0-7, 8-15, 16-23, 24-32); false when a
// point falls outside the image.
bool CountDark(const EngineContext& ctx, int y0, int x0, int y1, int x1, int64_t oy, int64_t ox, int t, int& dark,
               int quarter[4]) {
    const ImageGeometry& g = ctx.Geometry;
    dark = 0;
    std::fill(quarter, quarter + 4, 0);
    for (int k = 0; k <= 32; ++k) {
        const int64_t y = int64_t{y0} * 1024 + (int64_t{y1} - y0) * 1024 * k / 32 + oy;
        const int64_t x = int64_t{x0} * 1024 + (int64_t{x1} - x0) * 1024 * k / 32 + ox;
        if (y < 0 || x < 0 || y / 1024 >= g.ImageHeight || x / 1024 >= g.ImageWidth) return false;
        if (BinaryAtThreshold(ctx, static_cast<int>(x / 1024), static_cast<int>(y / 1024), t) == 0) {
            ++dark;
            ++quarter[std::min(3, k / 8)];
        }
    }
    return true;
}

}  // namespace

int Pdf417EdgeLinesFromIndicators(EngineContext& ctx) {
    StackedWorkArea& w = ctx.Stacked;
    Pdf417Symbol& s = w.Symbol;
    Pdf417State& st = w.Pdf;
    // A missing edge traced at the first (at most two) row indicators of its side.
    for (int side : {kSideLeft, kSideRight}) {
        Pdf417SideEdge& e = st.SideEdges[side];
        const int far = (side == kSideRight) == (s.fromStop == 0) ? 1 : 0;
        for (int r = std::max(0, s.firstRow), tries = 0; !e.present && tries < 2 && r < kPdf417MaxRows &&
                                                         r < s.firstRow + s.rows;
             ++r) {
            const RapRowEntry& ind = st.RowIndicators[side][r];
            if (!Pdf417RealIndicator(ind)) continue;
            ++tries;
            int slope = 0;
            if (Pdf417TraceSideEdge(ctx, far, ind.y, ind.x, slope) >= 0) (side ? s.rightSlope : s.leftSlope) = slope;
        }
        if (!e.present) return 0;
    }
    const Pdf417SideEdge& l = st.SideEdges[kSideLeft];
    const Pdf417SideEdge& r = st.SideEdges[kSideRight];
    // The lines are moved along the start edge, ends stored smaller coordinate across first.
    const int64_t ey = l.y[1] - l.y[0], ex = l.x[1] - l.x[0];
    const int64_t length = ISqrt(static_cast<uint32_t>(std::min<int64_t>(ey * ey + ex * ex, 0xffffffff)));
    if (length == 0) return 0;
    const int64_t shift = int64_t{s.startWidth + s.stopWidth} * 5 * 1024 / 544;  // 1/1024 pixel
    const int64_t oy = ey * shift / length, ox = ex * shift / length;
    for (int end = 0; end < 2; ++end) {
        int t0 = 0, t1 = 0;
        if (!pixel_detail::BlockThreshold(ctx, l.x[end], l.y[end], t0) ||
            !pixel_detail::BlockThreshold(ctx, r.x[end], r.y[end], t1))
            return 0;
        const int t = (t0 + t1) / 2 + 2 * ctx.Blocks.BinaryOffset;
        // Outside lies before the first ends, beyond the second ones.
        const int out = end == 0 ? -1 : 1;
        int outside = 0, inside = 0, qo[4], qi[4];
        if (!CountDark(ctx, l.y[end], l.x[end], r.y[end], r.x[end], out * oy, out * ox, t, outside, qo) ||
            !CountDark(ctx, l.y[end], l.x[end], r.y[end], r.x[end], -out * oy, -out * ox, t, inside, qi))
            return 0;
        if (outside == 0 && inside > 8 && qi[0] + qi[1] > 0 && qi[2] + qi[3] > 0)
            st.SideEdges[kSideLeft].exact[end] = st.SideEdges[kSideRight].exact[end] = 1;
    }
    return 1;
}

}  // namespace vistrel
