/*
 * Decodes Interleaved 2 of 5 from element widths, where ten elements carry two digits, one in the
 * bars and one in the spaces. ItfReadLine slides ItfDecodeLine over the start positions and then
 * runs ItfFinalCheck, while ItfContinueLine carries on from digits kept from earlier lines. Both
 * paths call ItfCheckPair before decoding, because it sets the thresholds and pair widths in the
 * shared ItfState that the digit, start, end and quiet zone tests read. A backward read collects
 * its digits in reverse until ItfFinalCheck turns them round.
 */
#include "symbologies/linear/itf/itf_reader.h"

#include <algorithm>

#include "engine/context.h"
#include "symbologies/linear/itf/itf_tables.h"
#include "symbologies/linear/linear_chars.h"
#include "symbologies/linear/road/line_checks.h"
#include "symbologies/linear/road/linear_decoder.h"

namespace vistrel {

namespace {

constexpr int kPairElements = 10;

struct GroupStats {
    int Widest = 0, Narrowest = 0;
};

GroupStats GroupOf(const int32_t* e) {
    GroupStats g{e[0], e[0]};
    // Stepping by two keeps bars and spaces apart; the caller passes e + 1 to measure the other
    // group.
    for (int i = 2; i < kPairElements; i += 2) {
        g.Widest = std::max(g.Widest, static_cast<int>(e[i]));
        g.Narrowest = std::min(g.Narrowest, static_cast<int>(e[i]));
    }
    return g;
}

// Checks a pair's ten elements and sets the two groups' thresholds from them.
bool ItfCheckPair(ItfState& st, const int32_t* e, bool reversed) {
    const GroupStats g1 = GroupOf(e);
    const int a = g1.Widest, b = g1.Narrowest;
    // The integer division accepts ratios just below 5: 19 to 4 passes, 20 to 4 does not.
    if (b <= 0 || a / b > 4) return false;
    // Only the spaces must show this contrast, and backwards they are the first group; forwards
    // the same test is made on the second. With a narrowest of 4 the limit is 6, so a widest of 7
    // passes.
    if (reversed && b * 165 / 100 >= a) return false;
    const GroupStats g2 = GroupOf(e + 1);
    const int d = g2.Widest, n = g2.Narrowest;
    if (n <= 0 || d / n > 4) return false;
    if (std::max(b, n) / std::min(b, n) > 3) return false;
    if (!reversed && n * 165 / 100 >= d) return false;
    const int w = static_cast<int>(SumWidths(e, kPairElements));
    int t1 = (b + a + 1) / 2, t2 = (n + d + 1) / 2;
    // A threshold is the rounded midpoint of narrowest and widest, averaged with the previous
    // pair's values when there are any: 4 and 10 alone give 7, but after a pair with 4 and 12 they
    // give 8.
    if (st.HaveFirst) t1 = (st.FirstWidest + st.FirstNarrowest + b + a + 2) / 4;
    if (st.HaveSecond) {
        const int v = st.PreviousPairWidth;
        // Neighbouring pairs may differ in width by about a quarter: 80 and 100 give 320 and pass,
        // 80 and 101 give 323 and fail.
        if (v <= 0 || static_cast<int64_t>(std::max(v, w)) * 256 / std::min(v, w) > 320) return false;
        t2 = (st.SecondNarrowest + st.SecondWidest + n + d + 2) / 4;
    }
    // The state changes only once every test has passed, so a refused pair leaves the last good
    // widths and thresholds in place.
    st.HaveFirst = st.HaveSecond = 1;
    st.FirstWidest = a;
    st.FirstNarrowest = b;
    st.FirstThreshold = t1;
    st.SecondWidest = d;
    st.SecondNarrowest = n;
    st.SecondThreshold = t2;
    st.PreviousPairWidth = st.PairWidth = st.LastPairWidth = w;
    return true;
}

char ItfDecodeDigit(const int32_t* e, int threshold, bool reversed) {
    int pattern = 0;
    // Widths 4, 4, 10, 10, 4 with threshold 7 give 00110, index 6, which is '0' forwards and '6'
    // backwards. A pattern that is no digit gives 0, which callers treat as a failure.
    for (int i = 0; i < kPairElements; i += 2) pattern = pattern * 2 + (e[i] >= threshold ? 1 : 0);
    return reversed ? ItfDigitsReversed[pattern] : ItfDigits[pattern];
}

// Bar and space thresholds in reading order (bars are the first group forwards).
int BarThreshold(const ItfState& st, bool reversed) { return reversed ? st.SecondThreshold : st.FirstThreshold; }
int SpaceThreshold(const ItfState& st, bool reversed) { return reversed ? st.FirstThreshold : st.SecondThreshold; }

bool ItfStartPattern(const ItfState& st, const int32_t* P, bool reversed) {
    const int bar = BarThreshold(st, reversed), space = SpaceThreshold(st, reversed);
    if (!reversed) return P[1] <= bar && P[2] <= space && P[3] <= bar && P[4] <= space;
    // A backward read meets the symbol's end first: narrow bar, narrow space, then a wide bar of
    // at most twice the threshold.
    return P[1] <= bar && P[2] <= space && P[3] >= bar && P[3] <= 2 * bar;
}

// The far end at e[0..]: forwards a wide bar, a narrow space and a narrow bar; backwards four
// narrow elements (a space first).
bool ItfEndPattern(const ItfState& st, const int32_t* e, bool reversed) {
    const int bar = BarThreshold(st, reversed), space = SpaceThreshold(st, reversed);
    if (!reversed) return e[0] >= bar && e[0] <= 2 * bar && e[1] <= space && e[2] <= bar;
    return e[0] <= space && e[1] <= bar && e[2] <= space && e[3] <= bar;
}

// Doubling the zone instead of halving the pair width keeps odd widths exact, and 64 bits keep the
// product from overflowing.
bool HalfPairAtLeast(int32_t zone, int pairWidth) { return static_cast<int64_t>(zone) * 2 >= pairWidth; }

bool AppendPair(EngineContext& ctx, const int32_t* e) {
    const ItfState& st = ctx.Linear.Itf;
    const bool reversed = ctx.Linear.ReadReversed != 0;
    const char first = ItfDecodeDigit(e, st.FirstThreshold, reversed);
    if (!first || !AppendLinearChar(ctx, static_cast<uint8_t>(first))) return false;
    const char second = ItfDecodeDigit(e + 1, st.SecondThreshold, reversed);
    if (!second || !AppendLinearChar(ctx, static_cast<uint8_t>(second))) {
        // The first digit is taken back as well, so the stored count changes by whole pairs only.
        --ctx.Linear.LinearCharCount;
        --ctx.Linear.CharsThisTry;
        return false;
    }
    return true;
}

// A far end with its quiet zone at P[at]: 1 ended (length rules applied), 0 no end there,
// -1 the length rules refused the count.
int TryFarEnd(EngineContext& ctx, const int32_t* P, int at, int remaining, bool& patternSeen) {
    LinearWorkArea& lin = ctx.Linear;
    ItfState& st = lin.Itf;
    const bool reversed = lin.ReadReversed != 0;
    const int endElements = reversed ? 4 : 3;
    // The pattern needs one more element after it, because that element is measured as the quiet
    // zone.
    if (remaining - at < endElements + 1 || !ItfEndPattern(st, P + at, reversed)) return 0;
    patternSeen = true;
    if (!HalfPairAtLeast(P[at + endElements], st.LastPairWidth)) {
        // An end pattern without enough quiet zone may lie inside a longer symbol. Its count is
        // still recorded, so that a later, shorter read is refused: 8 digits here rule out a full
        // read of 6.
        st.Length.LongestCount = std::max(st.Length.LongestCount, lin.LinearCharCount);
        return 0;
    }
    if (!TwoOfFiveLengthRules(st.Length, lin.LinearCharCount)) {
        lin.LinearCharCount = 0;
        return -1;
    }
    return 1;
}

// A pair of a continued line at P[at + 1 ..] with `left` elements from P[at]: 1 a pair, 9 a
// pair and the symbol's far end with its quiet zone, 0 a failure.
int ItfDecodePairCont(EngineContext& ctx, const int32_t* P, int at, int left) {
    ItfState& st = ctx.Linear.Itf;
    const bool reversed = ctx.Linear.ReadReversed != 0;
    if (left < kPairElements + 1) return 0;
    const int32_t* e = P + at + 1;
    if (!ItfCheckPair(st, e, reversed)) return 0;
    if (!ItfDecodeDigit(e, st.FirstThreshold, reversed) || !ItfDecodeDigit(e + 1, st.SecondThreshold, reversed))
        return 0;
    const int endElements = reversed ? 4 : 3;
    const int zone = kPairElements + endElements;  // index of the far end's quiet zone in e
    // Without a wide zone after the possible end pattern this is an ordinary pair. With one, the
    // symbol must end here, so a pattern that does not match fails the pair.
    if (left < 15 || left <= zone + 1 || !HalfPairAtLeast(e[zone], st.LastPairWidth)) return 1;
    return ItfEndPattern(st, e + kPairElements, reversed) ? 9 : 0;
}

}  // namespace

int ItfContinueLine(EngineContext& ctx, const int32_t* P, int count, int resumeIndex, uint8_t* keptEnd) {
    // P is at the resume index; the positions below count from the line's start.
    if (resumeIndex < 0) return -1;
    P -= resumeIndex;
    count += resumeIndex;
    LinearWorkArea& lin = ctx.Linear;
    ItfState& st = lin.Itf;
    const int kept = static_cast<int>(keptEnd - lin.LinearChars);
    if (kept < 2 || kept > kLinearCharsMax) return -1;
    lin.LinearCharCount = kept;
    lin.CharsThisTry = 0;
    const bool reversed = lin.ReadReversed != 0;
    // The search begins up to two elements before the resume index and tries five positions, so
    // the known pair may lie slightly off the expected place.
    int pos = std::max(0, resumeIndex - 2);
    int r = 0;
    for (int tries = 0;; ++tries, ++pos) {
        if (tries == 5) return -1;
        const int left = count - pos;
        if (left < kPairElements) {
            lin.SymbolMayContinue = QuietZoneCheck(P + pos, std::max(left, 0), st.LastPairWidth);
            return -1;
        }
        // Each position is judged by its own widths; otherwise a pair accepted one element earlier
        // would influence the thresholds and the pair width test.
        st.HaveFirst = st.HaveSecond = 0;
        r = ItfDecodePairCont(ctx, P, pos, left);
        if (r == 0) continue;
        const int32_t* e = P + pos + 1;
        // The matching pair only fixes the position. Its digits are already stored, so they are
        // not appended again.
        if (ItfDecodeDigit(e, st.FirstThreshold, reversed) == lin.LinearChars[kept - 2] &&
            ItfDecodeDigit(e + 1, st.SecondThreshold, reversed) == lin.LinearChars[kept - 1])
            break;
    }
    for (;;) {
        NoteConsumed(ctx, pos + kPairElements + 1, resumeIndex);
        if (r == 9) {
            NoteConsumed(ctx, pos + kPairElements + 1 + (reversed ? 4 : 3), resumeIndex);
            if (!TwoOfFiveLengthRules(st.Length, lin.LinearCharCount)) {
                lin.LinearCharCount = 0;
                return -1;
            }
            lin.SymbolElementCount = pos + kPairElements + (reversed ? 4 : 3);
            // This is 0 when the matching pair was itself the last one before the far end.
            return lin.CharsThisTry;
        }
        pos += kPairElements;
        const int left = count - pos;
        if (left < kPairElements) {
            lin.SymbolMayContinue = QuietZoneCheck(P + pos, std::max(left, 0), st.LastPairWidth);
            return -1;
        }
        r = ItfDecodePairCont(ctx, P, pos, left);
        // The pair's digits have already been decoded with the same thresholds, so AppendPair can
        // fail here only for lack of room.
        if (r == 0 || !AppendPair(ctx, P + pos + 1)) return -1;
        if (st.Length.FirstFullRead >= 0 && lin.CharsThisTry > st.Length.FirstFullRead) {
            st.Length.Mismatch = 1;
            lin.LinearCharCount = 0;
            return -1;
        }
    }
}

int TwoOfFiveLengthRules(TwoOfFiveLengthState& s, int count) {
    // After a first full read of 14 digits, a read of 12 or 16 is refused. A refused read changes
    // nothing but the flag.
    if (count < s.RequiredLength || count < s.LongestCount || (s.FirstFullRead >= 0 && count != s.FirstFullRead)) {
        s.Mismatch = 1;
        return 0;
    }
    if (s.FirstFullRead < 0) s.FirstFullRead = count;
    s.LongestCount = std::max(s.LongestCount, count);
    return 1;
}

int ItfDecodeLine(EngineContext& ctx, const int32_t* P, int remaining) {
    LinearWorkArea& lin = ctx.Linear;
    ItfState& st = lin.Itf;
    lin.ReadReversed = 0;
    st.Direction = 1;
    lin.CharsThisTry = 0;
    st.HaveFirst = st.HaveSecond = 0;
    if (remaining < 5 + kPairElements + 1) return -1;
    // ItfCheckPair has to come first, since the other two tests use the pair width and thresholds
    // it sets. Forwards the first pair follows the quiet zone and four start elements.
    bool ok = ItfCheckPair(st, P + 5, false) && HalfPairAtLeast(P[0], st.PairWidth) && ItfStartPattern(st, P, false);
    if (!ok) {
        lin.ReadReversed = 1;
        // The forward check may have passed before the start pattern failed, so its groups must be
        // dropped before bars and spaces change roles.
        st.HaveFirst = st.HaveSecond = 0;
        ok = ItfCheckPair(st, P + 4, true) && HalfPairAtLeast(P[0], st.PairWidth) && ItfStartPattern(st, P, true);
        if (!ok) return -1;
    }
    int at = lin.ReadReversed ? 4 : 5;
    lin.ElementsConsumed = 0;
    if (!AppendPair(ctx, P + at)) return -1;
    lin.ElementsConsumed = at + kPairElements;
    bool ended = false;
    for (at += kPairElements;; at += kPairElements) {
        const int endElements = lin.ReadReversed ? 4 : 3;
        if (remaining - at < endElements + 1) {
            lin.SymbolMayContinue = QuietZoneCheck(P + at, remaining - at, st.LastPairWidth);
            break;
        }
        bool patternSeen = false;
        const int end = TryFarEnd(ctx, P, at, remaining, patternSeen);
        if (end < 0) return -1;
        if (end > 0) {
            ended = true;
            break;
        }
        if (remaining - at < kPairElements) {
            // When an end pattern was seen but its quiet zone was too small, the line is not
            // marked as one that may continue.
            if (!patternSeen) lin.SymbolMayContinue = QuietZoneCheck(P + at, remaining - at, st.LastPairWidth);
            break;
        }
        if (!ItfCheckPair(st, P + at, lin.ReadReversed != 0) || !AppendPair(ctx, P + at)) return -1;
        lin.ElementsConsumed = at + kPairElements;
        if (st.Length.FirstFullRead >= 0 && lin.LinearCharCount > st.Length.FirstFullRead) {
            st.Length.Mismatch = 1;
            lin.LinearCharCount = 0;
            return -1;
        }
    }
    // A line that ran out fails but keeps its digits and ElementsConsumed. The nonzero count also
    // stops TryStartPositions from sliding on.
    if (!ended) {
        if (lin.LinearCharCount < 2) return -1;
        bool patternSeen = false;
        if (TryFarEnd(ctx, P, at, remaining, patternSeen) <= 0) return -1;
    }
    return 0;
}

int ItfFinalCheck(EngineContext& ctx) {
    LinearWorkArea& lin = ctx.Linear;
    if (lin.LinearCharCount < lin.MinInterleavedLength) return -1;
    // Reversing comes before the check digit test, which expects the check digit last.
    if (lin.ReadReversed) {
        ReverseChars(ctx);
        lin.Itf.Direction = -1;
    }
    lin.Road.LineDirection = lin.Itf.Direction;
    if ((lin.BarOptionBits & 0x800) && !ItfCheckMod10(ctx)) return -1;
    ctx.Symbol.CodeKindLetter = 'I';
    return lin.LinearCharCount;
}

int ItfCheckMod10(const EngineContext& ctx) {
    const LinearWorkArea& lin = ctx.Linear;
    const int n = lin.LinearCharCount;
    if (n < 2) return 0;
    int total = 0;
    // Weights alternate 1, 3, 1 from the right, starting at the check digit: 12345670 sums to 60
    // and passes.
    for (int i = n - 1, weight = 1; i >= 0; --i, weight = weight == 3 ? 1 : 3) {
        const int c = lin.LinearChars[i];
        if (c < '0' || c > '9') return 0;
        total += (c - '0') * (i == n - 1 ? 1 : weight);
    }
    return total % 10 == 0 ? 1 : 0;
}

int ItfReadLine(EngineContext& ctx, const int32_t* P, int remaining, int slide) {
    LinearWorkArea& lin = ctx.Linear;
    lin.SymbolElementCount = 0;
    const StartTries rule{lin.MinInterleavedLength == 2 ? 15 : 25, false, true};
    auto decode = [](EngineContext& c, const int32_t* p, int n, int) { return ItfDecodeLine(c, p, n); };
    if (TryStartPositions(ctx, P, remaining, slide, rule, decode) != 0) return -1;
    const int r = ItfFinalCheck(ctx);
    lin.LinearCharCount = std::max(r, 0);
    // Five elements per digit, plus four for the start and three for the end: 14 digits make 77.
    lin.SymbolElementCount = lin.LinearCharCount * 5 + 7;
    return r;
}

int ItfCopyResult(EngineContext& ctx) {
    LinearWorkArea& lin = ctx.Linear;
    const int n = std::clamp(lin.LinearCharCount, 0, kLinearCharsMax);
    lin.SymbolElementCount = n * 5 + 7;
    // The check digit is dropped when bit 0x800 asks for the check and bit 0x40 is clear, so 14
    // digits give 13. The element count above still includes it.
    const int len = ((lin.BarOptionBits & 0x800) && !(lin.BarOptionBits & 0x40) && n > 0) ? n - 1 : n;
    for (int i = 0; i < len; ++i) ctx.Symbol.SymbolData[i] = lin.LinearChars[i];
    ctx.Symbol.SymbolData[len] = 0;
    ctx.Symbol.DataLength = len;
    return len;
}

int LinearTryItf(EngineContext& ctx, int dir, int sense, int y, int x, LineDecodeState& state) {
    return LinearTryStandard(ctx, kKindItf, dir, sense, y, x, state, ItfReadLine, ItfContinueLine);
}

}  // namespace vistrel
