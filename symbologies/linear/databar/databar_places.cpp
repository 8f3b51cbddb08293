#include "symbologies/linear/databar/databar_places.h"

#include <algorithm>
#include <cstdint>

#include "engine/context.h"
#include "symbologies/linear/databar/databar_data.h"
#include "symbologies/linear/databar/databar_reader.h"
#include "symbologies/linear/databar/databar_tables.h"
#include "symbologies/linear/gs1/gs1_bits.h"
#include "symbologies/linear/gs1/gs1_element_string.h"

namespace vistrel {

namespace {

constexpr int kMaxChars = 2 * kDataBarPairsMax;

const uint8_t* Sequence(int pairs) { return DataBarFinderSequences[pairs - 2]; }

// The weight row of data character i of a symbol with finder sequence seq.
int WeightRow(const uint8_t* seq, int i) {
    const int p = i / 2;
    return 2 * (2 * seq[p] + p % 2) + i % 2 - 1;
}

const DataBarLineChar& CharAt(const DataBarPair* places, int i) {
    return i % 2 ? places[i / 2].Second : places[i / 2].First;
}

// A line pair's characters in the symbol's reading order, for a line that meets the symbol
// in its order (dir 1) or from its end (dir -1).
const DataBarLineChar& FirstOf(const DataBarLinePair& pr, int dir) { return dir > 0 ? pr.Left : pr.Right; }
const DataBarLineChar& SecondOf(const DataBarLinePair& pr, int dir) { return dir > 0 ? pr.Right : pr.Left; }

bool SameOrUnread(const DataBarLineChar& a, const DataBarLineChar& b) {
    return a.Value < 0 || b.Value < 0 || a.Value == b.Value;
}

// Whether n characters agree with the variable-length field (odd/even, more than 14).
bool CharsAgree(int n, int variableBits) {
    if (n < 4 || n > kMaxChars) return false;
    return variableBits < 0 || ((variableBits >> 1) == (n & 1) && (variableBits & 1) == (n > 14 ? 1 : 0));
}

// Whether a symbol of `pairs` pairs agrees with place 0's check character c0 and first data
// character c1 (-1 unread): the method's count or variable-length field, and the check
// character's own count (211 (n - 4) plus a checksum below 211).
bool CountAgrees(int c0, int c1, int pairs) {
    int variableBits = -1, n = -1;
    if (c1 >= 0) n = DataBarExpandedLengthField(c1, variableBits);
    if (n > 0 && (n + 1) / 2 != pairs) return false;
    if (variableBits >= 0 && (variableBits & 1) != (pairs > 7 ? 1 : 0)) return false;
    if (c0 < 0) return true;
    const int fromCheck = c0 / 211 + 4;
    return (fromCheck + 1) / 2 == pairs && (n < 0 || fromCheck == n) &&
           (variableBits < 0 || (variableBits >> 1) == (fromCheck & 1));
}

// The symbol's characters (the check character counted) as place 0 tells them: its first data
// character's method, else its check character where the variable-length field agrees; -1
// not known. `variableBits` gets the field.
int PlacedChars(const DataBarPair* places, int& variableBits) {
    variableBits = -1;
    const DataBarPair& first = places[0];
    if (first.Finder < 0) return -1;
    if (first.Second.Value >= 0) {
        const int n = DataBarExpandedLengthField(first.Second.Value, variableBits);
        if (n > 0) return n;
    }
    if (first.First.Value < 0) return -1;
    const int n = first.First.Value / 211 + 4;
    return CharsAgree(n, variableBits) ? n : -1;
}

// Whether c is unread or one of p's characters.
bool Holds(const DataBarPair& p, const DataBarLineChar& c) {
    return c.Value < 0 || c.Value == p.First.Value || c.Value == p.Second.Value;
}

// Whether the placed pair p holds the characters of q (a pair with a character read).
bool Repeats(const DataBarPair& q, const DataBarPair& p) {
    return q.Finder >= 0 && q.Finder == p.Finder && (q.First.Value >= 0 || q.Second.Value >= 0) && Holds(p, q.First) &&
           Holds(p, q.Second);
}

// One way of laying a line's pairs on the places: pair i at offset + dir x i; how many placed
// pairs it repeats and how many inferred ones it would displace.
struct Fit {
    int dir = 0, offset = 0, agree = 0, confirms = 0, evicts = 0;
};

// A finder lies forwards in reading order at even places, backwards at odd ones.
bool SideFits(const DataBarLinePair& pr, int dir, int p) {
    return (pr.Orient > 0) == (dir > 0 ? p % 2 == 0 : p % 2 == 1);
}

// Whether the line's pairs lie so in a symbol of `pairs` pairs, beside the pairs placed (an
// inferred one may give way) and with place 0 telling that count.
bool Fits(const DataBarPair* places, const DataBarSegmentSet& line, int pairs, int dir, int offset, Fit& fit) {
    const uint8_t* seq = Sequence(pairs);
    fit = Fit{dir, offset, 0, 0, 0};
    for (int p = 0; p < kDataBarPairsMax; ++p) {
        const DataBarPair& q = places[p];
        if (q.Finder >= 0 && !q.Uncertain && (p >= pairs || q.Finder != kDataBarFinderA + seq[p])) return false;
    }
    int c0 = places[0].First.Value, c1 = places[0].Second.Value;
    for (int i = 0; i < line.Count; ++i) {
        const DataBarLinePair& pr = line.Pairs[i];
        const int p = offset + dir * i;
        if (p < 0 || p >= pairs || pr.Finder != kDataBarFinderA + seq[p]) return false;
        if (!SideFits(pr, dir, p)) return false;
        const DataBarLineChar& first = FirstOf(pr, dir);
        const DataBarLineChar& second = SecondOf(pr, dir);
        if (p == 0) {
            if (first.Value >= 0) c0 = first.Value;
            if (second.Value >= 0) c1 = second.Value;
        }
        const DataBarPair& q = places[p];
        if (q.Finder < 0) continue;
        if (q.Finder == pr.Finder && SameOrUnread(q.First, first) && SameOrUnread(q.Second, second)) {
            ++fit.agree;
            if (!q.Uncertain) ++fit.confirms;
        } else if (q.Uncertain) {
            ++fit.evicts;
        } else {
            return false;
        }
    }
    return CountAgrees(c0, c1, pairs);
}

// Whether a stored set lies at places lowest .. lowest + count - 1 in the order dir.
bool SetAt(const DataBarPair* places, const DataBarSegmentSet& s, int pairs, int dir, int lowest) {
    const int origin = dir > 0 ? lowest : lowest + s.Count - 1;
    for (int i = 0; i < s.Count; ++i) {
        const DataBarLinePair& pr = s.Pairs[i];
        const int p = origin + dir * i;
        if (p < 0 || p >= pairs || places[p].Finder != pr.Finder) return false;
        if (!SideFits(pr, dir, p)) return false;
        if (!SameOrUnread(places[p].First, FirstOf(pr, dir)) || !SameOrUnread(places[p].Second, SecondOf(pr, dir)))
            return false;
    }
    return true;
}

// The rows of the finished symbol (the sets that brought its pairs): where and which way.
void RecordRows(DataBarState& db, int pairs) {
    const DataBarSegmentStore& store = db.Store;
    db.UsedSets = 0;
    db.FirstRowSet = db.LastRowSet = -1;
    for (int p = 0; p < pairs; ++p) {
        const int i = store.Places[p].Row;
        if (i < 0 || i >= store.Count || (db.UsedSets & (1u << i))) continue;
        const DataBarSegmentSet& s = store.Sets[i];
        for (int dir : {1, -1})
            for (int lowest = 0; lowest + s.Count <= pairs && !(db.UsedSets & (1u << i)); ++lowest) {
                if (!SetAt(store.Places, s, pairs, dir, lowest)) continue;
                db.UsedSets |= 1u << i;
                db.SetOrder[i] = dir;
                if (lowest == 0) db.FirstRowSet = i;
                if (lowest + s.Count == pairs) db.LastRowSet = i;
            }
    }
}

// The check character of the n characters at their places against 211 (n - 4) plus the
// checksum, and their data decoded into the current symbol: the data length, or 0.
int CheckAndDecode(EngineContext& ctx, const DataBarPair* places, int n) {
    const int sum = DataBarExpandedChecksum(places, n);
    if (sum < 0 || places[0].First.Value != 211 * (n - 4) + sum) return 0;
    int values[kMaxChars];
    for (int i = 1; i < n; ++i) values[i - 1] = CharAt(places, i).Value;
    int linkage = 0, variable = -1;
    const int length = Gs1DecodeExpanded(values, n - 1, ctx.Symbol.SymbolData, kDataBufferSize, linkage, variable);
    if (length <= 0 || (variable >= 0 && !CharsAgree(n, variable))) return 0;
    ctx.Linear.Road.CompositeLinkFlag = linkage;
    ctx.Symbol.DataLength = length;
    return length;
}

// Checks and decodes the symbol of the pair list: the data length (in the current symbol),
// or 0; `chars` gets the symbol's character count (0 when the places do not tell it).
int CheckSymbol(EngineContext& ctx, const DataBarPair* places, int& chars) {
    int variableBits = -1;
    int n = PlacedChars(places, variableBits);
    chars = 0;
    if (n < 0) {
        const int pairs = DataBarCountFromFinders(places, variableBits);
        if (pairs < 0) return 0;
        n = variableBits >= 0 ? 2 * pairs - (variableBits >> 1)
            : places[pairs - 1].Second.Value >= 0 ? 2 * pairs : 2 * pairs - 1;
    }
    chars = n;
    // n counts the characters present: a symbol whose odd/even bit is set ends on a half pair.
    return CheckAndDecode(ctx, places, n);
}

// The spans of places (after place 0) that each hold the inferred pairs of one line.
int InferredSpans(const DataBarPair* places, int pairs, int spans[][2]) {
    int count = 0;
    for (int p = 1; p < pairs; ++p) {
        if (!places[p].Uncertain || places[p].Finder < 0) continue;
        int q = p;
        while (q + 1 < pairs && places[q + 1].Uncertain && places[q + 1].Row == places[p].Row) ++q;
        if (q > p) {
            spans[count][0] = p;
            spans[count++][1] = q;
        }
        p = q;
    }
    return count;
}

// Lays the pairs of places a..b the other way round, as a line from the row's other end
// would have placed them; false when the sequence's finders do not allow it.
bool TurnSpan(DataBarPair* places, int pairs, int a, int b) {
    const uint8_t* seq = Sequence(pairs);
    for (int p = a; p <= b; ++p)
        if (places[a + b - p].Finder != kDataBarFinderA + seq[p]) return false;
    std::reverse(places + a, places + b + 1);
    for (int p = a; p <= b; ++p) std::swap(places[p].First, places[p].Second);
    return true;
}

// Puts a line's pairs (stored set `row`) at their places, seen on a line of sample sense
// `sense`: false when they fit no free place. `displaced` gets a bit for each row whose
// inferred pair gave up its place.
bool PlaceLine(DataBarSegmentStore& store, const DataBarSegmentSet& line, int row, int sense, unsigned& displaced) {
    DataBarPair* places = store.Places;
    // Every way the line fits a sequence, by direction and first place; the one kept repeats
    // most placed pairs, displaces fewest inferred ones, and follows the symbol's known sense.
    // With the symbol's count known the line's first pair has one place for each way the line
    // may meet the symbol: the sequence's place of its finder on its side.
    bool seen[2][kDataBarPairsMax] = {};
    int ways = 0, confirming = 0, bestScore = 0;
    Fit best;
    int variableBits = -1;
    const int chars = PlacedChars(places, variableBits);
    const int known = chars > 0 ? (chars + 1) / 2 : 0;
    for (int pairs = known > 0 ? known : 2; pairs <= (known > 0 ? known : kDataBarPairsMax); ++pairs)
        for (int dir : {1, -1})
            for (int offset = 0; offset < pairs; ++offset) {
                const int side = (line.Pairs[0].Orient > 0) == (dir > 0) ? 1 : 2;
                if (known > 0 && offset != DataBarSequencePosition(pairs, line.Pairs[0].Finder, side)) continue;
                Fit f;
                if (!Fits(places, line, pairs, dir, offset, f)) continue;
                bool& s = seen[dir > 0 ? 0 : 1][offset];
                if (!s) {
                    s = true;
                    ++ways;
                    if (f.confirms > 0) ++confirming;
                }
                const bool along = store.SymbolSense != 0 && store.SymbolSense == sense * dir;
                const int score = f.agree * 4 - f.evicts * 2 + (along ? 1 : 0);
                if (best.dir == 0 || score > bestScore) {
                    best = f;
                    bestScore = score;
                }
            }
    if (ways == 0) return false;
    const bool certain = ways == 1 || (best.confirms > 0 && confirming == 1);
    for (int i = 0; i < line.Count; ++i) {
        const DataBarLinePair& pr = line.Pairs[i];
        const int p = best.offset + best.dir * i;
        DataBarPair& q = places[p];
        const DataBarLineChar& first = FirstOf(pr, best.dir);
        const DataBarLineChar& second = SecondOf(pr, best.dir);
        const bool repeats = q.Finder == pr.Finder && SameOrUnread(q.First, first) && SameOrUnread(q.Second, second);
        const bool wasCertain = repeats && !q.Uncertain;
        if (!repeats) {
            if (q.Finder >= 0 && q.Row >= 0 && q.Row != row) displaced |= 1u << q.Row;
            q = DataBarPair{};
        }
        q.Finder = pr.Finder;
        if (first.Value >= 0) q.First = first;
        if (second.Value >= 0) q.Second = second;
        q.Row = row;
        q.Uncertain = certain || wasCertain ? 0 : 1;
    }
    if (certain && store.SymbolSense == 0 && sense != 0) store.SymbolSense = sense * best.dir;
    // An inferred pair that repeats a placed one elsewhere was that pair read the other way.
    for (int q = 0; q < kDataBarPairsMax; ++q)
        for (int p = 0; p < kDataBarPairsMax && places[q].Uncertain; ++p)
            if (p != q && !places[p].Uncertain && Repeats(places[q], places[p])) places[q] = DataBarPair{};
    return true;
}

}  // namespace

int DataBarExpandedLengthField(int value, int& variableBits) {
    variableBits = -1;
    if (value < 0 || value > 4095) return -1;
    uint8_t bits[12];
    IntToBits(static_cast<uint32_t>(value), bits, 12);
    int method = 0;
    const int header = Gs1EncodationMethod(bits + 1, 11, method);
    if (header < 0) return -1;
    if (method == 1 || method == 2) return 6;
    if (method >= 5 && method <= 12) return 8;
    if (1 + header + 2 <= 12) variableBits = static_cast<int>(BitsToInt(bits + 1 + header, 2));
    return -1;
}

int DataBarSequencePosition(int pairs, int finder, int side) {
    if (pairs < 2 || pairs > kDataBarPairsMax) return -1;
    const uint8_t* seq = Sequence(pairs);
    for (int p = side == 1 ? 0 : 1; p < pairs; p += 2)
        if (kDataBarFinderA + seq[p] == finder) return p;
    return -1;
}

int DataBarCountFromFinders(const DataBarPair* places, int variableBits) {
    for (int pairs = 2; pairs <= kDataBarPairsMax; ++pairs) {
        if (variableBits >= 0 && (variableBits & 1) != (pairs > 7 ? 1 : 0)) continue;
        const uint8_t* seq = Sequence(pairs);
        bool fits = true;
        for (int p = 0; p < kDataBarPairsMax && fits; ++p) {
            const bool filled = places[p].Finder >= 0;
            fits = p < pairs ? filled && places[p].Finder == kDataBarFinderA + seq[p] : !filled;
        }
        if (fits) return pairs;
    }
    return -1;
}

int DataBarExpandedChecksum(const DataBarPair* places, int chars) {
    const int pairs = (chars + 1) / 2;
    if (pairs < 2 || pairs > kDataBarPairsMax) return -1;
    const uint8_t* seq = Sequence(pairs);
    for (int p = 0; p < pairs; ++p)
        if (places[p].Finder != kDataBarFinderA + seq[p]) return -1;
    int64_t sum = 0;
    for (int i = 1; i < chars; ++i) {
        const DataBarLineChar& c = CharAt(places, i);
        if (c.Value < 0) return -1;
        const int row = WeightRow(seq, i);
        for (int j = 0; j < 8; ++j) sum += c.Modules[j] * DataBarExpandedWeights[row * 8 + j];
    }
    return static_cast<int>(sum % 211);
}

namespace {

// An Omnidirectional half's place: 0 when its first character in reading order is an outer
// one (the left half, its finder lying forwards in reading order), 1 when it is an inner one.
// The line meets the half in reading order when its finder lies forwards for a left half
// (side 1) and backwards for a right one (side 2).
int OmniPlace(const DataBarLinePair& pr, bool& forwards) {
    forwards = (pr.Side == 1) == (pr.Orient > 0);
    const DataBarLineChar& first = forwards ? pr.Left : pr.Right;
    const DataBarLineChar& outer = pr.Orient > 0 ? pr.Left : pr.Right;
    return &first == &outer ? 0 : 1;
}

// The halves of an Omnidirectional line at places 0 and 1: 1 when both places hold a half,
// 0 while one is empty, -1 when a half finds its place held by another or an Expanded
// symbol is under way.
int PlaceOmni(EngineContext& ctx, const DataBarSegmentSet& line, int row) {
    DataBarState& db = ctx.Linear.DataBar;
    DataBarPair* places = db.Store.Places;
    for (int p = 0; p < kDataBarPairsMax; ++p)
        if (places[p].Finder >= kDataBarFinderA) return -1;
    DataBarPair found[2];
    for (int i = 0; i < line.Count && i < 2; ++i) {
        const DataBarLinePair& pr = line.Pairs[i];
        if (pr.Finder < 0 || pr.Finder > 8 || pr.Left.Value < 0 || pr.Right.Value < 0) continue;
        bool forwards = true;
        const int p = OmniPlace(pr, forwards);
        DataBarPair q;
        q.Finder = pr.Finder;
        q.First = forwards ? pr.Left : pr.Right;
        q.Second = forwards ? pr.Right : pr.Left;
        q.Row = row;
        const DataBarPair& held = places[p];
        if (held.Finder >= 0 && (held.Finder != q.Finder || held.First.Value != q.First.Value ||
                                 held.Second.Value != q.Second.Value))
            return -1;
        if (found[p].Finder >= 0) return -1;
        found[p] = q;
    }
    for (int p = 0; p < 2; ++p)
        if (found[p].Finder >= 0 && places[p].Finder < 0) places[p] = found[p];
    db.DataBarPlacedCount = (places[0].Finder >= 0) + (places[1].Finder >= 0);
    db.DataBarPlacedEnds = (places[0].Finder >= 0 ? 0x1 : 0) | (places[1].Finder >= 0 ? 0x2 : 0);
    return db.DataBarPlacedCount == 2 ? 1 : 0;
}

// Mode 1: the halves at places 0 and 1 checked and decoded; the rows that read them, and
// which way, for the corners.
int OmniResult(EngineContext& ctx) {
    DataBarState& db = ctx.Linear.DataBar;
    const DataBarSegmentStore& store = db.Store;
    const DataBarPair* places = store.Places;
    if (places[0].Finder < 0 || places[1].Finder < 0) return 0;
    DataBarLinePair l, r;
    l.Finder = places[0].Finder;
    l.Orient = 1;
    l.Side = 1;
    l.Left = places[0].First;
    l.Right = places[0].Second;
    r.Finder = places[1].Finder;
    r.Orient = -1;
    r.Side = 2;
    r.Left = places[1].First;
    r.Right = places[1].Second;
    const int length = DataBarOmniCheck(ctx, l, r);
    if (length <= 0) return 0;
    db.UsedSets = 0;
    db.FirstRowSet = db.LastRowSet = -1;
    for (int p = 0; p < 2; ++p) {
        const int i = places[p].Row;
        if (i < 0 || i >= store.Count) continue;
        // The half as its row met it: in reading order (+1) or from its other end (-1).
        const DataBarSegmentSet& s = store.Sets[i];
        for (int k = 0; k < s.Count && k < 2; ++k) {
            const DataBarLinePair& pr = s.Pairs[k];
            bool forwards = true;
            if (pr.Finder != places[p].Finder || OmniPlace(pr, forwards) != p) continue;
            if ((forwards ? pr.Left : pr.Right).Value != places[p].First.Value) continue;
            db.UsedSets |= 1u << i;
            db.SetOrder[i] = forwards ? 1 : -1;
            break;
        }
        (p == 0 ? db.FirstRowSet : db.LastRowSet) = i;
    }
    return length;
}

}  // namespace

int DataBarAssembleStacked(EngineContext& ctx, const DataBarSegmentSet& line, int row) {
    DataBarSegmentStore& store = ctx.Linear.DataBar.Store;
    DataBarPair* places = store.Places;
    if (line.Count > 0 && line.Pairs[0].Finder >= 0 && line.Pairs[0].Finder < kDataBarFinderA) return PlaceOmni(ctx, line, row);
    if (line.Count <= 0 || line.Pairs[0].Finder < kDataBarFinderA) return -1;
    // An Omnidirectional symbol under way keeps its places.
    if (places[0].Finder >= 0 && places[0].Finder < kDataBarFinderA) return -1;
    unsigned moved = 0;
    if (!PlaceLine(store, line, row, ctx.Linear.Road.SampleSense, moved)) return -1;
    // With the count known, an inferred pair at a place of another finder goes, and the rows
    // that lost a pair are placed again.
    int variableBits = -1;
    const int chars = PlacedChars(places, variableBits);
    int pairs = chars > 0 ? (chars + 1) / 2 : -1;
    if (pairs > 0) {
        const uint8_t* seq = Sequence(pairs);
        for (int p = 0; p < kDataBarPairsMax; ++p)
            if (places[p].Finder >= 0 && places[p].Uncertain && (p >= pairs || places[p].Finder != kDataBarFinderA + seq[p])) {
                if (places[p].Row >= 0) moved |= 1u << places[p].Row;
                places[p] = DataBarPair{};
            }
        for (int r = 0; r < store.Count; ++r) {
            if (!(moved & (1u << r))) continue;
            for (DataBarPair& q : store.Places)
                if (q.Uncertain && q.Row == r) q = DataBarPair{};
            unsigned again = 0;
            PlaceLine(store, store.Sets[r], r, 0, again);
        }
    } else {
        pairs = DataBarCountFromFinders(places, variableBits);
    }
    // What the assembly holds, for the row scan: the places filled, and whether the first
    // and the last place of the symbol are among them.
    DataBarState& db = ctx.Linear.DataBar;
    db.DataBarPlacedCount = 0;
    for (const DataBarPair& q : store.Places) db.DataBarPlacedCount += q.Finder >= 0 ? 1 : 0;
    db.DataBarPlacedEnds = (places[0].Finder >= 0 ? 0x1 : 0) | (pairs >= 2 && places[pairs - 1].Finder >= 0 ? 0x2 : 0);
    if (pairs < 2) return 0;
    for (int p = 0; p < pairs; ++p)
        if (places[p].Finder < 0) return 0;
    return 1;
}

int DataBarExpandedLineResult(EngineContext& ctx, const DataBarSegmentSet& line, int chars) {
    // The line's pairs in reading order: from the check character's pair (finder A lying
    // forwards) on, or from the line's last pair backwards.
    const int k = line.Count;
    const bool forwards = line.Pairs[0].Finder == kDataBarFinderA && line.Pairs[0].Orient > 0;
    const bool backwards = line.Pairs[k - 1].Finder == kDataBarFinderA && line.Pairs[k - 1].Orient < 0;
    if (k < 2 || k > kDataBarPairsMax || !(forwards || backwards)) return 0;
    DataBarPair places[kDataBarPairsMax];
    for (int p = 0; p < k; ++p) {
        const DataBarLinePair& pr = line.Pairs[forwards ? p : k - 1 - p];
        places[p].Finder = pr.Finder;
        places[p].First = forwards ? pr.Left : pr.Right;
        places[p].Second = forwards ? pr.Right : pr.Left;
    }
    return CheckAndDecode(ctx, places, chars);
}

int DataBarBuildResult(EngineContext& ctx, int mode) {
    if (mode == 1) return OmniResult(ctx);
    if (mode != 3) return 0;
    DataBarState& db = ctx.Linear.DataBar;
    DataBarPair* places = db.Store.Places;
    int chars = 0;
    int length = CheckSymbol(ctx, places, chars);
    if (length <= 0 && chars > 0) {
        // A row of finders that read the same both ways (A A, B B, ...) does not tell which way
        // its line met it: the rows placed by inference are tried the other way round.
        const int pairs = (chars + 1) / 2;
        int spans[kDataBarPairsMax][2];
        const int count = InferredSpans(places, pairs, spans);
        for (int mask = 1; mask < (1 << count) && length <= 0; ++mask) {
            DataBarPair tried[kDataBarPairsMax];
            std::copy(places, places + kDataBarPairsMax, tried);
            bool turned = true;
            for (int k = 0; k < count && turned; ++k)
                if (mask & (1 << k)) turned = TurnSpan(tried, pairs, spans[k][0], spans[k][1]);
            int n = 0;
            if (turned && (length = CheckSymbol(ctx, tried, n)) > 0) {
                std::copy(tried, tried + kDataBarPairsMax, places);
                chars = n;
            }
        }
    }
    if (length <= 0) return 0;
    for (DataBarPair& q : db.Store.Places) q.Uncertain = 0;
    RecordRows(db, (chars + 1) / 2);
    return length;
}

}  // namespace vistrel
