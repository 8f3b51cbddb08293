// Rescans of incomplete rows: each row's gap of bad cells is read again on short lines that
// begin at the good cells before it (or at the row indicator), from one side or from both.
#include <algorithm>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/fixed_trig.h"
#include "symbologies/stacked/pdf417/pdf417_reader.h"

namespace vistrel {
namespace {

bool RealIndicator(const RapRowEntry& e) { return e.value >= 0 && e.value != 999; }

// v / 128 rounded to the nearest integer, halves away from zero.
int64_t Round128(int64_t v) { return v >= 0 ? (v + 64) / 128 : -((-v + 64) / 128); }

// +1 when the columns run towards larger coordinates along the rows, -1 the other way.
int ColumnSense(const Pdf417State& st, const Pdf417Symbol& s) {
    const int* tl = st.Corners[0];
    const int* tr = st.Corners[1];
    const int major = s.axis == 0 ? tr[1] - tl[1] : tr[0] - tl[0];
    if (major != 0) return major > 0 ? 1 : -1;
    return s.reversed ? -1 : 1;
}

}  // namespace

int Pdf417CountCandidateColumns(EngineContext& ctx, int column, int size) {
    const Pdf417State& st = ctx.Stacked.Pdf;
    const Pdf417Symbol& s = ctx.Stacked.Symbol;
    const int columns = std::min(s.columns, kPdf417MaxColumns);
    const int dir = s.lineSide < 0 ? -1 : 1;
    int n = 0;
    for (int c = 0; c < columns; ++c) {
        const int into = (c - column) * dir;
        if (st.CandidateCount[c] > 0 && (column < 0 || (into >= 0 && into < size))) ++n;
    }
    return n;
}

int Pdf417RowGaps(EngineContext& ctx, int row, int strict, Pdf417RowGapInfo& g) {
    const StackedWorkArea& w = ctx.Stacked;
    const Pdf417Symbol& s = w.Symbol;
    g = Pdf417RowGapInfo{};
    const int columns = std::min(s.columns, kPdf417MaxColumns);
    if (row < 0 || row >= kPdf417MaxRows || columns <= 0) return 0;
    const Pdf417Cell* cells = w.Matrix[row];
    auto good = [&](int c) {
        const Pdf417Cell& x = cells[c];
        if (x.value < 0) return false;
        return strict ? x.quality > 1 : x.quality > 0 || x.readings > 1;
    };
    // The start side's walk takes the middle cell of an odd row.
    const int half = (columns + 1) / 2;
    int badStart = 0, badStop = 0;
    for (int c = 0; c < columns; ++c) {
        if (good(c)) continue;
        (c < half ? badStart : badStop) += 1;
        if (g.first < 0) g.first = c;
        g.last = c;
    }
    if (g.first < 0) return 0;
    for (int c = 0; c < g.first; ++c) g.widthBefore += cells[c].meanWidth;
    for (int c = g.last + 1; c < columns; ++c) g.widthAfter += cells[c].meanWidth;
    for (int c = g.first + 1, run = 0; c < g.last; ++c) {
        run = good(c) ? run + 1 : 0;
        if (run > g.runLength) {
            g.runLength = run;
            g.runStart = c - run + 1;
        }
    }
    if (badStart != badStop) return badStart > badStop ? 1 : -1;
    const Pdf417State& st = w.Pdf;
    return st.EdgesFitted[1] && !st.EdgesFitted[0] ? -1 : 1;
}

int Pdf417InterpolateIndicator(EngineContext& ctx, int row, int side) {
    Pdf417State& st = ctx.Stacked.Pdf;
    const Pdf417Symbol& s = ctx.Stacked.Symbol;
    const int lo = std::max(0, s.firstRow), hi = std::min(s.firstRow + s.rows, kPdf417MaxRows) - 1;
    if (row < lo || row > hi || side < 0 || side > 1) return -1;
    const RapRowEntry* table = st.RowIndicators[side];
    // The nearest rows with an indicator below and above the row, and a second one beyond the
    // first found when it lies on the same side of the row.
    int below[2] = {-1, -1}, above[2] = {-1, -1};
    int firstSide = 0;  // -1 below, +1 above: where the first was found
    bool extrapolate = false;
    for (int dist = 1; !extrapolate && (row - dist >= lo || row + dist <= hi); ++dist) {
        for (int k = 0; k < 2 && !extrapolate; ++k) {
            const int r = k == 0 ? row - dist : row + dist;
            if (r < lo || r > hi || !RealIndicator(table[r])) continue;
            int* found = k == 0 ? below : above;
            if (found[0] < 0) found[0] = r;
            else if (found[1] < 0 || std::abs(r - found[0]) >= 10) found[1] = r;
            if (firstSide == 0) firstSide = k == 0 ? -1 : 1;
            if (below[0] >= 0 && above[0] >= 0) break;
            // A second row on the same side, well beyond the first: extrapolate from the two.
            const int* same = firstSide < 0 ? below : above;
            if (same[1] >= 0 && std::abs(same[1] - same[0]) >= 10) extrapolate = true;
        }
        if (below[0] >= 0 && above[0] >= 0) break;
    }
    int a, b;
    const bool between = below[0] >= 0 && above[0] >= 0 && !extrapolate;
    if (between) {
        a = below[0], b = above[0];  // the lower-numbered reference first
    } else {
        const int* same = below[1] >= 0 ? below : above;
        if (extrapolate) same = firstSide < 0 ? below : above;
        if (same[1] < 0) return -1;
        a = same[0], b = same[1];  // the nearer reference first
    }
    const RapRowEntry& ea = table[a];
    const RapRowEntry& eb = table[b];
    auto at = [&](int ca, int cb) {
        const int64_t slope = int64_t{cb - ca} * 128 / (b - a);  // 1/128 pixel per row
        // Far beyond the image an extrapolated place is only kept inside the table's range.
        return static_cast<int16_t>(std::clamp<int64_t>(ca + Round128(slope * (row - a)), -32768, 32767));
    };
    RapRowEntry& e = st.RowIndicators[side][row];
    e.y = at(ea.y, eb.y);
    e.x = at(ea.x, eb.x);
    e.width = static_cast<int16_t>(between ? (ea.width + eb.width) / 2 : ea.width);
    e.value = 999;
    Pdf417RowDir& rd = st.RowDirection[row];
    if (rd.grade == 0) {
        const int nearer = between && std::abs(b - row) < std::abs(a - row) ? b : a;
        const Pdf417RowDir& ref = st.RowDirection[nearer];
        rd.tan = ref.tan, rd.sin = ref.sin, rd.cos = ref.cos;
    }
    return 0;
}

int Pdf417RescanGap(EngineContext& ctx, int side, int row, int column, int knownWidth, int missing) {
    StackedWorkArea& w = ctx.Stacked;
    Pdf417Symbol& s = w.Symbol;
    Pdf417State& st = w.Pdf;
    const int columns = std::min(s.columns, kPdf417MaxColumns);
    if (row < 0 || row >= kPdf417MaxRows || column < 0 || column >= columns || missing <= 0) return 0;
    const RapRowEntry ind = st.RowIndicators[side][row];
    if (ind.value < 0 || ind.width <= 0) return 0;
    const bool fromStop = side == kSideRight;
    const int dir = fromStop ? -1 : 1;
    const int known = fromStop ? columns - 1 - column : column;  // good cells before the gap
    // Record 0: the marker when the indicator is not a real reading and the gap begins next
    // to it, else the last good cell before the gap, else the indicator itself.
    Pdf417LineCodeword r0{};
    r0.cluster = static_cast<int8_t>(row % 3);
    int lineType = 2, inwards = 0;  // from the indicator's outer end to the line's start, 1/16 sample
    if (!RealIndicator(ind) && known < 2) {
        lineType = 1;
        r0.code = fromStop ? kCodeStop : kCodeStart;
        r0.column = fromStop ? s.columns + 1 : -2;
        r0.width = ind.width;
        inwards = -ind.width / 2;
    } else if (known > 0 && knownWidth / known > 0) {
        r0.code = w.Matrix[row][column - dir].value;
        r0.column = column - dir;
        r0.width = static_cast<int16_t>(knownWidth / known);
        inwards = r0.width / 2 + knownWidth;
    } else {
        if (!RealIndicator(ind)) return 0;
        r0.code = ind.value;
        r0.column = fromStop ? s.columns : -1;
        r0.width = ind.width;
        inwards = r0.width / 2;
    }
    r0.position = r0.width / 2;
    // The row's direction, or the line between its two row points when it has none.
    DirectionSet& d = AxisDirection(ctx, s.axis);
    const Pdf417RowDir& rd = st.RowDirection[row];
    if (rd.tan == 99999) {
        if (s.tan == 9999) return 0;
        d = DirectionSet{s.tan, s.sin, s.cos};
    } else {
        d = DirectionSet{rd.tan, rd.sin, rd.cos};
    }
    if (d.Cos == 0) return 0;
    const DirectionSet lineDirection = d;
    const int sense = ColumnSense(st, s) * dir;
    int y0 = 0, x0 = 0;
    Pdf417PointAlongLine(ctx, s.axis, sense, ind.y, ind.x, inwards, 16, y0, x0);
    // The gap plus two codewords after record 0's end.
    const int length = (r0.position + (missing + 2) * r0.width) / 16 + 2;  // pixels along the line
    const int extent = std::max(1, static_cast<int>(int64_t{length} * std::abs(d.Cos) / 1024));
    const int slope = (fromStop ? s.rightSlope : s.leftSlope) == 9999 ? 0 : (fromStop ? s.rightSlope : s.leftSlope);
    const int goal = s.dataShare < 102 ? 101 : 114;
    std::fill(st.CandidateCount, st.CandidateCount + kPdf417MaxColumns, 0);
    int bestCount = -1, bestPlaced = 0, bestBoth = 0, empty = 0;
    bool dropped[2] = {};  // the + and - sides of the search along the edge
    constexpr int kShiftOrder[5] = {0, 1, -1, 2, -2};
    for (int k = 0; k < 5 && empty < 5; ++k) {
        const int shift = kShiftOrder[k];
        if (shift != 0 && dropped[shift < 0]) continue;
        // One pixel across the rows per step, along the side's edge.
        int y = y0, x = x0;
        if (s.axis == 0) {
            y += shift;
            x += static_cast<int>(int64_t{shift} * slope / 1024);
        } else {
            x += shift;
            y += static_cast<int>(int64_t{shift} * slope / 1024);
        }
        d = lineDirection;
        if (Pdf417SampleLine(ctx, s.axis, sense, y, x, extent, 1) <= 10) {
            ++empty;
            continue;
        }
        s.lineSide = dir;
        w.Reader.LineDirection = dir;
        st.Line[0] = r0;
        if (Pdf417ReadLine(ctx, lineType, row) < 2) {
            ++empty;
            continue;
        }
        Pdf417RereadWeakLine(ctx, lineType, row);
        int li = -1, ri = -1;
        const int placed = Pdf417AssignLine(ctx, 1, row, li, ri, column, missing);
        const int count = placed + (li >= 0) + (ri >= 0);
        if (count > bestCount) {
            bestCount = count;
            bestPlaced = placed;
            bestBoth = li >= 0 && ri >= 0;
        } else if (shift != 0 && placed < bestPlaced) {
            dropped[shift < 0] = true;
        }
        const int withCandidates = Pdf417CountCandidateColumns(ctx, column, missing);
        if (bestPlaced * 128 / missing > goal || withCandidates * 128 / missing > goal) break;
    }
    st.FilledCells += Pdf417VoteLine(ctx, row);
    if (bestBoth) {
        Pdf417RowDir& r = st.RowDirection[row];
        if (bestCount > r.grade) {
            r.tan = lineDirection.Tan, r.sin = lineDirection.Sin, r.cos = lineDirection.Cos;
            r.grade = static_cast<uint8_t>(std::min(32, bestCount));
        }
    }
    return bestPlaced;
}

int Pdf417RescanMissing(EngineContext& ctx, int mode) {
    StackedWorkArea& w = ctx.Stacked;
    Pdf417Symbol& s = w.Symbol;
    Pdf417State& st = w.Pdf;
    const int base = std::max(0, s.firstRow);
    const int rows = std::min(s.firstRow + s.rows, kPdf417MaxRows) - base;
    if (rows <= 0 || s.columns <= 0) return 0;
    int empty = 0;
    Pdf417CountErasures(ctx, empty);
    const int filled = Pdf417CountFilledCells(ctx);
    auto status = [&](int r) { return st.RowStats[base + r].status; };
    auto steady = [&](int r) { return status(r) != 0 && st.RowDirection[base + r].grade == 32; };
    // The anchor: walking in from both ends, the first complete row or one with a direction
    // from both its indicators; else the row with the highest status.
    int anchor = -1;
    for (int k = 0; k <= (rows - 1) / 2 && anchor < 0; ++k)
        for (const int r : {k, rows - 1 - k})
            if (anchor < 0 && (status(r) == 200 || steady(r))) anchor = r;
    const bool byStatus = anchor < 0;
    if (byStatus) {
        anchor = 0;
        for (int r = 1; r < rows; ++r)
            if (status(r) > status(anchor)) anchor = r;
    }
    const Pdf417RowDir* remembered = nullptr;
    // From the anchor to the first row, then from the row after it to the last.
    for (int k = 0; k < rows; ++k) {
        const int r = k <= anchor ? anchor - k : k;
        if (k == anchor + 1) remembered = steady(anchor) || (byStatus && status(anchor) >= 100) ? &st.RowDirection[base + anchor] : nullptr;
        const int row = base + r;
        const Pdf417RowStat& rs = st.RowStats[row];
        Pdf417RowDir& dir = st.RowDirection[row];
        if (steady(r) || (byStatus && rs.status >= 100)) remembered = &dir;
        const bool visit = rs.status < 100 || (mode == 1 && rs.leastQuality <= 3);
        if (!visit) continue;
        if (dir.grade != 32 && remembered && remembered != &dir) {
            dir.tan = remembered->tan, dir.sin = remembered->sin, dir.cos = remembered->cos;
        }
        Pdf417RowGapInfo g;
        const int more = Pdf417RowGaps(ctx, row, mode == 1, g);
        if (more == 0) continue;
        const int preferred = more > 0 ? kSideLeft : kSideRight;
        bool can[2] = {};
        auto canStart = [&](int side) {
            return st.RowIndicators[side][row].value >= 0 || Pdf417InterpolateIndicator(ctx, row, side) == 0;
        };
        can[preferred] = canStart(preferred);
        const bool split = g.runLength >= 5;
        if (split || !can[preferred]) can[1 - preferred] = canStart(1 - preferred);
        const int gap = g.last - g.first + 1;
        int placed = 0, rescans = 0;
        if (split && can[0] && can[1]) {
            // The part before the run of good cells from the start side, the part after it
            // from the stop side.
            const int after = g.runStart + g.runLength;
            placed += Pdf417RescanGap(ctx, kSideLeft, row, g.first, g.widthBefore, g.runStart - g.first);
            placed += Pdf417RescanGap(ctx, kSideRight, row, g.last, g.widthAfter, g.last - after + 1);
            rescans = 1;
        } else {
            for (const int side : {preferred, 1 - preferred}) {
                if (!can[side]) continue;
                placed = side == kSideLeft ? Pdf417RescanGap(ctx, side, row, g.first, g.widthBefore, gap)
                                           : Pdf417RescanGap(ctx, side, row, g.last, g.widthAfter, gap);
                rescans = 1;
                break;
            }
        }
        if (!rescans) continue;
        if (placed == 0 && ctx.Linear.Road.LinearAreaDone) return 0;
        if (ctx.Trace.StopWord) return 0;
        if (Pdf417ScheduledCorrection(ctx, filled)) return 2;
    }
    return 1;
}

}  // namespace vistrel
