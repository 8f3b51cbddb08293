// The outer edges of a MicroPDF417 symbol: the bar edges of its left and right row address
// patterns traced on the pixels, the edge lines and corners fitted to the patterns read, and
// one line per row laid between the corners found on the pixels.
#include <algorithm>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/bar_edge.h"
#include "symbologies/stacked/micropdf417/micropdf417_reader.h"
#include "symbologies/stacked/pdf417/pdf417_reader.h"

namespace vistrel {

int MicroPdf417EdgeLine(EngineContext& ctx, int side, int sense, int y, int x) {
    StackedWorkArea& w = ctx.Stacked;
    Pdf417Symbol& s = w.Symbol;
    if (TraceBarEdge(ctx, s.axis, sense, y, x, ctx.Geometry.ImageHeight) < 0) return -1;
    const BarEdgeTrace& t = ctx.BarEdge;
    const int dy = t.SecondEndRow - t.FirstEndRow, dx = t.SecondEndColumn - t.FirstEndColumn;
    const int along = s.axis == 0 ? dx : dy, across = s.axis == 0 ? dy : dx;
    // An edge running more along the lines than across them is kept for no corner: the
    // corners work with edges across the lines.
    if (across == 0 || std::abs(along) > std::abs(across)) return 0;
    (side == kSideLeft ? s.leftSlope : s.rightSlope) = static_cast<int>(int64_t{along} * 1024 / across);
    // The ends stored by their coordinate across the rows, smaller first.
    Pdf417SideEdge& e = w.Pdf.SideEdges[side];
    const bool swap = across < 0;
    e.present = 1;
    e.y[0] = swap ? t.SecondEndRow : t.FirstEndRow;
    e.x[0] = swap ? t.SecondEndColumn : t.FirstEndColumn;
    e.y[1] = swap ? t.FirstEndRow : t.SecondEndRow;
    e.x[1] = swap ? t.FirstEndColumn : t.SecondEndColumn;
    e.exact[0] = e.exact[1] = 0;
    return 1;
}

int MicroPdf417FarEdge(EngineContext& ctx) {
    StackedWorkArea& w = ctx.Stacked;
    const Pdf417Symbol& s = w.Symbol;
    const int far = s.lineSide > 0 ? kSideRight : kSideLeft;
    if (w.Pdf.SideEdges[far].present) return 1;
    // Traced at the far pattern of the row nearest the middle that has one; its dark side
    // faces the near edge.
    const RapRowEntry* e = w.Pdf.RowIndicators[far];
    const int middle = s.firstRow + s.rows / 2;
    int best = -1;
    for (int r = std::max(0, s.firstRow); r < s.firstRow + s.rows && r < kPdf417MaxRows; ++r)
        if (e[r].value >= 0 && (best < 0 || std::abs(r - middle) < std::abs(best - middle))) best = r;
    if (best < 0) return 0;
    return MicroPdf417EdgeLine(ctx, far, -s.direction, e[best].y, e[best].x);
}

int MicroPdf417FitCorners(EngineContext& ctx) {
    StackedWorkArea& w = ctx.Stacked;
    const Pdf417Symbol& s = w.Symbol;
    if (s.rows < 2 || s.columns <= 0 || (s.variant == kPdf417VariantCcA && s.columns == 3)) return 0;
    if (MicroPdf417FarEdge(ctx) <= 0) return 0;
    if (!w.Pdf.SideEdges[kSideLeft].present || !w.Pdf.SideEdges[kSideRight].present) return 0;
    // Each side's line through its own patterns: the edge fit would otherwise shift a side
    // without any by PDF417's column widths.
    for (int side : {kSideLeft, kSideRight}) {
        int n = 0;
        for (int r = std::max(0, s.firstRow); r < s.firstRow + s.rows && r < kPdf417MaxRows; ++r)
            n += w.Pdf.RowIndicators[side][r].value >= 0;
        if (n == 0) return 0;
    }
    if (!Pdf417FitEdges(ctx)) return 0;
    return Pdf417FitCorners(ctx, 1);
}

}  // namespace vistrel
