// The rows of a stacked GS1 DataBar in the picture: where each stored row was read, the order
// of the rows across the bars, and the four corners of a symbol assembled from several rows.
#include <algorithm>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/bar_edge.h"
#include "engine/primitives/fixed_trig.h"
#include "symbologies/linear/databar/databar_reader.h"
#include "symbologies/linear/road/line_checks.h"
#include "symbologies/linear/road/linear_decoder.h"

namespace vistrel {

namespace {

// The row's middle across the bars: its row for row-wise lines, its column for column-wise.
int Across(const DataBarSegmentSet& s, int dir) {
    return dir == 1 ? (s.RowEnds[1] + s.RowEnds[3]) / 2 : (s.RowEnds[0] + s.RowEnds[2]) / 2;
}

bool HoldsFirstPair(const DataBarSegmentSet& s) {
    for (int i = 0; i < s.Count; ++i)
        if (s.Pairs[i].Finder == kDataBarFinderA) return true;
    return false;
}

// A row end moved along its bar edge to the bar's end outwards (smaller across the bars for
// `top`, larger otherwise); kept where no edge is traced. A row printed up to the picture's
// border ends where the tracer cannot start: its outer bar's inner edge (at `inner`) is
// traced instead, from within the tracer's reach of the border.
void TraceOutwards(EngineContext& ctx, int dir, int sense, bool top, int& y, int& x, const int* inner) {
    auto trace = [&](int ty, int tx) {
        if (dir == 1) ty = std::clamp(ty, ctx.Linear.LinearScanRowLimits[0] + 4, ctx.Linear.LinearScanRowLimits[1] - 3);
        else tx = std::clamp(tx, 5, ctx.Geometry.ImageWidth - 6);
        return TraceBarEdge(ctx, dir, -sense, ty, tx, ctx.Geometry.ImageHeight) >= 0;
    };
    if (!trace(y, x) && !trace(inner[0], inner[1])) return;
    const BarEdgeTrace& e = ctx.BarEdge;
    y = top ? e.FirstEndRow : e.SecondEndRow;
    x = top ? e.FirstEndColumn : e.SecondEndColumn;
}

// A symbol of one row: its corners as traced at its first and last bars (the stored corners,
// in reading order), in place of the line's, whose first edge is the candidate's finder bar.
int SingleRowCorners(EngineContext& ctx) {
    LinearWorkArea& lin = ctx.Linear;
    const int* s = lin.Road.StoredCorners;  // TL, TR, BL, BR
    if (s[0] == 9999) return 0;
    const int order[4] = {0, 2, 1, 3};  // the record's TL, BL, TR, BR
    SymbolInfo* record = ctx.Source.WorkRecord;
    for (int c = 0; c < 4; ++c) {
        lin.LinearCorners[2 * c] = s[2 * order[c]];
        lin.LinearCorners[2 * c + 1] = s[2 * order[c] + 1];
        if (record) {
            (*record)[14 + 2 * c] = s[2 * order[c]];
            (*record)[15 + 2 * c] = s[2 * order[c] + 1];
        }
    }
    return 0;
}

}  // namespace

void DataBarRecordRow(EngineContext& ctx, int dir, int sense, int y, int x, const int* list, int count,
                      int start) {
    DataBarState& db = ctx.Linear.DataBar;
    // (A symbol read whole on the line filed nothing: the stored set is an earlier line's.)
    if (db.StoredSet < 0 || db.StoredSet >= db.Store.Count || db.DataBarPairsRead <= 0 || db.WholeLineDirection != 0)
        return;
    int sdy = 0, sdx = 0, edy = 0, edx = 0;
    int idy = 0, idx = 0, jdy = 0, jdx = 0;
    const int end = start + DataBarSymbolLength(ctx, count - start);
    if (!ElementToPoint(ctx, kKindDataBar, start, list, count, dir, sense, sdy, sdx) ||
        !ElementToPoint(ctx, kKindDataBar, end, list, count, dir, sense, edy, edx) ||
        !ElementToPoint(ctx, kKindDataBar, start + 1, list, count, dir, sense, idy, idx) ||
        !ElementToPoint(ctx, kKindDataBar, end - 1, list, count, dir, sense, jdy, jdx))
        return;
    DataBarSegmentSet& s = db.Store.Sets[db.StoredSet];
    const int ends[4][2] = {{sdy, sdx}, {edy, edx}, {idy, idx}, {jdy, jdx}};
    int* points[4] = {s.RowEnds, s.RowEnds + 2, s.RowInner, s.RowInner + 2};
    for (int k = 0; k < 4; ++k) {
        points[k][0] = y + ends[k][0];
        points[k][1] = x + ends[k][1];
    }
    s.HasEnds = 1;
    s.EndsPairs = db.DataBarPairsRead;
    s.Sense = db.LineOrder < 0 ? -sense : sense;
    // The row holding the first pair lies before every other row of its symbol.
    int first = -1;
    for (int i = 0; i < db.Store.Count; ++i)
        if (HoldsFirstPair(db.Store.Sets[i]) && db.Store.Sets[i].HasEnds) first = i;
    if (db.DataBarStackingOrder != 0 || first < 0) return;
    for (int i = 0; i < db.Store.Count; ++i) {
        const DataBarSegmentSet& other = db.Store.Sets[i];
        if (i == first || !other.HasEnds || HoldsFirstPair(other)) continue;
        const int a = Across(db.Store.Sets[first], dir), b = Across(other, dir);
        if (a != b) {
            db.DataBarStackingOrder = a < b ? 1 : -1;
            return;
        }
    }
}

int DataBarLineDirection(EngineContext& ctx, int sense) {
    const DataBarState& db = ctx.Linear.DataBar;
    const DataBarSegmentStore& store = db.Store;
    auto used = [&db, &store](int i) { return i >= 0 && i < store.Count && (db.UsedSets & (1u << i)); };
    int d = db.WholeLineDirection;
    const int first = db.FirstRowSet;
    if (d == 0 && used(first) && first != db.RowSet && store.Sets[first].Sense != 0)
        d = store.Sets[first].Sense * db.SetOrder[first] * (sense < 0 ? -1 : 1);
    else if (d == 0 && used(db.RowSet))
        d = db.SetOrder[db.RowSet] * db.LineOrder;
    ctx.Linear.Road.LineDirection = d < 0 ? -1 : 1;
    return d;
}

int DataBarRowScanSide(const EngineContext& ctx, int dir) {
    const DataBarState& db = ctx.Linear.DataBar;
    if (db.DataBarMode == 1) {
        // An Omnidirectional half read: the other half lies beyond the row on the side where
        // the line's reading direction and the character after its finder point.
        const LinearRoadState& road = ctx.Linear.Road;
        const bool same = (road.SampleSense > 0 && road.LineDirection > 0) ||
                          (road.SampleSense < 0 && road.LineDirection < 0);
        const int side = same == (DataBarHalfFlag(ctx) == 0) ? 1 : -1;
        return dir == 1 ? -side : side;
    }
    if (db.DataBarMode != 3) return 0;
    if (!(db.DataBarPlacedEnds & 1)) return db.DataBarStackingOrder < 0 ? 1 : db.DataBarStackingOrder > 0 ? -1 : 0;
    if (db.DataBarStackingOrder != 0) return db.DataBarStackingOrder;
    // Only the first row is placed: the symbol reads along the line when its first finder
    // lay forwards on a line of positive sense; the next rows then follow below (row-wise
    // lines) or to the left (column-wise lines).
    for (int i = 0; i < db.Store.Count; ++i) {
        const DataBarSegmentSet& s = db.Store.Sets[i];
        if (!s.HasEnds || s.Count <= 0 || s.Pairs[0].Finder != kDataBarFinderA) continue;
        const int along = (s.Pairs[0].Orient > 0) == (s.Sense > 0) ? 1 : -1;
        return dir == 1 ? -along : along;
    }
    return 0;
}

int DataBarCheckRowOrder(EngineContext& ctx, int dir) {
    const DataBarState& db = ctx.Linear.DataBar;
    const DataBarSegmentStore& store = db.Store;
    auto placed = [&](int i) { return i >= 0 && i < store.Count && (db.UsedSets & (1u << i)) && store.Sets[i].HasEnds; };
    const int ref = db.FirstRowSet, last = db.LastRowSet;
    if (!placed(ref)) return 1;
    // The way the rows run: as known for the area, else from the first row to the last.
    int order = db.DataBarStackingOrder;
    if (order == 0 && placed(last) && Across(store.Sets[last], dir) != Across(store.Sets[ref], dir))
        order = Across(store.Sets[last], dir) > Across(store.Sets[ref], dir) ? 1 : -1;
    if (order == 0) return 1;
    const DataBarSegmentSet& r = store.Sets[ref];
    auto along = [dir](const DataBarSegmentSet& s) {
        return dir == 1 ? (s.RowEnds[0] + s.RowEnds[2]) / 2 : (s.RowEnds[1] + s.RowEnds[3]) / 2;
    };
    const int64_t tan = (dir == 1 ? ctx.Direction.YMajor : ctx.Direction.XMajor).Tan;
    // A row is at least 34 modules high: a set less than half that away from the first row is
    // a read of that row on another line (a pair pattern is 49 modules long).
    const int64_t length = std::abs(r.RowEnds[dir == 1 ? 0 : 1] - r.RowEnds[dir == 1 ? 2 : 3]);
    const int64_t sameRow = length * 17 / (49 * std::max(1, r.Count));
    for (int i = 0; i < store.Count; ++i) {
        if (i == ref || !placed(i)) continue;
        // The first row's middle carried along the scan slope to this row's middle.
        const int64_t projected = Across(r, dir) + (along(store.Sets[i]) - along(r)) * tan / 1024;
        const int64_t off = Across(store.Sets[i], dir) - projected;
        if (std::abs(off) >= sameRow && off * order < 0) return 0;
    }
    return 1;
}

int DataBarStackedCorners(EngineContext& ctx, int dir, int sense) {
    LinearWorkArea& lin = ctx.Linear;
    DataBarState& db = lin.DataBar;
    const DataBarSegmentStore& store = db.Store;
    db.RowsCornered = 0;
    int top = -1, bottom = -1, rows = 0;
    for (int i = 0; i < store.Count; ++i) {
        if (!(db.UsedSets & (1u << i)) || !store.Sets[i].HasEnds) continue;
        ++rows;
        if (top < 0 || Across(store.Sets[i], dir) < Across(store.Sets[top], dir)) top = i;
        if (bottom < 0 || Across(store.Sets[i], dir) > Across(store.Sets[bottom], dir)) bottom = i;
    }
    if (rows < 2 || top == bottom) return SingleRowCorners(ctx);
    // The rows run from the one holding the first place to the one holding the last.
    const int first = db.FirstRowSet, last = db.LastRowSet;
    int order = 0;
    if (first >= 0 && last >= 0 && first != last && store.Sets[first].HasEnds && store.Sets[last].HasEnds)
        order = Across(store.Sets[first], dir) < Across(store.Sets[last], dir) ? 1 : -1;
    if (order == 0) order = db.DataBarStackingOrder;
    // Else by the way the symbol reads along the lines: read forwards in their positive sense,
    // its rows follow each other downwards (row-wise lines) or leftwards (column-wise ones).
    if (order == 0 && store.Places[0].Finder >= 0) order = dir == 1 ? -store.SymbolSense : store.SymbolSense;
    if (order == 0) return 0;
    db.DataBarStackingOrder = order;
    // Each row's two ends, in the picture: p[0] and p[1] of the top row, p[2] and p[3] of the
    // bottom row, the first of each pair the one to the left (row-wise lines) or below.
    int p[4][2];  // (x, y)
    for (int r = 0; r < 2; ++r) {
        const DataBarSegmentSet& s = store.Sets[r == 0 ? top : bottom];
        int y1 = s.RowEnds[0], x1 = s.RowEnds[1], y2 = s.RowEnds[2], x2 = s.RowEnds[3];
        TraceOutwards(ctx, dir, sense, r == 0, y1, x1, s.RowInner);
        TraceOutwards(ctx, dir, sense, r == 0, y2, x2, s.RowInner + 2);
        const bool swap = dir == 1 ? y1 < y2 : x1 > x2;
        p[2 * r][0] = swap ? x2 : x1;
        p[2 * r][1] = swap ? y2 : y1;
        p[2 * r + 1][0] = swap ? x1 : x2;
        p[2 * r + 1][1] = swap ? y1 : y2;
    }
    // Top-left, top-right, bottom-left, bottom-right; turned half round when the rows run
    // the other way.
    int* tl = p[0];
    int* tr = p[1];
    int* bl = p[2];
    int* br = p[3];
    if (order < 0) {
        std::swap(tl, br);
        std::swap(tr, bl);
    }
    const int64_t num = dir == 1 ? tr[0] - tl[0] : tr[1] - tl[1];
    const int64_t den = dir == 1 ? tr[1] - tl[1] : tr[0] - tl[0];
    const int slope = den == 0 ? 0 : static_cast<int>(std::clamp<int64_t>(num * 1024 / den, -1773, 1773));
    const int a = FixedTrig(ctx, 3, slope);
    const int m = a == kFixedTrigNone ? 0 : (a + 5) / 10;
    int angle = dir == 1 ? (order < 0 ? 90 - m : 270 - m) : (order < 0 ? m + 180 : m);
    angle = ((angle % 360) + 360) % 360;
    const int* corners[4] = {tl, bl, tr, br};  // the record's order
    const int* reading[4] = {tl, tr, bl, br};  // the order of the stored corners
    SymbolInfo* record = ctx.Source.WorkRecord;
    for (int c = 0; c < 4; ++c) {
        lin.Road.StoredCorners[2 * c] = reading[c][0];
        lin.Road.StoredCorners[2 * c + 1] = reading[c][1];
        lin.LinearCorners[2 * c] = corners[c][0];
        lin.LinearCorners[2 * c + 1] = corners[c][1];
        if (record) {
            (*record)[14 + 2 * c] = corners[c][0];
            (*record)[15 + 2 * c] = corners[c][1];
        }
    }
    if (record) (*record)[12] = angle;
    db.RowsCornered = 1;
    return 1;
}

}  // namespace vistrel
