#include <cstring>

#include "engine/context.h"
#include "symbologies/linear/databar/databar_data.h"
#include "symbologies/linear/databar/databar_reader.h"
#include "symbologies/linear/databar/databar_tables.h"

namespace vistrel {

namespace {

bool SameChar(const DataBarLineChar& a, const DataBarLineChar& b) { return a.Value == b.Value; }

bool SamePair(const DataBarLinePair& a, const DataBarLinePair& b) {
    return a.Finder == b.Finder && a.Orient == b.Orient && a.Side == b.Side && SameChar(a.Left, b.Left) &&
           SameChar(a.Right, b.Right);
}

// 1 when the first `count` pairs of a and b agree.
bool SamePrefix(const DataBarSegmentSet& a, const DataBarSegmentSet& b, int count) {
    for (int i = 0; i < count; ++i)
        if (!SamePair(a.Pairs[i], b.Pairs[i])) return false;
    return true;
}

// Whether `big` holds `small` (a character `small` lacks matches any).
bool PairCovers(const DataBarLinePair& big, const DataBarLinePair& small) {
    return big.Finder == small.Finder && big.Orient == small.Orient && big.Side == small.Side &&
           (small.Left.Value < 0 || small.Left.Value == big.Left.Value) &&
           (small.Right.Value < 0 || small.Right.Value == big.Right.Value);
}

// Whether the pairs of `small` stand, one after another, somewhere in `big`.
bool RunCovers(const DataBarSegmentSet& big, const DataBarSegmentSet& small) {
    for (int o = 0; o + small.Count <= big.Count; ++o) {
        bool all = true;
        for (int i = 0; i < small.Count && all; ++i) all = PairCovers(big.Pairs[o + i], small.Pairs[i]);
        if (all) return true;
    }
    return false;
}

// The pairs of a row as a line from its other end reads them.
DataBarSegmentSet Reversed(const DataBarSegmentSet& line) {
    DataBarSegmentSet r = line;
    for (int i = 0; i < line.Count; ++i) {
        const DataBarLinePair& p = line.Pairs[line.Count - 1 - i];
        r.Pairs[i].Finder = p.Finder;
        r.Pairs[i].Orient = -p.Orient;
        r.Pairs[i].Side = p.Side;
        r.Pairs[i].Left = p.Right;
        r.Pairs[i].Right = p.Left;
    }
    return r;
}

int KnownChars(const DataBarSegmentSet& s) {
    int n = 0;
    for (int i = 0; i < s.Count; ++i) n += (s.Pairs[i].Left.Value >= 0) + (s.Pairs[i].Right.Value >= 0);
    return n;
}

// The outer and inner characters of an Omnidirectional pair.
const DataBarLineChar& Outer(const DataBarLinePair& p) { return p.Orient > 0 ? p.Left : p.Right; }
const DataBarLineChar& Inner(const DataBarLinePair& p) { return p.Orient > 0 ? p.Right : p.Left; }

int Weighted(const DataBarLineChar& c, int row) {
    int s = 0;
    for (int j = 0; j < 8; ++j) s += c.Modules[j] * DataBarOmniWeights[8 * row + j];
    return s;
}

}  // namespace

int DataBarOmniCheck(EngineContext& ctx, const DataBarLinePair& l, const DataBarLinePair& r) {
    int s = (Weighted(Outer(l), 0) + Weighted(Inner(l), 1) + Weighted(Outer(r), 2) + Weighted(Inner(r), 3)) % 79;
    if (s > 7) ++s;
    if (s > 71) ++s;
    if (l.Finder != s / 9 || r.Finder != s % 9) return -1;
    const int64_t left = static_cast<int64_t>(Outer(l).Value) * 1597 + Inner(l).Value;
    const int64_t right = static_cast<int64_t>(Outer(r).Value) * 1597 + Inner(r).Value;
    int linkage = 0;
    const int len = DataBarOmniData(left, right, ctx.Symbol.SymbolData, kDataBufferSize, linkage);
    if (len <= 0) return -1;
    ctx.Linear.Road.CompositeLinkFlag = linkage;
    ctx.Symbol.DataLength = len;
    return len;
}

int DataBarStoreSegments(EngineContext& ctx, const DataBarSegmentSet& line) {
    DataBarState& db = ctx.Linear.DataBar;
    DataBarSegmentStore& store = db.Store;
    db.StoredSet = db.RowSet = -1;
    db.LineOrder = 0;
    if (line.Count <= 0) return -1;
    // The row of the line: set i, met in its order (+1) or from its other end (-1).
    auto rowIs = [&db](int i, int order) {
        db.RowSet = i;
        db.LineOrder = order;
    };
    const DataBarSegmentSet other = Reversed(line);
    for (int i = 0; i < store.Count; ++i) {
        DataBarSegmentSet& s = store.Sets[i];
        // The same row, read from either end.
        if (s.Count == line.Count && (SamePrefix(s, line, line.Count) || SamePrefix(s, other, line.Count))) {
            ++s.Repeat;
            db.StoredSet = i;
            rowIs(i, SamePrefix(s, line, line.Count) ? 1 : -1);
            return i;
        }
        // A part of a stored row (a line that began or ended inside it, or lost a character
        // there) adds nothing; a line holding a whole stored part takes its place.
        if (RunCovers(s, line) || RunCovers(s, other)) {
            rowIs(i, RunCovers(s, line) ? 1 : -1);
            return -1;
        }
        if (RunCovers(line, s) || RunCovers(other, s)) {
            s = line;
            s.Repeat = 1;
            db.StoredSet = i;
            rowIs(i, 1);
            return -1;
        }
    }
    if (store.Count >= kDataBarSegmentSets) {
        // A full store: the line takes the place of a set read once that knows fewer
        // characters (a row cut short or read with a character missing).
        int weakest = -1;
        for (int i = 0; i < store.Count; ++i)
            if (store.Sets[i].Repeat <= 1 && KnownChars(store.Sets[i]) < KnownChars(line) &&
                (weakest < 0 || KnownChars(store.Sets[i]) < KnownChars(store.Sets[weakest])))
                weakest = i;
        if (weakest < 0) return -1;
        store.Sets[weakest] = line;
        store.Sets[weakest].Repeat = 1;
        db.StoredSet = weakest;
        rowIs(weakest, 1);
        return -1;
    }
    store.Sets[store.Count] = line;
    store.Sets[store.Count].Repeat = 1;
    rowIs(store.Count, 1);
    db.StoredSet = store.Count++;
    return -1;
}

int DataBarSameSegments(const EngineContext& ctx) {
    const DataBarState& db = ctx.Linear.DataBar;
    return db.LineSet >= 0 || (db.RowSet >= 0 && db.StoredSet < 0) ? 1 : 0;
}

int DataBarHalfFlag(const EngineContext& ctx) {
    const DataBarState& db = ctx.Linear.DataBar;
    return db.DataBarMode == 1 ? db.DataBarHalfFlag : 0;
}

}  // namespace vistrel
