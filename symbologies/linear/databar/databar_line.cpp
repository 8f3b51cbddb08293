#include <algorithm>

#include "engine/context.h"
#include "symbologies/linear/databar/databar_chars.h"
#include "symbologies/linear/databar/databar_places.h"
#include "symbologies/linear/databar/databar_reader.h"
#include "symbologies/linear/linear_chars.h"

namespace vistrel {

namespace {

bool Omni(int finder) { return finder >= 0 && finder <= 8; }
bool Expanded(int finder) { return finder >= 10 && finder <= 15; }

// The finder whose five elements start at P[f], in orientation `orient` along the line.
int FinderAt(const int* P, int n, int f, int orient) {
    if (f < 1 || f + 5 > n) return -1;
    if (orient > 0) return DataBarFinderShape(P + f) == 1 ? DataBarFinderValue(P + f, 1) : -1;
    return DataBarFinderShape(P + f - 1) == -1 ? DataBarFinderValue(P + f + 4, -1) : -1;
}

// A character's width against the finder's: its modules over the finder's 15, x 128.
bool WidthRatioOk(int charWidth, int finderWidth, DataBarCharKind kind) {
    if (finderWidth <= 0) return false;
    const int64_t q = static_cast<int64_t>(charWidth) * 128 / finderWidth;
    switch (kind) {
        case kDataBarExpanded: return q >= 130 && q < 160;
        case kDataBarOuter: return q >= 122 && q <= 150;
        default: return q >= 115 && q <= 140;
    }
}

bool ReadChar(const int* P, int n, int first, int step, DataBarCharKind kind, int finderWidth,
              DataBarLineChar& out) {
    const int last = first + 7 * step;
    if (first < 0 || last < 0 || first > n - 1 || last > n - 1) return false;
    int w[8];
    int margin = -1, others = 0;
    for (int i = 0; i < 8; ++i) {
        const int k = first + step * i;
        w[i] = P[k];
        if (k == 0 || k == n - 1) margin = i;
        else others += w[i];
    }
    if (margin >= 0) {
        // A symbol printed up to the picture's edge: its outermost element runs into the
        // margin, so it gets the width the character's module total leaves for it.
        if (margin != 0 && margin != 7) return false;
        const int modules = kind == kDataBarExpanded ? 17 : kind == kDataBarOuter ? 16 : 15;
        w[margin] = static_cast<int>(static_cast<int64_t>(finderWidth) * modules / 15) - others;
        if (w[margin] * 30 < finderWidth) return false;
    }
    DataBarChar c;
    if (DataBarCharValue(w, 1, kind, c) < 0 || !WidthRatioOk(c.Width, finderWidth, kind)) return false;
    out.Value = c.Value;
    for (int i = 0; i < 8; ++i) out.Modules[i] = c.Modules[i];
    return true;
}

// The guard beside a symbol or row: a bar of about one module at `bar`, then the margin or a
// wide space at `outer`.
bool GuardAt(const int* P, int n, int bar, int outer, int module) {
    if (bar < 1 || bar >= n - 1) return false;
    if (P[bar] * 2 < module || P[bar] * 2 > 3 * module) return false;
    return outer == 0 || outer == n - 1 || P[outer] >= 2 * module;
}

}  // namespace

int DataBarLinePairs(const int* P, int n, int attempts, DataBarSegmentSet& set, int& firstElement,
                     int& lastElement) {
    firstElement = lastElement = -1;
    // The first finder, forwards or backwards, from the third element on. Forwards its shape
    // is taken at s, backwards at s - 1: each shape is worked out once, for both.
    const int lastStart = std::min(attempts ? n - 6 : 11, n - 5);
    int f = -1, orient = 0, finder = -1;
    int shapeBefore = lastStart >= 2 ? DataBarFinderShape(P + 1) : 0;
    for (int s = 2; s <= lastStart; ++s) {
        const int shape = DataBarFinderShape(P + s);
        const int forwards = shape == 1 ? DataBarFinderValue(P + s, 1) : -1;
        const int backwards = forwards < 0 && shapeBefore == -1 ? DataBarFinderValue(P + s + 4, -1) : -1;
        if (forwards >= 0 || backwards >= 0) {
            f = s;
            orient = forwards >= 0 ? 1 : -1;
            finder = forwards >= 0 ? forwards : backwards;
            break;
        }
        shapeBefore = shape;
    }
    if (f < 0) {
        set.Count = 0;
        return 0;
    }
    set = DataBarSegmentSet{};
    set.FirstFinder = f;
    const bool expanded = Expanded(finder);
    int module = 0;
    while (set.Count < kDataBarPairsMax) {
        if (finder < 0 || Expanded(finder) != expanded || (!expanded && !Omni(finder))) break;
        DataBarLinePair& pair = set.Pairs[set.Count];
        pair.Finder = finder;
        pair.Orient = orient;
        // The list begins with a light element (the margin), so even elements are spaces; a
        // finder's first element in its own order (at f forwards, f + 4 backwards) is a space
        // in the left half of an Omnidirectional symbol and a bar in the right half.
        pair.Side = expanded ? 0 : f % 2 == 0 ? 1 : 2;
        int fw = 0;
        for (int i = 0; i < 5; ++i) fw += P[f + i];
        module = fw / 15;
        const DataBarCharKind leftKind = expanded ? kDataBarExpanded : (orient > 0 ? kDataBarOuter : kDataBarInner);
        const DataBarCharKind rightKind = expanded ? kDataBarExpanded : (orient > 0 ? kDataBarInner : kDataBarOuter);
        const bool hasLeft = ReadChar(P, n, f - 8, 1, leftKind, fw, pair.Left);
        const bool hasRight = ReadChar(P, n, f + 12, -1, rightKind, fw, pair.Right);
        if (!hasLeft && !hasRight) break;
        if (set.Count == 0) {
            const int firstChar = hasLeft ? f - 8 : f;
            set.StartSeen = GuardAt(P, n, firstChar - 1, firstChar - 2, module);
            firstElement = set.StartSeen ? firstChar - 1 : firstChar;
        } else if (!hasLeft) {
            break;  // a pair inside the row lost its first character
        }
        ++set.Count;
        if (!hasRight) {
            set.EndSeen = GuardAt(P, n, f + 5, f + 6, module);
            lastElement = set.EndSeen ? f + 5 : f + 4;
            set.RunsOut = !set.EndSeen && f + 13 >= n - 1;
            break;
        }
        const int next = FinderAt(P, n, f + 21, -orient);
        const bool more = next >= 0 && Expanded(next) == expanded && (expanded || set.Count < 2);
        if (!more) {
            set.EndSeen = GuardAt(P, n, f + 13, f + 14, module);
            lastElement = set.EndSeen ? f + 13 : f + 12;
            set.RunsOut = !set.EndSeen && f + 26 >= n - 1;
            break;
        }
        f += 21;
        orient = -orient;
        finder = next;
    }
    return set.Count;
}

namespace {

// Keeps the last character of the line's pairs (the set read from P) for a continuation.
void KeepLastChar(DataBarState& db, const int* P, const DataBarSegmentSet& line) {
    const int k = line.Count - 1;
    const DataBarLinePair& pair = line.Pairs[k];
    const int f = line.FirstFinder + 21 * k;
    DataBarLastChar& c = db.LastChar;
    c.FinderWidth = 0;
    for (int i = 0; i < 5; ++i) c.FinderWidth += P[f + i];
    c.Orient = pair.Orient;
    c.AfterFinder = pair.Right.Value >= 0 ? 1 : 0;
    c.Value = c.AfterFinder ? pair.Right.Value : pair.Left.Value;
    c.Step = c.AfterFinder ? -1 : 1;
    const bool expanded = Expanded(pair.Finder);
    const bool outer = (pair.Orient > 0) != (c.AfterFinder != 0);
    c.Kind = expanded ? kDataBarExpanded : outer ? kDataBarOuter : kDataBarInner;
    db.LastCharElement = c.AfterFinder ? f + 5 : f - 8;
}

// Files the pairs of a line in the store and assembles the symbol: an Expanded line's pairs
// at their places in the symbol pair list, an Omnidirectional one's halves from the stored
// rows. The data length when the symbol is complete, else 0 (the symbol under way).
int FileAndAssemble(EngineContext& ctx, const DataBarSegmentSet& line) {
    DataBarState& db = ctx.Linear.DataBar;
    const int stored = db.Store.Count;
    db.LineSet = DataBarStoreSegments(ctx, line);
    db.DataBarMode = Omni(line.Pairs[0].Finder) ? 1 : 3;
    int length = 0;
    if (db.DataBarMode == 3) {
        const int row = db.StoredSet >= 0 ? db.StoredSet : db.RowSet;
        length = DataBarAssembleStacked(ctx, line, row) == 1 ? DataBarBuildResult(ctx, 3) : 0;
    } else if (db.LineSet < 0 || !db.AssemblyFailed || db.Store.Count != stored) {
        // (Nothing new in the store: the halves would fail as they did before.)
        length = DataBarAssembleOmni(ctx);
        db.AssemblyFailed = length > 0 ? 0 : 1;
    }
    db.DataBarReadUnderWay = length > 0 ? 0 : 1;
    if (length <= 0) return 0;
    ctx.Symbol.CodeKindLetter = 'R';
    return length;
}

}  // namespace

int DataBarContinueLine(EngineContext& ctx, const int* P, int count, int resumeIndex, uint8_t*) {
    LinearWorkArea& lin = ctx.Linear;
    DataBarState& db = lin.DataBar;
    const DataBarLastChar& last = db.LastChar;
    if (resumeIndex < 0 || last.Value < 0 || last.FinderWidth <= 0) return -1;
    const int* line = P - resumeIndex;
    const int n = count + resumeIndex;
    // The stored last character, from 2 elements before the resume index on.
    const int from = std::max(0, resumeIndex - 2);
    int at = -1;
    for (int pos = from; pos < from + 5 && at < 0; ++pos) {
        DataBarLineChar c;
        const int first = last.Step > 0 ? pos : pos + 7;
        if (ReadChar(line, n, first, last.Step, static_cast<DataBarCharKind>(last.Kind), last.FinderWidth, c) &&
            c.Value == last.Value)
            at = pos;
    }
    if (at < 0) return -1;
    // The walk goes on 8 elements further: at the character's own finder, or at the next
    // pair's first character (its finder 8 elements on).
    const int finder = at + 8 + (last.AfterFinder ? 8 : 0);
    const int base = finder - 9;
    if (base < 0 || n - base < 13) return -1;
    DataBarSegmentSet set;
    int firstElement = 0, lastElement = 0;
    if (DataBarLinePairs(line + base, n - base, 0, set, firstElement, lastElement) == 0 ||
        set.FirstFinder != 9 || set.Pairs[0].Orient != (last.AfterFinder ? -last.Orient : last.Orient))
        return -1;
    db.DataBarPairsRead = set.Count;
    db.DataBarEndCode = set.EndSeen ? 9 : 0;
    if (set.RunsOut) lin.SymbolMayContinue = 1;
    KeepLastChar(db, line + base, set);
    db.LastCharElement += base;
    NoteConsumed(ctx, base + lastElement + 1, resumeIndex);
    const int chars = 2 * set.Count - (set.Pairs[set.Count - 1].Right.Value >= 0 ? 0 : 1);
    lin.SymbolElementCount = (chars / 2) * 5 + chars * 8 + (at - from) + 8;
    const int length = FileAndAssemble(ctx, set);
    if (length > 0) return length;
    return set.Count > 0 && (set.EndSeen || !set.RunsOut) ? 0 : -1;
}

int DataBarReadLine(EngineContext& ctx, const int* P, int remaining, int attempts) {
    DataBarState& db = ctx.Linear.DataBar;
    db.DataBarPairsRead = 0;
    DataBarSegmentSet line;
    int first = 0, last = 0;
    if (remaining < 13) return -1;
    if (DataBarLinePairs(P, remaining, attempts, line, first, last) == 0)
        return attempts ? -1 : DataBarLimitedReadLine(ctx, P, remaining, 0);
    db.DataBarPairsRead = line.Count;
    KeepLastChar(db, P, line);
    db.DataBarEndCode = line.EndSeen ? 9 : 0;
    db.CandidateElement = line.FirstFinder + (line.FirstFinder % 2 == 0 ? 1 : 0);  // its first bar
    if (line.RunsOut) ctx.Linear.SymbolMayContinue = 1;  // the line ended inside the symbol
    // The symbol's elements on this line: from its first bar (the guard) to its last.
    // (A symbol whose first element runs into the margin is placed from the margin's end.)
    const int from = first > 1 ? first : 1;
    ctx.Linear.LineStartElement += from - 1;
    ctx.Linear.SymbolElementCount = last >= from ? last - from + 1 : 0;
    return FileAndAssemble(ctx, line);
}

int DataBarRowsMissing(EngineContext& ctx) {
    const DataBarState& db = ctx.Linear.DataBar;
    return db.DataBarReadUnderWay > 0 && db.DataBarPairsRead > 0 && db.Store.Count > 0 ? 1 : 0;
}

void DataBarAreaReset(EngineContext& ctx) { static_cast<DataBarWords&>(ctx.Linear.DataBar) = DataBarWords{}; }

void DataBarImageReset(EngineContext& ctx) {
    DataBarAreaReset(ctx);
    ctx.Linear.DataBar.Store = DataBarSegmentStore{};
}

}  // namespace vistrel
