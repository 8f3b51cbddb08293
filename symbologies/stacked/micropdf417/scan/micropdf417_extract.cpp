// The lines laid across a MicroPDF417 symbol along its traced near edge.
#include <algorithm>
#include <cstdlib>

#include "symbologies/stacked/micropdf417/scan/micropdf417_extract.h"

#include "engine/context.h"
#include "engine/primitives/lines.h"
#include "symbologies/stacked/micropdf417/micropdf417_reader.h"
#include "symbologies/stacked/pdf417/pdf417_reader.h"

namespace vistrel {
namespace {

// The symbol's width in modules by its columns (a 3-column CC-A has no left pattern).
int SymbolModules(const Pdf417Symbol& s) {
    static constexpr int kModules[5] = {99, 38, 55, 82, 99};
    if (s.variant == kPdf417VariantCcA && s.columns == 3) return 72;
    return kModules[std::clamp(s.columns, 0, 4)];
}

// The distance (1/16 sample) from a line's first record to its last row address pattern.
int LineLength16(const Pdf417LineCodeword* rec, int count) {
    for (int i = count - 1; i > 0; --i)
        if (rec[i].code >= 2000) return rec[i].position - rec[0].position;
    return 0;
}

}  // namespace

int MicroPdf417LineStart(EngineContext& ctx, int axis, int sense, int y, int x, int back16, int& sy, int& sx,
                         int& room) {
    const ImageGeometry& g = ctx.Geometry;
    for (; back16 >= 16; back16 /= 2) {
        Pdf417PointAlongLine(ctx, axis, -sense, y, x, back16, 16, sy, sx);
        if (sy >= 1 && sy < g.ImageHeight - 1 && sx >= 1 && sx < g.ImageWidth - 1) break;
    }
    if (back16 < 16) return 0;
    const int major = axis == 0 ? sx : sy, limit = (axis == 0 ? g.ImageWidth : g.ImageHeight) - 2;
    room = sense > 0 ? limit - major : major - 1;
    return back16;
}

int MicroPdf417EdgeLines::Line(int t16) {
    StackedWorkArea& w = ctx.Stacked;
    Pdf417Symbol& s = w.Symbol;
    // The edge point t16 / 16 pixels from the first end.
    const int64_t dy = e2y - e1y, dx = e2x - e1x;
    const int ey = e1y + static_cast<int>(dy * t16 / (16 * int64_t{length}));
    const int ex = e1x + static_cast<int>(dx * t16 / (16 * int64_t{length}));
    const DirectionSet& d = AxisDirection(ctx, axis);
    int sy = 0, sx = 0, room = 0;
    const int back16 = MicroPdf417LineStart(ctx, axis, sense, ey, ex, backModules * module16, sy, sx, room);
    if (back16 == 0) return -1;
    // Over the symbol's modules, or to a little beyond its far edge where that lies further.
    const int64_t reach = std::max<int64_t>(int64_t{SymbolModules(s) + 12} * module16, reach16 + 6 * int64_t{module16});
    const int extent = std::min(static_cast<int>(reach / 16 * d.Cos / 1024) + back16 / 16, room);
    if (extent < 20) return -1;
    if (Pdf417SampleLine(ctx, axis, sense, sy, sx, extent, 0) <= 8) return -1;
    if (w.Pdf.LineSamples < 50) return -1;
    // A line counts when it placed codewords in a row of the symbol.
    const int stored = MicroPdf417ReadRowLine(ctx, s.lineSide > 0 ? 4 : 5, back16, lastSpan);
    lastLength16 = LineLength16(w.Pdf.Line, w.Pdf.LineCount);
    return stored > 0 ? 1 : 0;
}

// Whether the line last read saw both the symbol's outer patterns (a 3-column CC-A's
// centre pattern standing for its left one).
bool MicroPdf417EdgeLines::BothEnds() const {
    const Pdf417Symbol& s = ctx.Stacked.Symbol;
    const uint8_t f = ctx.Stacked.Reader.LinePatternFlags;
    const bool left = (f & kLineSawStart) || (s.variant == kPdf417VariantCcA && s.columns == 3 && (f & kLineSawCentre));
    return left && (f & kLineSawStop);
}

// The line at t16 along the edge crossed `span` rows over `length16`: lines around it,
// alternately on either side and moving outwards a quarter of a row height apart, are
// turned so that their far end moves back by span row heights (2 modules each), until one
// reads one row from end to end; its direction is kept (1). A turn that makes the span
// grow is taken the other way; otherwise the direction is restored (0). A trial that
// loses a pattern (span 99) hands over, once, to lines across the mean of the symbol's
// two edge slopes; when those lose a pattern too the turned trials start again, and a
// span they grow or turn round ends the search.
int MicroPdf417EdgeLines::MicroPdf417AdjustScan(int t16, int span, int length16) {
    DirectionSet& d = AxisDirection(ctx, axis);
    const DirectionSet saved = d;
    if (span == 0 || span == 99 || length16 <= 0 || ++adjustments > 6) return 0;
    const Pdf417Symbol& s = ctx.Stacked.Symbol;
    const int64_t h16 = 2 * int64_t{module16};
    int turn = static_cast<int>(std::clamp<int64_t>(-span * h16 * 1024 / length16, -400, 400));
    const int step16 = std::max<int>(16, static_cast<int>(h16 / 4));
    int edgeTangent = 0;
    bool fromEdges = false, edgesTried = false;
    for (int k = 0; k < 10; ++k) {
        int t = edgeTangent;
        if (!fromEdges) {
            const int64_t t0 = saved.Tan, u = turn;
            const int64_t den = 1024 * 1024 - t0 * u;
            if (den <= 0) break;
            t = static_cast<int>((t0 + u) * 1024 * 1024 / den);
            if (std::abs(t) > 1024) break;
        }
        d = DirectionFromTangent(t);
        const int shift = (k + 1) / 2 * (k % 2 ? 1 : -1) * step16;
        if (Line(t16 + shift) < 0 && k > 0) break;
        if (lastSpan == 0 && BothEnds()) return 1;
        if (lastSpan == 99 && !edgesTried) {
            // Lines across the mean of the two edges, as they were first laid across the
            // near one, when both are known.
            edgesTried = true;
            edgeTangent = -(s.leftSlope + s.rightSlope) / 2;
            if (s.leftSlope != 9999 && s.rightSlope != 9999 && std::abs(edgeTangent) <= 1024) {
                fromEdges = true;
                k = -1;
            }
            continue;
        }
        if (fromEdges) {
            // Across the edges: a lost pattern starts the turned trials again, a span
            // grown or turned round ends the search.
            if (lastSpan == 99) {
                fromEdges = false;
                k = -1;
                continue;
            }
            if (std::abs(lastSpan) > std::abs(span) || (lastSpan != 0 && (lastSpan > 0) != (span > 0))) break;
            continue;
        }
        // The first trial tells which way the rows run: a span grown or kept turns back.
        if (k == 0 && lastSpan != 99 && (lastSpan > 0) == (span > 0) && std::abs(lastSpan) >= std::abs(span))
            turn = -turn;
    }
    d = saved;
    return 0;
}

// Half a row along the near edge (1/16 pixel); a module while the rows are not known.
int MicroPdf417EdgeLines::HalfRow() const {
    const int rows = ctx.Stacked.Symbol.rows;
    return std::max(8, rows > 0 ? 16 * length / (2 * rows) : module16);
}

// Lines along the near edge half a row apart, alternately from its first end on and from
// its second end back, until they meet (4 lines a row at most, 100 while the rows are not
// known); a line across more than one row is re-aimed. At the first line that reads a row
// of a symbol of known size and lets the corners be fitted, one line per row is read
// between them; the lines then go on between the reading side's corners. 2 corrected by
// the row lines, 1 done, 0 stopped.
int MicroPdf417EdgeLines::MicroPdf417ExtractCodewords() {
    StackedWorkArea& w = ctx.Stacked;
    Pdf417Symbol& s = w.Symbol;
    int rows = s.rows, step = HalfRow(), limit = rows > 0 ? 4 * rows : 100;
    int first = 0, second = 16 * length, previous = -1, misses = 0;
    bool fitted = false;
    for (int n = 0; n < limit && first <= second; ++n) {
        if (ctx.Trace.StopWord) return 0;
        const bool fromFirst = n % 2 == 0;
        const int t = fromFirst ? first : second;
        (fromFirst ? first : second) += fromFirst ? step : -step;
        if (t == previous) continue;
        previous = t;
        // A run of lines that read no row ends the extraction: the traced edge is no
        // symbol's, the lines have left it at both ends, or they cross its rows. A line
        // that met no row address pattern where it crossed the edge counts twice.
        Line(t);
        if (lastSpan != 0 && lastSpan != 99) MicroPdf417AdjustScan(t, lastSpan, lastLength16);
        misses = lastSpan != 99 ? 0 : misses + (w.Pdf.LineCount > 0 ? 1 : 2);
        if (misses >= 12) return 0;
        if (s.rows != rows) {
            rows = s.rows;
            step = HalfRow();
            limit = std::max(limit, n + 4 * rows);
        }
        if (fitted || !MicroPdf417FullVariant(w.Micro.Vote.code) || lastSpan == 99) continue;
        // Until the corners are fitted, each line that read a row tries: the first has only
        // one row address pattern a side when it crossed the first line's row.
        const ScanDirection kept = ctx.Direction;
        if (MicroPdf417FitCorners(ctx)) {
            fitted = true;
            const int refinement = ctx.Linear.LinearLineKind;
            ctx.Linear.LinearLineKind = 1;
            const int r = Pdf417ScanRowByRow(ctx, 1);
            ctx.Linear.LinearLineKind = refinement;
            ctx.Direction = kept;
            if (r == 2 || r == 1) return r;
            // The rest of the lines along the reading side between its exact corners.
            const int* a = w.Pdf.ExactCorners[s.lineSide > 0 ? 0 : 2];
            const int* b = w.Pdf.ExactCorners[s.lineSide > 0 ? 1 : 3];
            const int64_t dy = b[0] - a[0], dx = b[1] - a[1];
            const int l = static_cast<int>(ISqrt(static_cast<uint32_t>(std::min<int64_t>(dy * dy + dx * dx, 1 << 30))));
            if (l >= 2) {
                e1y = a[0], e1x = a[1], e2y = b[0], e2x = b[1], length = l;
                step = HalfRow();
                first = step / 2, second = 16 * length - step / 2, previous = -1;
                limit = n + 1 + 4 * rows;
            }
        }
        ctx.Direction = kept;
    }
    return 1;
}

}  // namespace vistrel
