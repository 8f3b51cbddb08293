#include "symbologies/datamatrix/second/dm_border_refinements.h"

#include <algorithm>

#include "engine/context.h"
#include "engine/primitives/perspective.h"
#include "symbologies/datamatrix/dm_corners.h"
#include "symbologies/datamatrix/finder/dm_lines.h"
#include "symbologies/datamatrix/second/dm_points.h"

namespace vistrel {

void DmTurnThrough(EngineContext& ctx, ImagePoint& near, ImagePoint& far, ImagePoint crossing, ImagePoint end,
                   ImagePoint step, int positions, int module) {
    const ImagePoint shift = DmMinus(end, crossing);
    near = DmPlus(near, shift), far = DmPlus(far, shift);
    const int dn = DmLength(DmMinus(near, end)), df = DmLength(DmMinus(far, end));
    if (dn <= 0 || DmIsNoPoint(step)) return;
    const ImagePoint sp{step.x / 3, step.y / 3};
    const ImagePoint sq{static_cast<int>(int64_t{sp.x} * df / dn), static_cast<int>(int64_t{sp.y} * df / dn)};
    DmAlignPoint(ctx, near, far, sp, sq, positions, module);
}

bool DmPlaceCountedLine(EngineContext& ctx, const DmRefinement& r, bool row, int k, ImagePoint E, ImagePoint g0,
                        ImagePoint g1, int width, ImagePoint& near, ImagePoint& far) {
    const DmBorderPoints& s = r.table[0];
    const ImagePoint A = DmCorner(ctx.DataMatrix, kDmCornerA);
    const ImagePoint C0 = DmCross(s.rowNear, s.rowFar, s.columnNear, s.columnFar);
    const ImagePoint p1 = row ? s.rowNear : s.columnNear, p2 = row ? s.columnNear : s.rowNear;
    if (DmIsNoPoint(C0) || k < 1 || r.n < 1) return false;
    ImagePoint a, b;
    if (PerspectiveSidePoints(A.x, A.y, p1.x, p1.y, p2.x, p2.y, C0.x, C0.y, 2 * r.n - 1, 2 * k - 1, a, b) != 0)
        return false;
    const ImagePoint span = row ? DmMinus(s.rowFar, s.rowNear) : DmMinus(s.columnFar, s.columnNear);
    near = a, far = DmPlus(a, DmScaled(DmMinus(b, a), DmLength(span)));
    const ImagePoint crossing = DmCross(near, far, g0, g1);
    if (DmIsNoPoint(crossing) || DmIsNoPoint(DmMinus(far, near))) return false;
    DmTurnThrough(ctx, near, far, crossing, E, DmScaled(DmMinus(g1, g0), width), k / (2 * r.n) + 1, width);
    return true;
}

namespace {

// A line built through a crossing and what it showed.
struct Trial {
    bool set = false;
    int code = -1;
    int at = 0;  // the module position where it stands (its crossing's, counted from A)
    ImagePoint near, far;
    DmLineAnalysis a;
};

// q pulled back towards p until it lies on the image (p inside).
ImagePoint OnImage(const EngineContext& ctx, ImagePoint p, ImagePoint q) {
    for (int k = 0; k < 40 && !DmInsideImage(ctx, q); ++k)
        q = ImagePoint{p.x + (q.x - p.x) * 7 / 8, p.y + (q.y - p.y) * 7 / 8};
    return q;
}

// Scans the trial line from `start` and classifies it when it shows at least `threshold`
// widths: `count` modules a region, `offset` modules before the start. false when the line
// cannot be set up.
bool Verify(EngineContext& ctx, Trial& t, ImagePoint start, int count, int L, int offset, int threshold) {
    int* w = nullptr;
    const int k = DmLineWidths(ctx, start, t.far, w);
    t.code = -1;
    t.a = DmLineAnalysis{};
    if (k >= std::max(threshold, 3)) t.code = DmAnalyseClockLineFrom(w, k, count, L, start, t.far, offset, t.a);
    return k >= 0;
}

// A line through crossing c running along v, its far end where the symbol's surroundings turn
// blank, turned about the crossing point (its far end stepped along `across` by a third of the
// crossing's module), verified from there with `offset` modules before it. false when the
// border walk fails.
bool CrossingTrial(EngineContext& ctx, const DmRefinement& r, const DmCrossingRecord& c, ImagePoint v,
                   ImagePoint across, int L, int offset, int at, int positions, Trial& t) {
    t = Trial{};
    t.set = true, t.at = at, t.near = c.point;
    if (!DmInsideImage(ctx, c.point)) return false;
    const ImagePoint q = OnImage(ctx, c.point, DmPlus(c.point, v));
    t.far = DmFindBorderPoint(ctx, c.point, q, q);
    if (DmIsNoPoint(t.far)) return false;
    DmAlignPoint(ctx, t.near, t.far, ImagePoint{0, 0}, DmScaled(across, c.width / 3), positions, c.width);
    Verify(ctx, t, t.near, r.n, L, offset, r.n / 2);
    return true;
}

// The trial of the other direction through crossing c of a stop line (fromRow: of the row line;
// the trial then runs parallel to the column line from the row line on).
bool StopLineTrial(EngineContext& ctx, const DmRefinement& r, bool fromRow, const DmCrossingRecord& c, int divisor,
                   Trial& t) {
    const DmBorderPoints& s = r.table[0];
    const ImagePoint C0 = DmCross(s.rowNear, s.rowFar, s.columnNear, s.columnFar);
    const ImagePoint v = fromRow ? DmMinus(s.columnFar, C0) : DmMinus(s.rowFar, C0);
    const ImagePoint across = fromRow ? DmMinus(s.rowFar, s.rowNear) : DmMinus(s.columnFar, s.columnNear);
    const int L = DmLength(fromRow ? r.stepAB : r.stepAD);
    return CrossingTrial(ctx, r, c, v, across, L, r.n, c.position, c.position / std::max(divisor, 1) + 1, t);
}

void Store(DmRefinement& r, bool row, int index, const Trial& t) {
    if (index < 0 || index >= kDmBoundaryLines) return;
    (row ? r.table[index].rowNear : r.table[index].columnNear) = t.near;
    (row ? r.table[index].rowFar : r.table[index].columnFar) = t.far;
}

bool Stored(const DmRefinement& r, bool row, int index) {
    if (index < 0 || index >= kDmBoundaryLines) return false;
    return !DmIsNoPoint(row ? r.table[index].rowFar : r.table[index].columnFar);
}

// Takes a table entry as the line of one direction.
void TakeEntry(DmRefinement& r, bool row, int index) {
    if (row) r.lines.rowNear = r.table[index].rowNear, r.lines.rowFar = r.table[index].rowFar;
    else r.lines.columnNear = r.table[index].columnNear, r.lines.columnFar = r.table[index].columnFar;
}

// A verified trial that counts the whole symbol in its direction: the far border across it (the
// row line's far border when the trial runs parallel to the column line) is placed at that
// count through the trial's end. false when it cannot be placed.
bool PlaceFromTrial(EngineContext& ctx, DmRefinement& r, bool rowBorder, const Trial& t) {
    ImagePoint near, far;
    if (!DmPlaceCountedLine(ctx, r, rowBorder, t.a.modules, t.a.end, t.near, t.far, t.a.pairWidth, near, far))
        return false;
    (rowBorder ? r.lines.rowNear : r.lines.columnNear) = near;
    (rowBorder ? r.lines.rowFar : r.lines.columnFar) = far;
    (rowBorder ? r.nAB : r.nAD) = t.a.modules;
    return true;
}

// With the far border of one direction placed through the end of trial t, the other direction is
// counted along that border from t's end (t.at modules before it), and no less than the stop
// line along it counted; the other far border goes through the end of the longer count when the
// two sizes are plausible together. 0 when the counts agree, 1 when they differ, else -1.
int CompleteOther(EngineContext& ctx, DmRefinement& r, bool rowBorder, const Trial& t, int count) {
    const ImagePoint far = rowBorder ? r.lines.rowFar : r.lines.columnFar;
    const int size = rowBorder ? r.nAB : r.nAD;
    Trial along;
    along.far = far;
    if (!Verify(ctx, along, t.a.end, count, DmLength(rowBorder ? r.stepAD : r.stepAB), t.at, r.n / 2))
        return kDmBordersNone;
    const DmLineAnalysis& own = rowBorder ? r.test.row : r.test.column;
    const bool verified = along.a.modules >= own.modules;
    const int other = verified ? along.a.modules : own.modules;
    if (other <= 0 || size >= 2 * other) return kDmBordersNone;
    const DmBorderPoints& s = r.table[0];
    const ImagePoint g0 = verified ? t.a.end : (rowBorder ? s.rowNear : s.columnNear);
    const ImagePoint g1 = verified ? far : (rowBorder ? s.rowFar : s.columnFar);
    const DmLineAnalysis& by = verified ? along.a : own;
    ImagePoint near2, far2;
    if (!DmPlaceCountedLine(ctx, r, !rowBorder, other, by.end, g0, g1, by.pairWidth, near2, far2))
        return kDmBordersNone;
    (rowBorder ? r.lines.columnNear : r.lines.rowNear) = near2;
    (rowBorder ? r.lines.columnFar : r.lines.rowFar) = far2;
    (rowBorder ? r.nAD : r.nAB) = other;
    return size == other ? kDmBordersFinal : kDmBordersEqualise;
}

}  // namespace

int DmRefineFromAlignmentLine(EngineContext& ctx, DmRefinement& r) {
    const bool rowK = r.test.rowCode == 1;  // the row line counts along AD
    const DmLineAnalysis& K = rowK ? r.test.row : r.test.column;
    const DmLineAnalysis& O = rowK ? r.test.column : r.test.row;
    const int cK = K.modules, n = r.n;
    if (cK <= n) return kDmBordersNone;
    const DmBorderPoints& s = r.table[0];
    const ImagePoint C0 = DmCross(s.rowNear, s.rowFar, s.columnNear, s.columnFar);
    const ImagePoint oStep = rowK ? r.stepAD : r.stepAB, kStep = rowK ? r.stepAB : r.stepAD;
    DmBorderPoints& b = r.lines;
    ImagePoint& oNear = rowK ? b.columnNear : b.rowNear;
    ImagePoint& oFar = rowK ? b.columnFar : b.rowFar;
    int& kCount = rowK ? r.nAD : r.nAB;  // counted along the alignment line
    int& oCount = rowK ? r.nAB : r.nAD;
    // The far border across K through K's end, scanned: it counts O's direction.
    DmTurnThrough(ctx, oNear, oFar, C0, K.end, oStep, cK / (2 * n) + 1, DmLength(oStep));
    int* w = nullptr;
    const ImagePoint start = DmMinus(oNear, DmHalf(kStep));
    const int k = DmLineWidths(ctx, start, oFar, w);
    DmLineAnalysis border;
    if (k >= std::max(n, 3)) DmAnalyseClockLine(w, k, n, DmLength(kStep), start, oFar, border);
    // The size of O's direction and a point on K's far border: the scanned border's count when
    // it is plausible (more than O counted and more than half of cK), else O's own count.
    const DmLineAnalysis* by = nullptr;
    ImagePoint g0 = start, g1 = oFar;
    if (border.modules == cK || (border.modules > O.modules && cK < 2 * border.modules)) {
        by = &border;
    } else if (cK < 2 * O.modules) {
        by = &O;
        g0 = rowK ? s.columnNear : s.rowNear, g1 = rowK ? s.columnFar : s.rowFar;
    }
    Trial t;
    if (by == nullptr) {
        // Lines through K's inner crossings across the symbol: the first that counts more than
        // half of cK gives the size.
        for (int i = 0; i + 2 < K.crossings && by == nullptr; ++i) {
            if (!StopLineTrial(ctx, r, rowK, K.crossing[i], 2 * n, t)) return kDmBordersNone;
            Store(r, !rowK, i + 1, t);
            if (cK < 2 * t.a.modules) by = &t.a, g0 = t.near, g1 = t.far;
        }
        if (by == nullptr) return kDmBordersNone;
    }
    ImagePoint near, far;
    if (!DmPlaceCountedLine(ctx, r, rowK, by->modules, by->end, g0, g1, by->pairWidth, near, far))
        return kDmBordersNone;
    (rowK ? b.rowNear : b.columnNear) = near;
    (rowK ? b.rowFar : b.columnFar) = far;
    kCount = cK, oCount = by->modules;
    return oCount == cK ? kDmBordersFinal : kDmBordersEqualise;
}

int DmRefineBothCrossings(EngineContext& ctx, DmRefinement& r) {
    Trial found[2];  // [0] through the row line's crossings, [1] through the column line's
    for (int side = 0; side < 2; ++side) {
        const bool fromRow = side == 0;
        const DmLineAnalysis& line = fromRow ? r.test.row : r.test.column;
        for (int i = 0; i < line.crossings; ++i) {
            Trial t;
            if (!StopLineTrial(ctx, r, fromRow, line.crossing[i], 2 * r.n, t)) return kDmBordersNone;
            Store(r, !fromRow, i + 1, t);
            if (t.code == 1) {
                found[side] = t;
                break;
            }
        }
    }
    // A trial through the row line's crossings runs parallel to the column line and counts AB:
    // it places the row line's far border.
    const bool rowDone = found[0].code == 1 && PlaceFromTrial(ctx, r, true, found[0]);
    const bool columnDone = found[1].code == 1 && PlaceFromTrial(ctx, r, false, found[1]);
    if (rowDone && columnDone) return kDmBordersFinal;
    if (rowDone || columnDone) return CompleteOther(ctx, r, rowDone, rowDone ? found[0] : found[1], r.n / 2);
    // Nothing spans the symbol: the last boundaries crossed give the counts, the lines there the
    // borders, and the size follows from the region size.
    const DmLineAnalysis &row = r.test.row, &column = r.test.column;
    if (row.crossings > 0 && Stored(r, false, row.crossings))
        r.nAD = row.crossing[row.crossings - 1].position, TakeEntry(r, false, row.crossings);
    if (column.crossings > 0 && Stored(r, true, column.crossings))
        r.nAB = column.crossing[column.crossings - 1].position, TakeEntry(r, true, column.crossings);
    return r.nAB == r.n && r.nAD == r.n ? kDmBordersNone : kDmBordersByRegion;
}

int DmRefineFromCrossings(EngineContext& ctx, DmRefinement& r) {
    const bool fromRow = r.test.rowCode == 2;
    const DmLineAnalysis& K = fromRow ? r.test.row : r.test.column;
    const DmLineAnalysis& O = fromRow ? r.test.column : r.test.row;
    const int divisor = O.crossings > 0 ? 2 * r.n : r.n;
    Trial size, best;
    bool sizeAcross = true;  // the size trial runs across K (it places K's far border)
    for (int i = 0; i < K.crossings; ++i) {
        Trial t;
        if (!StopLineTrial(ctx, r, fromRow, K.crossing[i], divisor, t)) return kDmBordersNone;
        Store(r, !fromRow, i + 1, t);
        if (t.code == 0 || t.code == 1) {
            size = t;
            break;
        }
        if (!best.set || t.a.modules > best.a.modules) best = t;
    }
    if (!size.set && best.set && best.a.crossings > 0) {
        // Along the longest trial's own crossings: lines parallel to K from that trial on.
        const DmBorderPoints& s = r.table[0];
        const ImagePoint C0 = DmCross(s.rowNear, s.rowFar, s.columnNear, s.columnFar);
        const ImagePoint v = fromRow ? DmMinus(s.rowFar, C0) : DmMinus(s.columnFar, C0);
        const int L = DmLength(fromRow ? r.stepAD : r.stepAB);
        for (int j = 0; j < best.a.crossings; ++j) {
            DmCrossingRecord c = best.a.crossing[j];
            const int at = c.position + r.n;
            Trial t;
            if (!CrossingTrial(ctx, r, c, v, DmMinus(best.far, best.near), L, best.at, at, at / (2 * r.n) + 1, t))
                return kDmBordersNone;
            Store(r, fromRow, at / r.n, t);
            if (t.code == 1) {
                size = t, sizeAcross = false;
                break;
            }
        }
    }
    if (size.set) {
        // The trial across K (from K's crossings) counts the direction across K and ends on its far border.
        const bool rowBorder = fromRow == sizeAcross;
        if (!PlaceFromTrial(ctx, r, rowBorder, size)) return kDmBordersNone;
        return CompleteOther(ctx, r, rowBorder, size, r.n);
    }
    // No trial spans the symbol: the last boundaries crossed give the counts.
    if (K.crossings > 0 && Stored(r, !fromRow, K.crossings)) {
        (fromRow ? r.nAD : r.nAB) = K.crossing[K.crossings - 1].position;
        TakeEntry(r, !fromRow, K.crossings);
    }
    if (best.set && best.a.crossings > 0 && Stored(r, fromRow, best.a.crossings + 1)) {
        (fromRow ? r.nAB : r.nAD) = best.a.crossing[best.a.crossings - 1].position + r.n;
        TakeEntry(r, fromRow, best.a.crossings + 1);
    }
    return r.nAB != r.n || r.nAD != r.n ? kDmBordersByRegion : kDmBordersNone;
}

int DmRefineSingleCrossing(EngineContext& ctx, DmRefinement& r) {
    // For each line with a single crossing, the line of the other direction through it; its own
    // crossings (counted from n) are the boundaries of that direction further out.
    Trial through[2];  // [0] through the row line's crossing (parallel to the column line)
    for (int side = 0; side < 2; ++side) {
        const bool fromRow = side == 0;
        const DmLineAnalysis& line = fromRow ? r.test.row : r.test.column;
        if ((fromRow ? r.test.rowCode : r.test.columnCode) != 3 || line.crossings < 1) continue;
        if (!StopLineTrial(ctx, r, fromRow, line.crossing[0], 1 << 20, through[side])) return kDmBordersNone;
    }
    int counts[2] = {r.n, r.n};  // [0] nAB (placed from through[0]'s crossings), [1] nAD
    bool fixed[2] = {false, false};
    for (int side = 0; side < 2; ++side) {
        const Trial& t = through[side];
        if (!t.set) continue;
        const bool rowBorder = side == 0;
        const int L = DmLength(rowBorder ? r.stepAD : r.stepAB);
        for (int j = t.a.crossings - 1; j >= 0 && !fixed[side]; --j) {
            const DmCrossingRecord& c = t.a.crossing[j];
            const int k = r.n + c.position;
            Trial placed;
            placed.at = k;
            if (!DmPlaceCountedLine(ctx, r, rowBorder, k, c.point, t.near, t.far, c.width, placed.near, placed.far))
                continue;
            const ImagePoint q = OnImage(ctx, c.point, placed.far);
            placed.far = DmFindBorderPoint(ctx, c.point, q, q);
            if (DmIsNoPoint(placed.far)) return kDmBordersNone;
            Verify(ctx, placed, c.point, r.n, L, t.at, r.n / 2);
            if (placed.code != 1) continue;
            fixed[side] = true, counts[side] = k;
            (rowBorder ? r.lines.rowNear : r.lines.columnNear) = placed.near;
            (rowBorder ? r.lines.rowFar : r.lines.columnFar) = placed.far;
            // The far border counted across the whole symbol: with no line through a crossing of
            // the other direction, its end places the other far border.
            ImagePoint near, far;
            if (!through[1 - side].set && placed.a.modules > r.n &&
                DmPlaceCountedLine(ctx, r, !rowBorder, placed.a.modules, placed.a.end, c.point, placed.far,
                                   placed.a.pairWidth, near, far)) {
                counts[1 - side] = placed.a.modules;
                (rowBorder ? r.lines.columnNear : r.lines.rowNear) = near;
                (rowBorder ? r.lines.columnFar : r.lines.rowFar) = far;
            }
        }
        if (!fixed[side] && t.a.crossings > 0) {
            // No verified border: the outermost boundary of the line through the crossing.
            const DmCrossingRecord& c = t.a.crossing[t.a.crossings - 1];
            ImagePoint near, far;
            if (DmPlaceCountedLine(ctx, r, rowBorder, r.n + c.position, c.point, t.near, t.far, c.width, near, far)) {
                counts[side] = r.n + c.position;
                (rowBorder ? r.lines.rowNear : r.lines.columnNear) = near;
                (rowBorder ? r.lines.rowFar : r.lines.columnFar) = far;
            }
        }
    }
    r.nAB = counts[0], r.nAD = counts[1];
    if (std::max(r.nAB, r.nAD) >= 2 * std::min(r.nAB, r.nAD) && r.nAB != r.nAD) return kDmBordersNone;
    if (fixed[0] && fixed[1]) return kDmBordersFinal;
    if (r.nAB <= r.n || r.nAD <= r.n) return kDmBordersNone;
    return fixed[0] || fixed[1] ? kDmBordersEqualise : kDmBordersByRegion;
}

}  // namespace vistrel
