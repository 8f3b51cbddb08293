#include "symbologies/linear/databar/databar_walk.h"

#include <algorithm>
#include <cstdint>

#include "engine/context.h"
#include "symbologies/linear/databar/databar_chars.h"
#include "symbologies/linear/databar/databar_places.h"
#include "symbologies/linear/databar/databar_tables.h"

namespace vistrel {

namespace {

// A width against a character of `width` over `modules`, in tenths of a module: k x width /
// (10 x modules).
int64_t Limit(int width, int modules, int tenths) {
    return static_cast<int64_t>(width) * tenths / (10 * modules);
}

// The finder whose five elements start at P[f], lying `orient` along the line: its value, -1
// when the widths are no finder.
int FinderAt(const int* P, int n, int f, int orient) {
    if (f < 1 || f + 5 > n) return -1;
    return orient > 0 ? DataBarFinderValue(P + f, 1) : DataBarFinderValue(P + f + 4, -1);
}

int FinderWidth(const int* P, int f) { return P[f] + P[f + 1] + P[f + 2] + P[f + 3] + P[f + 4]; }

int Modules(DataBarCharKind kind) { return kind == kDataBarExpanded ? 17 : kind == kDataBarOuter ? 16 : 15; }

// A character's width against a finder's (the first character of a line) or against the
// previous character's (`againstChar`: the inner rule): q = c x 128 / r.
bool DataBarWidthRatioOk(int c, int r, DataBarCharKind kind, bool againstChar) {
    if (r <= 0) return false;
    const int64_t q = static_cast<int64_t>(c) * 128 / r;
    if (againstChar || kind == kDataBarInner) return q >= 115 && q <= 140;
    if (kind == kDataBarExpanded) return q >= 130 && q < 160;
    return q >= 122 && q <= 150;
}

// The character of `kind` whose first element (in its own order) is P[first], the next ones
// at P[first + step], ...: false when it is no character.
bool CharAt(const int* P, int n, int first, int step, DataBarCharKind kind, DataBarChar& c) {
    const int last = first + 7 * step;
    if (first < 0 || last < 0 || first >= n || last >= n) return false;
    return DataBarCharValue(P + first, step, kind, c) >= 0;
}

void Keep(DataBarLineChar& out, const DataBarChar& c) {
    out.Value = c.Value;
    for (int i = 0; i < 8; ++i) out.Modules[i] = c.Modules[i];
}

// The symbol's outermost element met beside the guard's narrow element at `at` (`step`
// outwards from the character): that element when the margin follows it (a guard of one
// element, or the line's end), else the character's own outer element, whose edge against
// the guard runs the bars' length.
int GuardEnd(const int* P, int n, int at, int step, int width, int modules) {
    const int beyond = at + step;
    if (at <= 0 || at >= n - 1) return at - step;
    if (beyond <= 0 || beyond >= n - 1 || P[beyond] > Limit(width, modules, 15)) return at;
    return at - step;
}

// The finders of a forward walk from the symbol's first pair, as DataBarSequenceEnds holds
// them: whether `pairs` pairs are a whole symbol of that many pairs ending on a half pair,
// with the size-group bit (more than 14 characters).
bool DataBarSequenceMatch(const int* finders, int pairs, int sizeGroup) {
    if (pairs < 2 || pairs > kDataBarPairsMax) return false;
    if (sizeGroup >= 0 && sizeGroup != (2 * pairs - 1 > 14 ? 1 : 0)) return false;
    const uint8_t* seq = DataBarFinderSequences[pairs - 2];
    for (int p = 0; p < pairs; ++p)
        if (finders[p] != kDataBarFinderA + seq[p]) return false;
    return true;
}

}  // namespace

int DataBarFindFinder(const int* P, int n, int pos, int& finder, int& orient) {
    if (pos < 1 || pos + 6 > n) return 0;
    // The finder's shape shows at its first element forwards, one element before it backwards.
    const int here = DataBarFinderShape(P + pos);
    if (here == 1 && FinderAt(P, n, pos, 1) >= 0) return finder = pos, orient = 1, 1;
    if (DataBarFinderShape(P + pos - 1) == -1 && FinderAt(P, n, pos, -1) >= 0) return finder = pos, orient = -1, 3;
    if (DataBarFinderShape(P + pos + 1) == 1 && FinderAt(P, n, pos + 1, 1) >= 0) return finder = pos + 1, orient = 1, 2;
    if (here == -1 && FinderAt(P, n, pos + 1, -1) >= 0) return finder = pos + 1, orient = -1, 4;
    return 0;
}

bool DataBarGuardCheck(int element, int width, int modules) {
    return element >= Limit(width, modules, 5) && element <= Limit(width, modules, 15);
}

int DataBarEndCheck(const int* e, int avail, int width, int modules) {
    // Beyond the line's end lies its margin: as wide as a quiet zone.
    auto at = [&](int i) -> int64_t { return i < avail ? e[i] : INT32_MAX; };
    const int64_t half = Limit(width, modules, 5), one5 = Limit(width, modules, 15);
    const int64_t one75 = static_cast<int64_t>(width) * 175 / (100 * modules), nine5 = Limit(width, modules, 95);
    const int64_t e1 = at(0), e2 = at(1), e3 = at(2);
    if (e1 < half || (e1 > one5 && (e2 < nine5 || e1 > one75))) return 0;
    if (e2 < half) return 0;
    if (e2 > nine5 || (e2 < one5 && e3 > nine5) || (e3 > nine5 && e2 < one75)) return 9;
    int64_t sum = 0;
    int wide = 0;
    for (int i = 0; i < avail && (sum += e[i]) <= width; ++i)
        if (e[i] >= half) ++wide;
    return wide >= 5 && wide <= 10 ? 1 : 2;
}

int DataBarDecodePairs(EngineContext& ctx, const int* P, int n, int f, int orient, DataBarSegmentSet& set,
                       int& lastElement) {
    LinearWorkArea& lin = ctx.Linear;
    DataBarState& db = lin.DataBar;
    set = DataBarSegmentSet{};
    set.FirstFinder = f;
    lastElement = -1;
    db.DataBarStopFlag = 0;
    db.DataBarEndCode = 0;
    const int first = f >= 9 ? FinderAt(P, n, f, orient) : -1;
    if (first < 0) return -1;
    const bool expanded = DataBarExpandedFinder(first);
    const int maxPairs = expanded ? kDataBarPairsMax : 2;
    const bool newRead = db.DataBarReadUnderWay <= 0;
    // A forward walk from the symbol's first pair knows each pair's place.
    const bool fromStart = expanded && first == kDataBarFinderA && orient > 0;
    int finders[kDataBarPairsMax];
    int prev = 0;  // the previous character's width, 0 before the line's first
    // Ends the walk on the element after a character that ends at `end`: the end guard when
    // the end check saw it.
    auto endAfter = [&](int end, int width, int modules, int code) {
        db.DataBarEndCode = code;
        lastElement = code > 0 && end + 1 < n ? GuardEnd(P, n, end + 1, 1, width, modules) : end;
    };
    // The line runs out inside the symbol: it may go on beyond the line while the character
    // count is not known.
    auto runsOut = [&](int from, int width) {
        int64_t rest = 0;
        for (int i = from; i < n; ++i) rest += P[i];
        if (rest * 10 < static_cast<int64_t>(width) * 16 && db.DataBarExpectedChars < 0) lin.SymbolMayContinue = 1;
    };
    while (set.Count < maxPairs) {
        DataBarLinePair& pr = set.Pairs[set.Count];
        const DataBarCharKind kind = expanded ? kDataBarExpanded : orient > 0 ? kDataBarOuter : kDataBarInner;
        DataBarChar c;
        if (!CharAt(P, n, f - 8, 1, kind, c)) return -1;
        if (set.Count == 0 && newRead && !DataBarGuardCheck(P[f - 9], c.Width, Modules(kind))) return 0;
        if (set.Count > 0 && !DataBarWidthRatioOk(c.Width, prev, kind, true)) return -1;
        // The finder after it.
        if (n - f < 5) {
            db.DataBarStopFlag = 1;
            runsOut(f, c.Width);
            return 1;
        }
        const int finder = FinderAt(P, n, f, orient);
        if (expanded ? !DataBarExpandedFinder(finder) : !DataBarOmniFinder(finder)) {
            db.DataBarStopFlag = 1;
            return 1;
        }
        const int fw = FinderWidth(P, f);
        if (!DataBarWidthRatioOk(c.Width, fw, kind, false)) return -1;
        pr.Finder = finder;
        pr.Orient = orient;
        // Even elements are spaces (the list begins on the margin): a finder opening on a space
        // in its own order belongs to an Omnidirectional symbol's left half, on a bar to its right.
        pr.Side = expanded ? 0 : f % 2 == 0 ? 1 : 2;
        Keep(pr.Left, c);
        finders[set.Count] = finder;
        prev = c.Width;
        // An Expanded symbol of an odd character count ends on a half pair: the first
        // character and the finder.
        if (expanded) {
            const int oddEven = db.DataBarVariableBits < 0 ? -1 : db.DataBarVariableBits >> 1;
            const int sizeGroup = db.DataBarVariableBits < 0 ? -1 : db.DataBarVariableBits & 1;
            const int after = n - (f + 5);
            auto halfPair = [&](int code) {
                ++set.Count;
                db.DataBarHalfFlag = 0;
                endAfter(f + 4, c.Width, 17, code);
                return 1;
            };
            if (fromStart && oddEven == 1 && sizeGroup >= 0 && DataBarSequenceMatch(finders, set.Count + 1, sizeGroup))
                return halfPair(9);
            if ((oddEven == 1 || (oddEven < 0 && after < 8)) && after < 8) {
                const int r = DataBarEndCheck(P + f + 5, after, c.Width, 17);
                if (r > 1) return halfPair(r == 9 ? 9 : 1);
                db.DataBarStopFlag = 1;
                runsOut(f + 5, c.Width);
                return 1;
            }
        }
        const DataBarCharKind kind2 = expanded ? kDataBarExpanded : orient > 0 ? kDataBarInner : kDataBarOuter;
        DataBarChar c2;
        if (!CharAt(P, n, f + 12, -1, kind2, c2) || !DataBarWidthRatioOk(c2.Width, fw, kind2, false)) {
            if (f + 12 >= n) runsOut(f + 5, c.Width);
            return -1;
        }
        Keep(pr.Right, c2);
        ++set.Count;
        prev = c2.Width;
        db.DataBarHalfFlag = kind2 == kDataBarOuter ? 1 : 0;
        // The first pair of a forward walk holds the first data character: its method tells
        // the character count or the variable-length field.
        if (fromStart && set.Count == 1 && db.DataBarVariableBits < 0) {
            int bits = -1;
            const int chars = DataBarExpandedLengthField(pr.Right.Value, bits);
            if (chars > 0) {
                db.DataBarExpectedChars = chars;
                db.DataBarVariableBits = 0;
            } else if (bits >= 0) {
                db.DataBarVariableBits = bits;
            }
        }
        const int end = f + 12, left = n - (end + 1);
        const int m2 = Modules(kind2);
        const int r = DataBarEndCheck(P + end + 1, left, c2.Width, m2);
        if (!expanded && set.Count == 2) {
            // The right guard's narrow element closes the symbol.
            if (end + 1 >= n || !DataBarGuardCheck(P[end + 1], c2.Width, m2)) return -1;
            endAfter(end, c2.Width, m2, 9);
            return 1;
        }
        if (r == 9 || left < (expanded ? 8 : 13)) {
            endAfter(end, c2.Width, m2, r > 1 ? (r == 9 ? 9 : 1) : 0);
            if (r <= 1) runsOut(end + 1, c2.Width);
            return 1;
        }
        f += 21;
        orient = -orient;
    }
    lastElement = f + 12;
    return 1;
}

}  // namespace vistrel
