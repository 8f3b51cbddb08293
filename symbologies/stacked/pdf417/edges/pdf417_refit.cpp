// The sides refitted on their first and last rows: those rows' indicators looked for again on
// the pixels anchor the corners, and a side with both corners anchored takes its line, slope
// and row pitch from them alone.
#include <algorithm>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/bar_edge.h"
#include "symbologies/stacked/pdf417/pdf417_reader.h"

namespace vistrel {

void Pdf417RefitEdges(EngineContext& ctx) {
    StackedWorkArea& w = ctx.Stacked;
    Pdf417Symbol& s = w.Symbol;
    Pdf417State& st = w.Pdf;
    const int first = std::max(0, s.firstRow), last = s.firstRow + s.rows - 1;
    if (s.rows < 2 || last >= kPdf417MaxRows) return;
    const auto across = [&](int y, int x) { return s.axis == 0 ? y : x; };
    for (int side = kSideLeft; side <= kSideRight; ++side) {
        if (st.EdgesRefitted[side]) continue;
        RapRowEntry* table = st.RowIndicators[side];
        int* topCorner = st.Corners[side ? 1 : 0];
        int* bottomCorner = st.Corners[side ? 3 : 2];
        int& topAnchor = st.CornerAnchors[side ? 2 : 0];
        int& bottomAnchor = st.CornerAnchors[side ? 3 : 1];
        int pos[2][2] = {{table[first].y, table[first].x}, {table[last].y, table[last].x}};
        const bool have[2] = {Pdf417RealIndicator(table[first]), Pdf417RealIndicator(table[last])};
        if (!have[0] || !have[1]) {
            // The pattern edge traced from the side's first indicator: its ends stand for the
            // missing end rows.
            int r0 = first;
            while (r0 <= last && !Pdf417RealIndicator(table[r0])) ++r0;
            if (r0 > last) continue;
            if (TraceBarEdge(ctx, s.axis, s.direction, table[r0].y, table[r0].x, ctx.Geometry.ImageHeight) < 0)
                continue;
            const BarEdgeTrace& t = ctx.BarEdge;
            const int dy = t.SecondEndRow - t.FirstEndRow, dx = t.SecondEndColumn - t.FirstEndColumn;
            if (s.axis == 0 && dy) (side ? s.rightSlope : s.leftSlope) = static_cast<int>(int64_t{dx} * 1024 / dy);
            if (s.axis == 1 && dx) (side ? s.rightSlope : s.leftSlope) = static_cast<int>(int64_t{dy} * 1024 / dx);
            // The trace's ends lie smaller coordinate first; the rows run the way the corners do.
            const bool downwards = across(bottomCorner[0], bottomCorner[1]) >= across(topCorner[0], topCorner[1]);
            const int ends[2][2] = {{t.FirstEndRow, t.FirstEndColumn}, {t.SecondEndRow, t.SecondEndColumn}};
            for (int k = 0; k < 2; ++k) {
                if (have[k]) continue;
                const int* end = ends[(k == 0) == downwards ? 0 : 1];
                pos[k][0] = end[0];
                pos[k][1] = end[1];
            }
        }
        // The end rows' indicators in the middles of their rows, found in this call.
        int mid[2][2] = {};
        bool found[2] = {false, false};
        for (int k = 0; k < 2; ++k) {
            const int row = k ? last : first;
            Pdf417RowDir d;
            if (!Pdf417NearestRowDirection(st, s, row, d)) d = Pdf417RowDir{s.tan, s.sin, s.cos, 0};
            int y = pos[k][0], x = pos[k][1], value = 0, width = 0, extent = 0;
            if (!Pdf417RescanRow(ctx, row, side, d.tan, d.sin, d.cos, y, x, value, width, extent)) continue;
            RapRowEntry& e = table[row];
            e.value = static_cast<int16_t>(value);
            e.y = static_cast<int16_t>(y);
            e.x = static_cast<int16_t>(x);
            e.width = static_cast<int16_t>(width);
            int* corner = k ? bottomCorner : topCorner;
            corner[0] = mid[k][0] = y;
            corner[1] = mid[k][1] = x;
            found[k] = true;
            (k ? bottomAnchor : topAnchor) = 1;
            st.CornerOnEdge[side + (k ? 2 : 0)] = 0;
        }
        if (!found[0] || !found[1]) continue;
        const int dAcross = across(mid[1][0], mid[1][1]) - across(mid[0][0], mid[0][1]);
        const int dAlong = s.axis == 0 ? mid[1][1] - mid[0][1] : mid[1][0] - mid[0][0];
        (side ? s.rightRowPitch : s.leftRowPitch) = dAcross * 32 / (s.rows - 1);
        (side ? s.rightSlope : s.leftSlope) = static_cast<int>(int64_t{dAlong} * 1024 / (dAcross ? dAcross : 1));
        st.EdgesRefitted[side] = 1;
        st.EdgesFitted[side] = 1;
    }
    if (st.CornerAnchors[0] && st.CornerAnchors[2]) Pdf417RowThrough(ctx, first);
    if (st.CornerAnchors[1] && st.CornerAnchors[3]) Pdf417RowThrough(ctx, last);
}

}  // namespace vistrel
