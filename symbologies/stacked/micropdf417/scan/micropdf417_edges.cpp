// The outer edges of a MicroPDF417 symbol: the bar edges of its left and right row address
// patterns traced on the pixels, the edge lines and corners fitted to the patterns read, and
// one line per row laid between the corners found on the pixels.
#include <algorithm>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/bar_edge.h"
#include "engine/primitives/fixed_trig.h"
#include "symbologies/stacked/micropdf417/micropdf417_reader.h"
#include "symbologies/stacked/pdf417/pdf417_reader.h"

namespace vistrel {

namespace {

// Turns the symbol onto the other scan axis for an edge (dy, dx) that runs more along the
// lines than across them: the lines then run perpendicular to the edge, on the side of it the
// lines ran into. The factor (+1 or -1) that turns a sense along the old lines into one along
// the new, or 0 when the new direction is not in the trigonometry table.
int FlipAxis(EngineContext& ctx, int dy, int dx) {
    Pdf417Symbol& s = ctx.Stacked.Symbol;
    const DirectionSet& d = AxisDirection(ctx, s.axis);
    const int64_t vy = s.direction * int64_t{s.axis ? 1024 : d.Tan}, vx = s.direction * int64_t{s.axis ? d.Tan : 1024};
    int64_t py = dx, px = -dy;
    if (py * vy + px * vx < 0) py = -py, px = -px;
    const int axis = 1 - s.axis;
    const int64_t major = axis ? py : px, minor = axis ? px : py;
    if (major == 0) return 0;
    const int tan = static_cast<int>(minor * 1024 / major);
    const int sn = FixedTrig(ctx, 4, tan), cs = FixedTrig(ctx, 5, tan);
    if (sn == kFixedTrigNone || cs == kFixedTrigNone) return 0;
    const int direction = major > 0 ? 1 : -1, factor = direction * s.direction;
    s.axis = axis;
    s.direction = direction;
    s.lineSense *= factor;
    s.tan = tan, s.sin = sn, s.cos = cs;
    AxisDirection(ctx, axis) = DirectionSet{tan, sn, cs};
    return factor;
}

}  // namespace

int MicroPdf417EdgeLine(EngineContext& ctx, int side, int sense, int y, int x) {
    StackedWorkArea& w = ctx.Stacked;
    Pdf417Symbol& s = w.Symbol;
    const int height = ctx.Geometry.ImageHeight;
    if (TraceBarEdge(ctx, s.axis, sense, y, x, height) < 0) return -1;
    const BarEdgeTrace& t = ctx.BarEdge;
    int dy = t.SecondEndRow - t.FirstEndRow, dx = t.SecondEndColumn - t.FirstEndColumn;
    const int near = s.lineSide > 0 ? kSideLeft : kSideRight;
    if (side == near && std::abs(s.axis == 0 ? dx : dy) > std::abs(s.axis == 0 ? dy : dx)) {
        // The symbol is turned past the diagonal: it is read on the other axis, its near edge
        // traced again along its length.
        const int factor = FlipAxis(ctx, dy, dx);
        if (factor == 0 || TraceBarEdge(ctx, s.axis, sense * factor, y, x, height) < 0) return -1;
        dy = t.SecondEndRow - t.FirstEndRow, dx = t.SecondEndColumn - t.FirstEndColumn;
    }
    const int along = s.axis == 0 ? dx : dy, across = s.axis == 0 ? dy : dx;
    // An edge still running more along the lines than across them is kept for no corner.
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

namespace {

// A 3-column CC-A has no left patterns: its centre ones stand at the left end of the part of
// its rows read from the right, and its far edge is theirs.
bool CcA3(const Pdf417Symbol& s) { return s.variant == kPdf417VariantCcA && s.columns == 3; }

}  // namespace

int MicroPdf417FitCorners(EngineContext& ctx) {
    StackedWorkArea& w = ctx.Stacked;
    const Pdf417Symbol& s = w.Symbol;
    Pdf417State& st = w.Pdf;
    if (s.rows < 2 || s.columns <= 0) return 0;
    if (!st.SideEdges[kSideLeft].present || !st.SideEdges[kSideRight].present) return 0;
    // A 3-column CC-A's left side is fitted through its centre patterns (the table is empty
    // otherwise and is given back empty).
    struct Swap {
        Pdf417State& st;
        bool on;
        Swap(Pdf417State& state, bool swap) : st(state), on(swap) { Exchange(); }
        ~Swap() { Exchange(); }
        void Exchange() {
            if (on) std::swap(st.RowIndicators[kSideLeft], st.RowIndicators[kSideCentre]);
        }
    } swap{st, CcA3(s)};
    // Each side's line through its own patterns: the edge fit would otherwise shift a side
    // without any by PDF417's column widths.
    for (int side : {kSideLeft, kSideRight}) {
        int n = 0;
        for (int r = std::max(0, s.firstRow); r < s.firstRow + s.rows && r < kPdf417MaxRows; ++r)
            n += st.RowIndicators[side][r].value >= 0;
        if (n == 0) return 0;
    }
    if (!Pdf417FitEdges(ctx)) return 0;
    return Pdf417FitCorners(ctx, 1);
}

}  // namespace vistrel
