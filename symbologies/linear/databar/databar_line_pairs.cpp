// Our own reading of a DataBar line, tried where the pair walk read nothing: the first finder
// anywhere from the list's third element on, pairs read from inside a row, a character whose
// outer element runs into the margin.
#include <algorithm>

#include "symbologies/linear/databar/databar_chars.h"
#include "symbologies/linear/databar/databar_reader.h"
#include "symbologies/linear/databar/databar_state.h"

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

int DataBarLinePairs(const int* P, int n, int attempts, int from, DataBarSegmentSet& set, int& firstElement,
                     int& lastElement) {
    firstElement = lastElement = -1;
    // The first finder, forwards or backwards, from element `from` on. Forwards its shape is
    // taken at s, backwards at s - 1: each shape is worked out once, for both.
    const int lastStart = std::min(attempts ? n - 6 : 11, n - 5);
    int f = -1, orient = 0, finder = -1;
    int shapeBefore = lastStart >= from ? DataBarFinderShape(P + from - 1) : 0;
    for (int s = from; s <= lastStart; ++s) {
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
        return -1;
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

}  // namespace vistrel
