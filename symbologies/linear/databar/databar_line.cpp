#include <algorithm>
#include <cstdint>

#include "engine/context.h"
#include "symbologies/linear/databar/databar_chars.h"
#include "symbologies/linear/databar/databar_places.h"
#include "symbologies/linear/databar/databar_reader.h"
#include "symbologies/linear/databar/databar_walk.h"
#include "symbologies/linear/linear_chars.h"

namespace vistrel {

namespace {

int LineChars(const DataBarSegmentSet& line) {
    return line.Count <= 0 ? 0 : 2 * line.Count - (line.Pairs[line.Count - 1].Right.Value >= 0 ? 0 : 1);
}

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
    const bool expanded = DataBarExpandedFinder(pair.Finder);
    const bool outer = (pair.Orient > 0) != (c.AfterFinder != 0);
    c.Kind = expanded ? kDataBarExpanded : outer ? kDataBarOuter : kDataBarInner;
    db.LastCharElement = c.AfterFinder ? f + 5 : f - 8;
}

// Files the pairs of a line in the store and puts them at their places in the symbol pair
// list: an Expanded line's pairs by their finders, an Omnidirectional line's halves at place
// 0 (the left half) or 1. The data length when the symbol is complete, else 0 (the symbol
// under way).
int FileAndAssemble(EngineContext& ctx, const DataBarSegmentSet& line) {
    DataBarState& db = ctx.Linear.DataBar;
    db.LineSet = DataBarStoreSegments(ctx, line);
    db.DataBarMode = DataBarExpandedFinder(line.Pairs[0].Finder) ? 3 : 1;
    const int row = db.StoredSet >= 0 ? db.StoredSet : db.RowSet;
    const int length = DataBarAssembleStacked(ctx, line, row) == 1 ? DataBarBuildResult(ctx, db.DataBarMode) : 0;
    db.DataBarReadUnderWay = length > 0 ? 0 : 1;
    if (length <= 0) return 0;
    if (!DataBarModeAllows(ctx, ctx.Linear.Road.CompositeLinkFlag)) return -8;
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
        const int first = last.Step > 0 ? pos : pos + 7;
        DataBarChar c;
        if (pos + 7 < n && DataBarCharValue(line + first, last.Step, static_cast<DataBarCharKind>(last.Kind), c) == last.Value)
            at = pos;
    }
    if (at < 0) return -1;
    // The walk goes on 8 elements further: at the character's own finder, or at the next
    // pair's first character (its finder 8 elements on).
    const int finder = at + 8 + (last.AfterFinder ? 8 : 0);
    DataBarSegmentSet set;
    int lastElement = 0;
    DataBarDecodePairs(ctx, line, n, finder, last.AfterFinder ? -last.Orient : last.Orient, set, lastElement);
    if (set.Count <= 0) return -1;
    db.DataBarPairsRead = set.Count;
    KeepLastChar(db, line, set);
    NoteConsumed(ctx, lastElement + 1, resumeIndex);
    const int chars = LineChars(set);
    lin.SymbolElementCount = (chars / 2) * 5 + chars * 8 + (at - from) + 8;
    const int length = FileAndAssemble(ctx, set);
    if (length > 0 || length == -8) return length;
    return db.DataBarEndCode > 0 || !db.DataBarStopFlag ? 0 : -1;
}

