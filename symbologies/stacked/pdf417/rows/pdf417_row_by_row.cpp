// The fast scan of a clean symbol: one line per row, placed between the refined first-row
// and last-row lines, each read from its left row indicator on.
#include <algorithm>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/fixed_trig.h"
#include "engine/primitives/lines.h"
#include "symbologies/stacked/codewords/codeword_reader.h"
#include "symbologies/stacked/ecc/pdf417_correction.h"
#include "symbologies/stacked/micropdf417/micropdf417_reader.h"
#include "symbologies/stacked/pdf417/pdf417_reader.h"

namespace vistrel {
namespace {

// Mean width (1/16 sample) of the real row indicators of one side; 0 when it has none.
int MeanIndicatorWidth(const Pdf417State& st, const Pdf417Symbol& s, int side) {
    int n = 0, sum = 0;
    for (int r = std::max(0, s.firstRow); r < std::min(s.firstRow + s.rows, kPdf417MaxRows); ++r) {
        const RapRowEntry& e = st.RowIndicators[side][r];
        if (e.value < 0 || e.value == 999) continue;
        ++n;
        sum += e.width;
    }
    return n ? sum / n : 0;
}

// A line from (y0, x0) to (y1, x1) in 1/32 pixel, its ends moved inwards by half the left and
// half the right indicator width (1/16 pixel) along it.
struct RowLine {
    int64_t y0, x0, y1, x1;
};

int64_t Distance(int64_t dy, int64_t dx) {
    return ISqrt(static_cast<uint32_t>(std::min<int64_t>(dy * dy + dx * dx, 0xffffffff)));
}

RowLine Inset(const int* a, const int* b, int wl, int wr) {
    const int64_t dy = b[0] - a[0], dx = b[1] - a[1];
    const int64_t length = std::max<int64_t>(1, Distance(dy, dx));
    RowLine l;
    l.y0 = a[0] * 32 + dy * wl / length;
    l.x0 = a[1] * 32 + dx * wl / length;
    l.y1 = b[0] * 32 - dy * wr / length;
    l.x1 = b[1] * 32 - dx * wr / length;
    return l;
}

// Length of a line in pixels.
int64_t Length32(const RowLine& l) { return Distance((l.y1 - l.y0) / 32, (l.x1 - l.x0) / 32); }

int Round32(int64_t v) { return static_cast<int>(v >= 0 ? (v + 16) / 32 : -((-v + 16) / 32)); }

}  // namespace

int Pdf417TryCorrection(EngineContext& ctx, int filled) {
    StackedWorkArea& w = ctx.Stacked;
    Pdf417Symbol& s = w.Symbol;
    Pdf417CorrectionSchedule& sc = w.Pdf.Schedule;
    const int d = filled - sc.lastCount;
    if (d >= sc.period) {
        if (Pdf417CorrectErrors(ctx, s)) return 1;
        ++sc.failures;
        sc.lastCount = filled;
        if (sc.failures == 2) sc.cellTarget = s.totalCodewords - (2 * s.erasureBudget) / 3;
        if (sc.failures >= 4) sc.enabled = 0;
    } else if (d < 0) {
        sc.lastCount = filled;
    }
    return 0;
}

int Pdf417ScanRowByRow(EngineContext& ctx, int mode) {
    StackedWorkArea& w = ctx.Stacked;
    Pdf417Symbol& s = w.Symbol;
    Pdf417State& st = w.Pdf;
    if (s.rows <= 0 || s.columns <= 0 || s.rows > kPdf417MaxRows) return 0;
    // A 3-column CC-A's centre patterns stand for its left ones; its rows begin a codeword
    // before them.
    const bool ccA3 = mode == 1 && s.variant == kPdf417VariantCcA && s.columns == 3;
    const int wl = MeanIndicatorWidth(st, s, ccA3 ? kSideCentre : kSideLeft), wr = MeanIndicatorWidth(st, s, kSideRight);
    if (wl <= 0 || wr <= 0) return 0;
    for (const int* c : st.ExactCorners)
        if (c[0] < 0 || c[1] < 0) return 0;
    // The first row's and the last row's lines (exact corners: TL, BL, TR, BR), from the
    // middle of the left indicator to the middle of the right one; for MicroPDF417 from two
    // modules outside the symbol to two beyond it, so that the line reader meets the first
    // pattern whole.
    const int il = mode == 1 ? -wl * (ccA3 ? 19 : 2) / 5 : wl, ir = mode == 1 ? -wr * 4 / 11 : wr;
    const RowLine top = Inset(st.ExactCorners[0], st.ExactCorners[2], il, ir);
    const RowLine bottom = Inset(st.ExactCorners[1], st.ExactCorners[3], il, ir);
    const int64_t u = std::max<int64_t>(1, Length32(top)), b = std::max<int64_t>(1, Length32(bottom));
    const int64_t ratio = b * 128 / u;
    const bool perspective = ratio < 124 || ratio > 132;
    const int n = s.rows;
    DirectionSet& d = AxisDirection(ctx, s.axis);
    Pdf417CorrectionSchedule& sc = st.Schedule;
    for (int k = 0; k < n; ++k) {
        // Row k lies (k + 1/2) / n of the way from the first line to the last; when the two
        // differ in length, nearer the shorter (farther) one as the perspective gives it.
        const int64_t num = perspective ? (2 * k + 1) * u : 2 * k + 1;
        const int64_t den = perspective ? (2 * k + 1) * u + (2 * n - 2 * k - 1) * b : 2 * n;
        auto at = [&](int64_t p, int64_t q) { return Round32(p + (q - p) * num / den); };
        int y0 = at(top.y0, bottom.y0), x0 = at(top.x0, bottom.x0);
        int y1 = at(top.y1, bottom.y1), x1 = at(top.x1, bottom.x1);
        // MicroPDF417 lines read from the symbol's reading side.
        if (mode == 1 && s.lineSide < 0) std::swap(y0, y1), std::swap(x0, x1);
        const int major = s.axis == 0 ? x1 - x0 : y1 - y0, minor = s.axis == 0 ? y1 - y0 : x1 - x0;
        if (major == 0) continue;
        const int tan = static_cast<int>(int64_t{minor} * 1024 / major);
        const int sn = FixedTrig(ctx, 4, tan), cs = FixedTrig(ctx, 5, tan);
        if (sn == kFixedTrigNone || cs == kFixedTrigNone) continue;
        d = DirectionSet{tan, sn, cs};
        std::fill(st.CandidateCount, st.CandidateCount + kPdf417MaxColumns, 0);
        if (Pdf417SampleLine(ctx, s.axis, major > 0 ? 1 : -1, y0, x0, std::abs(major), 1) <= 0) continue;
        if (mode == 1) {
            // Reading begins a module into the line, a module before the first pattern.
            int span = 99;
            MicroPdf417ReadRowLine(ctx, s.lineSide > 0 ? 4 : 5, s.lineSide > 0 ? wl / 10 : wr / 11, span);
            const int filled = Pdf417CountFilledCells(ctx);
            if (sc.enabled && filled >= sc.cellTarget && Pdf417TryCorrection(ctx, filled)) return 2;
            if (ctx.Trace.StopWord) return 0;
            continue;
        }
        const int row = s.firstRow + k;
        s.lineSide = 1;
        w.Reader.LineDirection = 1;
        Pdf417LineCodeword& r0 = st.Line[0];
        r0 = Pdf417LineCodeword{};
        r0.code = 0;
        r0.column = -1;
        r0.cluster = static_cast<int8_t>(row % 3);
        r0.width = static_cast<int16_t>(wl);
        r0.position = wl / 2;
        if (Pdf417ReadLine(ctx, 2, row) < 2) continue;
        int li = -1, ri = -1;
        const int placed = Pdf417AssignLine(ctx, 1, row, li, ri);
        st.FilledCells += Pdf417VoteLine(ctx, row);
        Pdf417RowDir& rd = st.RowDirection[row];
        if (rd.grade < 32) {
            rd.tan = d.Tan, rd.sin = d.Sin, rd.cos = d.Cos;
            rd.grade = static_cast<uint8_t>(std::min(31, placed + (li >= 0) + (ri >= 0)));
        }
        if (sc.enabled && st.FilledCells >= sc.cellTarget && Pdf417TryCorrection(ctx, st.FilledCells)) return 2;
        if (ctx.Trace.StopWord) return 0;
    }
    if (mode == 1) st.FilledCells = Pdf417CountFilledCells(ctx);
    if (!sc.enabled) {
        st.FilledCells = Pdf417CountFilledCells(ctx);
        if (st.FilledCells >= sc.cellTarget && Pdf417CorrectErrors(ctx, s)) return 2;
    }
    return 2 * st.FilledCells > sc.cellTarget ? 1 : 0;
}

}  // namespace vistrel