namespace {

constexpr int kFinderSearchStart = 10;

// A symbol read whole on the line: its mode, letter and state, or -8 when the area's mode
// does not let it be reported.
int Finished(EngineContext& ctx, int mode, int length, int chars, int direction) {
    DataBarState& db = ctx.Linear.DataBar;
    if (!DataBarModeAllows(ctx, ctx.Linear.Road.CompositeLinkFlag)) {
        db.DataBarReadUnderWay = -1;
        db.DataBarPairsRead = 0;
        return -8;
    }
    db.DataBarMode = mode;
    db.DataBarReadUnderWay = 0;
    db.DataBarExpectedChars = chars;
    db.DataBarEndCode = 9;
    // The symbol has no rows in the store.
    db.UsedSets = 0;
    db.FirstRowSet = db.LastRowSet = -1;
    db.WholeLineDirection = direction;
    ctx.Symbol.CodeKindLetter = 'R';
    return length;
}

// The finder search and the pair walk from it: up to 20 tries 2 elements apart with
// `attempts`, else one. The result of the line; -2 when no try read a pair.
int WalkLine(EngineContext& ctx, const int* P, int remaining, int attempts) {
    DataBarState& db = ctx.Linear.DataBar;
    const bool underWay = db.DataBarReadUnderWay > 0;
    if (!underWay) {
        // A new read learns its symbol's character count afresh.
        db.DataBarExpectedChars = -1;
        db.DataBarVariableBits = -1;
    }
    DataBarSegmentSet& line = db.LinePairs;
    line.Count = 0;
    int last = -1, walk = -1, side = 0, t = 0;
    for (const int tries = attempts ? 20 : 1; t < tries; ++t) {
        const int pos = kFinderSearchStart + 2 * t;
        if (remaining - pos < (underWay ? 7 : 13)) break;
        int f = 0, orient = 0;
        side = DataBarFindFinder(P, remaining, pos, f, orient);
        if (side == 0) continue;
        walk = DataBarDecodePairs(ctx, P, remaining, f, orient, line, last);
        if (line.Count > 0) break;
    }
    if (line.Count <= 0) return -2;
    db.DataBarSideCode = side;
    ctx.Linear.LineStartElement += 2 * t;
    P += 2 * t;
    remaining -= 2 * t;
    line.FirstFinder -= 2 * t;
    last -= 2 * t;
    KeepLastChar(db, P, line);
    // The symbol's first element follows the list's first (its guard bar lies 9 elements
    // before the search position), its length is 8 elements a character and 5 a finder: its
    // end lies DataBarRunOffset further on.
    const int chars = LineChars(line);
    db.DataBarPairsRead = line.Count;
    db.CandidateElement = line.FirstFinder + (line.FirstFinder % 2 == 0 ? 1 : 0);  // its first bar
    db.LastReadElement = last;
    ctx.Linear.SymbolElementCount = 8 * chars + 5 * line.Count;
    const bool expanded = line.Pairs[0].Finder >= 10;
    if (walk == 1 && db.DataBarEndCode == 9) {
        if (!expanded && line.Count == 2) {
            // The left pair's finder begins with a space: at an even element of the list.
            const bool leftFirst = line.FirstFinder % 2 == 0;
            const int length = DataBarOmniCheck(ctx, line.Pairs[leftFirst ? 0 : 1], line.Pairs[leftFirst ? 1 : 0]);
            if (length > 0) return Finished(ctx, 1, length, 4, leftFirst ? 1 : -1);
        }
        if (expanded && line.Count > 1) {
            const int length = DataBarExpandedLineResult(ctx, line, chars);
            if (length > 0) return Finished(ctx, 3, length, chars, line.Pairs[0].Finder == 10 && line.Pairs[0].Orient > 0 ? 1 : -1);
        }
    }
    // A partial read: kept for the other rows of the symbol.
    if (chars == 0 || (chars == 1 && (db.DataBarVariableBits < 0 || (db.DataBarVariableBits >> 1) != 1))) return -1;
    if (expanded && line.Count > 1 && db.DataBarReadUnderWay <= 0) db.DataBarReadUnderWay = 1;
    return FileAndAssemble(ctx, line);
}

}  // namespace

int DataBarRunOffset(const EngineContext& ctx) {
    const DataBarState& db = ctx.Linear.DataBar;
    if (db.DataBarSideCode == 0) return 0;
    if (db.DataBarMode == 2) return 3;
    const int bySide = db.DataBarSideCode == 1 || db.DataBarSideCode == 3 ? 2 : 4;
    if (db.DataBarMode == 3) return db.DataBarPairsRead % 2 == 0 ? 3 : bySide;
    // (A row that completes a stacked symbol is a read under way for its own extent: the
    // assembly that finishes the symbol runs within the line's read.)
    return db.WholeLineDirection != 0 ? 3 : bySide;
}

int DataBarSymbolLength(const EngineContext& ctx, int available) {
    const int length = ctx.Linear.SymbolElementCount + DataBarRunOffset(ctx);
    return length <= available ? length : std::min(available, ctx.Linear.DataBar.LastReadElement);
}

int DataBarModeAllows(const EngineContext& ctx, int linkage) {
    const int bits = ctx.Linear.LinearModeBits;  // the area's DataBarLinearBits
    if (bits & 1) return 1;
    return linkage == 1 && (ctx.Run.SymbologyMask & 0x80) && (ctx.Linear.CompositeKinds & 0x3) ? 1 : 0;
}

int DataBarWalkRead(EngineContext& ctx, const int* P, int remaining, int attempts) {
    LinearWorkArea& lin = ctx.Linear;
    DataBarState& db = lin.DataBar;
    db.DataBarPairsRead = 0;
    db.WholeLineDirection = 0;
    if (remaining < 13) return -2;
    // What the walk writes, as it stands for the reads kept so far.
    const int startElement = lin.LineStartElement, mayContinue = lin.SymbolMayContinue;
    const int endCode = db.DataBarEndCode, halfFlag = db.DataBarHalfFlag, stopFlag = db.DataBarStopFlag;
    const int expected = db.DataBarExpectedChars, variableBits = db.DataBarVariableBits;
    const int walked = WalkLine(ctx, P, remaining, attempts);
    if (walked >= 0 || walked == -8) return walked;
    // Nothing kept: the line leaves the read as it was.
    lin.LineStartElement = startElement;
    lin.SymbolMayContinue = mayContinue;
    db.DataBarEndCode = endCode;
    db.DataBarHalfFlag = halfFlag;
    db.DataBarStopFlag = stopFlag;
    db.DataBarExpectedChars = expected;
    db.DataBarVariableBits = variableBits;
    db.DataBarPairsRead = 0;
    return -2;
}

int DataBarReadLine(EngineContext& ctx, const int* P, int remaining, int attempts) {
    const int r = DataBarWalkRead(ctx, P, remaining, attempts);
    if (r != -2) return r;
    return attempts || remaining < 13 ? -1 : DataBarLimitedReadLine(ctx, P, remaining, 0);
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
