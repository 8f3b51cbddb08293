/*
 * Decodes Code 39 from a row of element widths in which spaces lie at even and bars at odd
 * positions. A fresh line runs from Code39ReadLine through Code39DecodeLine: the start character
 * fixes the reading direction and the first width estimates, and each later character is
 * classified against those estimates and updates them. Code39ContinueLine instead resumes a partly
 * read symbol by finding its last kept character again. The characters gather in LinearChars,
 * where Code39FinalCheck tests and orders them and from where Code39CopyResult fills the symbol
 * data.
 */
#include "symbologies/linear/code39/code39_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/context.h"
#include "symbologies/linear/code39/code39_tables.h"
#include "symbologies/linear/linear_chars.h"
#include "symbologies/linear/road/line_checks.h"
#include "symbologies/linear/road/linear_decoder.h"

namespace vistrel {

namespace {

constexpr int kCharElements = 9;

// Sorted bars and spaces of one character's nine elements.
struct CharStats {
    int Width = 0;
    int Bars[5] = {};    // ascending
    int Spaces[4] = {};  // ascending
};

// Even indexes are bars, odd ones spaces. Once sorted, a character with two wide bars has its
// narrow ones in Bars[0..2] and its wide ones in Bars[3..4]; a single wide space ends up in
// Spaces[3].
CharStats StatsOf(const int* e) {
    CharStats s;
    for (int i = 0; i < kCharElements; ++i) {
        s.Width += e[i];
        if (i % 2 == 0) s.Bars[i / 2] = e[i];
        else s.Spaces[i / 2] = e[i];
    }
    std::sort(s.Bars, s.Bars + 5);
    std::sort(s.Spaces, s.Spaces + 4);
    return s;
}

int PatternIndex(int pattern) {
    for (int i = 0; i < 44; ++i)
        if (Code39Patterns[i] == pattern) return i;
    return -1;
}

// The wide/narrow pattern of nine elements against the two thresholds (bars all narrow when
// barThreshold is 0), with the number of doubtful elements and the last one's index.
int Classify(const int* e, int spaceThreshold, int barThreshold, int& doubtful, int& doubtfulAt) {
    int pattern = 0;
    doubtful = 0;
    for (int i = 0; i < kCharElements; ++i) {
        const bool bar = i % 2 == 0;
        const int t = bar ? barThreshold : spaceThreshold;
        const bool wide = t > 0 && e[i] >= t;
        // Within one unit of the threshold the class could go either way: at t = 6 the widths 5, 6
        // and 7 are doubtful. A zero threshold makes nothing doubtful.
        if (t > 0 && std::abs(e[i] - t) <= 1) {
            ++doubtful;
            doubtfulAt = i;
        }
        // The first element ends up as the highest of the nine bits.
        pattern = pattern * 2 + (wide ? 1 : 0);
    }
    return pattern;
}

// Mends the one doubtful element at index i of w[1..9] (w[0] and w[10] are the gaps beside
// the character) by moving width to or from a neighbour; false when its neighbours are equal.
bool RepairElement(int* w, int i, int threshold) {
    int& e = w[i + 1];
    int& left = w[i];
    int& right = w[i + 2];
    if (left == right) return false;
    const bool bar = i % 2 == 0;
    const bool below = e < threshold;
    // A space at or above the threshold passes width to its narrower neighbour; in the other cases
    // the wider neighbour is changed.
    int& nb = (bar || below) ? (left > right ? left : right) : (left < right ? left : right);
    // Either branch flips the element's class and keeps the total width. At threshold 6, a 5
    // becomes 6 and now counts as wide, while a 7 becomes 5 and its neighbour gains 2.
    if (below) {
        e += 1;
        nb -= 1;
    } else {
        const int d = e - threshold;
        e -= d + 1;
        nb += d + 1;
    }
    return true;
}

// Of mask bits 7 to 14, bit 13 must be the only one set.
bool RepairAllowed(const EngineContext& ctx) { return (ctx.Linear.Road.LineMask & 0x7F80) == 0x2000; }

void StoreEstimates(Code39State& st, int n, int W, int N, int width) {
    st.NarrowBar = n;
    st.WideSpace = W;
    st.NarrowSpace = N;
    st.LastWidth = width;
}

// The start character at P[1..9], with the character after it at P[11..19].
int Code39DecodeStart(EngineContext& ctx, const int32_t* P) {
    Code39State& st = ctx.Linear.Code39;
    int w[kCharElements + 2];
    for (int i = 0; i < kCharElements + 2; ++i) w[i] = P[i];
    const CharStats s = StatsOf(w + 1);
    // The zero test comes first because the narrowest width is the divisor. Integer division
    // passes ratios just under 5: widths 2 and 9 are accepted, 2 and 10 are not.
    if (s.Bars[0] == 0 || s.Bars[4] / s.Bars[0] >= 5) return -1;
    if (s.Spaces[0] == 0 || s.Spaces[3] / s.Spaces[0] > 4) return -1;
    int next[kCharElements];
    for (int i = 0; i < kCharElements; ++i) next[i] = P[11 + i];
    const CharStats ns = StatsOf(next);
    // Averaging two characters, with halves rounded up, steadies the first estimates. Bars[1], the
    // second narrowest bar, is less exposed to a single thin outlier than Bars[0].
    const int W = (s.Spaces[3] + ns.Spaces[3] + 1) / 2;
    const int N = (ns.Spaces[0] + s.Spaces[0] + 1) / 2;
    const int n = (s.Bars[1] + ns.Bars[1] + 1) / 2;
    const int wideBar = s.Bars[3];
    const int spaceThreshold = (N + W + 1) / 2;
    // Both thresholds lie midway between narrow and wide and stay fixed through a repair. With n =
    // 3 and wideBar = 8 the result is 6.
    const int barThreshold = (n + wideBar + 1) / 2;
    bool repaired = false;
    for (;;) {
        int wideSpaces = 0;
        for (int i = 1; i < kCharElements; i += 2) wideSpaces += w[1 + i] >= spaceThreshold;
        if (wideSpaces > 2) return -1;
        const CharStats cur = StatsOf(w + 1);
        // A start has both narrow and wide bars, so their spread must exceed half the narrowest:
        // if that is 4, the widest must be at least 7.
        if (cur.Bars[0] / 2 >= cur.Bars[4] - cur.Bars[0]) return -1;
        int doubtful = 0, at = -1;
        const int pattern = Classify(w + 1, spaceThreshold, barThreshold, doubtful, at);
        if (pattern == kCode39StartForward || pattern == kCode39StartReversed) {
            ctx.Linear.ReadReversed = pattern == kCode39StartReversed ? 1 : 0;
            break;
        }
        // One repair at most, and just for a single doubtful element; the mended widths then go
        // through all the tests of the loop again.
        if (repaired || !RepairAllowed(ctx) || doubtful != 1 ||
            !RepairElement(w, at, at % 2 == 0 ? barThreshold : spaceThreshold))
            return -2;
        repaired = true;
    }
    if (!AppendLinearChar(ctx, '*')) return -1;
    StoreEstimates(st, n, W, N, s.Width);
    return 0;
}

// A following character at e[0..8] with the gap before it; its character, or -1 / -2.
int Code39DecodeChar(EngineContext& ctx, int gap, const int32_t* e, bool mayBeLast) {
    Code39State& st = ctx.Linear.Code39;
    if (st.LastWidth <= 0) return -1;
    // Gaps are measured in 1/135 of the previous character's width: a gap of 3 after a width of 30
    // gives 13. The 64-bit product avoids overflow.
    const int gapRatio = static_cast<int>(static_cast<int64_t>(gap) * 135 / st.LastWidth);
    if (gapRatio > st.GapLimit) return -1;
    int w[kCharElements + 2];
    w[0] = gap;
    // Ten elements are read. The tenth is the one after the character, which a repair may change
    // in the copy, so the caller must have it in range.
    for (int i = 0; i < kCharElements + 1; ++i) w[1 + i] = e[i];
    const CharStats s = StatsOf(w + 1);
    if (s.Bars[0] == 0 || s.Bars[4] / s.Bars[0] > 4) return -1;
    if (s.Spaces[0] == 0 || s.Spaces[3] / s.Spaces[0] > 4) return -1;
    // Averaging with the running estimates lets the thresholds follow a gradual change of width
    // along the line.
    const int W = (st.WideSpace + s.Spaces[3] + 1) / 2;
    const int N = (st.NarrowSpace + s.Spaces[0] + 1) / 2;
    const int n = (s.Bars[1] + st.NarrowBar + 1) / 2;
    const int spaceThreshold = (N + W + 1) / 2;
    const bool reversed = ctx.Linear.ReadReversed != 0;
    bool repaired = false;
    char c = 0;
    for (;;) {
        int wideSpaces = 0;
        for (int i = 1; i < kCharElements; i += 2) wideSpaces += w[1 + i] >= spaceThreshold;
        const CharStats cur = StatsOf(w + 1);
        int barThreshold = 0;
        // Three wide spaces go with no wide bar, as in $ / + and %, so the bars must be nearly
        // equal and barThreshold stays 0. Otherwise two wide bars are expected, and the narrower
        // of them, Bars[3], sets the threshold.
        if (wideSpaces == 3) {
            if (cur.Bars[4] - cur.Bars[0] >= cur.Bars[0] / 2) return -1;
        } else {
            if (cur.Bars[0] / 2 >= cur.Bars[4] - cur.Bars[0]) return -1;
            barThreshold = (n + s.Bars[3] + 1) / 2;
        }
        int doubtful = 0, at = -1;
        const int pattern = Classify(w + 1, spaceThreshold, barThreshold, doubtful, at);
        const int index = PatternIndex(pattern);
        if (index >= 0) {
            c = reversed ? Code39CharsReversed[index] : Code39Chars[index];
            break;
        }
        // Taken as a stop when just one element follows the character. 404 is 110010100 in binary,
        // and 83 is its mirror image, 001010011.
        if (mayBeLast && pattern == (reversed ? 83 : 404)) {
            c = '*';
            break;
        }
        if (repaired || !RepairAllowed(ctx) || doubtful != 1 || (at % 2 == 0 && barThreshold == 0) ||
            !RepairElement(w, at, at % 2 == 0 ? barThreshold : spaceThreshold))
            return -2;
        repaired = true;
    }
    if (!AppendLinearChar(ctx, static_cast<uint8_t>(c))) return -1;
    StoreEstimates(st, n, W, N, s.Width);
    // Kept until the stop, where the trailing quiet zone is compared with it.
    st.LargestGap = std::max(st.LargestGap, gapRatio);
    return c;
}

// The gap limit that a quiet zone q beside a character of width c allows.
int GapLimitOf(int q, int c) {
    // The branches meet at 72, which is 80 less 8. With c = 100, q = 60 gives 72, and q = 50 gives
    // 67 - 8 = 59. The width c must be above zero.
    if (static_cast<int64_t>(q) * 135 >= static_cast<int64_t>(c) * 80) return 72;
    return static_cast<int>(static_cast<int64_t>(q) * 135 / c) - 8;
}

// A character of a continued line at e[0..8] with the gap before it and `left` elements from
// the gap on: no repair and no end tolerance; 0 when it fails.
int Code39DecodeCharCont(EngineContext& ctx, int gap, const int32_t* e, int left) {
    Code39State& st = ctx.Linear.Code39;
    if (left < kCharElements + 1) return 0;
    const CharStats s = StatsOf(e);
    if (s.Width <= 0 || s.Bars[0] <= 0 || s.Spaces[0] <= 0) return 0;
    // Without a previous character, as after the reset in Code39ContinueLine, the gap limit is
    // skipped and this character's own widths serve as the estimates.
    const bool have = st.LastWidth > 0;
    // Measured against this character's own width, not the previous one's as in Code39DecodeChar.
    const int gapRatio = static_cast<int>(static_cast<int64_t>(gap) * 135 / s.Width);
    if (have && gapRatio > st.GapLimit) return 0;
    if (s.Bars[4] / s.Bars[0] > 4 || s.Spaces[3] / s.Spaces[0] > 4) return 0;
    const int lo = std::min(s.Bars[0], s.Spaces[0]), hi = std::max(s.Bars[0], s.Spaces[0]);
    // The narrowest bar and the narrowest space must be less than fourfold apart.
    if (hi / lo > 3) return 0;
    int W = s.Spaces[3], N = s.Spaces[0], n = s.Bars[1];
    if (have) {
        W = (st.WideSpace + W + 1) / 2;
        N = (st.NarrowSpace + N + 1) / 2;
        n = (st.NarrowBar + n + 1) / 2;
    }
    const int spaceThreshold = (N + W + 1) / 2;
    int wideSpaces = 0;
    for (int i = 1; i < kCharElements; i += 2) wideSpaces += e[i] >= spaceThreshold;
    int barThreshold = 0;
    if (wideSpaces == 3) {
        if (s.Bars[4] - s.Bars[0] >= s.Bars[0] / 2) return 0;
    } else {
        if (s.Bars[0] / 2 >= s.Bars[4] - s.Bars[0]) return 0;
        barThreshold = (n + s.Bars[3] + 1) / 2;
    }
    int doubtful = 0, at = -1;
    int w[kCharElements];
    for (int i = 0; i < kCharElements; ++i) w[i] = e[i];
    const int index = PatternIndex(Classify(w, spaceThreshold, barThreshold, doubtful, at));
    if (index < 0) return 0;
    StoreEstimates(st, n, W, N, s.Width);
    st.LargestGap = std::max(st.LargestGap, gapRatio);
    return ctx.Linear.ReadReversed ? Code39CharsReversed[index] : Code39Chars[index];
}

}  // namespace

int Code39ContinueLine(EngineContext& ctx, const int32_t* P, int count, int resumeIndex, uint8_t* keptEnd) {
    // P is at the resume index; the positions below count from the line's start.
    if (resumeIndex < 0) return -1;
    // This needs resumeIndex elements of the same line to lie before P.
    P -= resumeIndex;
    count += resumeIndex;
    LinearWorkArea& lin = ctx.Linear;
    Code39State& st = lin.Code39;
    // keptEnd must point into LinearChars, just past the last kept character; the count set from
    // it drops whatever followed.
    const int kept = static_cast<int>(keptEnd - lin.LinearChars);
    if (kept < 1 || kept > kLinearCharsMax) return -1;
    lin.LinearCharCount = kept;
    lin.CharsThisTry = 0;
    st.GapLimit = st.SavedGapLimit;
    const uint8_t last = lin.LinearChars[kept - 1];
    // Gaps lie at even positions, so the search starts on one and moves by 2: a resumeIndex of 41
    // tries 38, 40 and 42.
    int pos = std::max(0, (resumeIndex - 2) & ~1);
    for (int tries = 0;; ++tries, pos += 2) {
        if (tries == 3) return -1;
        const int left = count - pos;
        if (left < kCharElements + 1) {
            lin.SymbolMayContinue = QuietZoneCheck(P + pos, std::max(left, 0), st.LastWidth);
            return -1;
        }
        // Cleared for each try, since a try that reads some other character leaves its estimates
        // behind.
        st.NarrowBar = st.WideSpace = st.NarrowSpace = st.LastWidth = 0;
        st.LargestGap = 0;
        // The overlapping character is compared but not appended, as it is already among the kept
        // ones.
        if (Code39DecodeCharCont(ctx, P[pos], P + pos + 1, left) == last) break;
    }
    NoteConsumed(ctx, pos + 10, resumeIndex);
    for (pos += 10;; pos += 10) {
        const int left = count - pos;
        // The element after the character must be present too: it is the quiet zone if this turns
        // out to be the stop.
        if (left < kCharElements + 2) {
            lin.SymbolMayContinue = QuietZoneCheck(P + pos, std::max(left, 0), st.LastWidth);
            lin.SymbolElementCount = pos;
            return -1;
        }
        const int c = Code39DecodeCharCont(ctx, P[pos], P + pos + 1, left);
        if (c == 0 || !AppendLinearChar(ctx, static_cast<uint8_t>(c))) {
            lin.SymbolElementCount = pos;
            return -1;
        }
        NoteConsumed(ctx, pos + 10, resumeIndex);
        if (c != '*') continue;
        const int t = P[pos + kCharElements + 1];
        // The trailing zone must exceed 50/135 of the stop's width: for a width of 27, 10 fails
        // and 11 passes.
        if (static_cast<int64_t>(t) * 135 <= static_cast<int64_t>(st.LastWidth) * 50) return -1;
        if (GapLimitOf(t, st.LastWidth) < st.LargestGap) {
            lin.CharsThisTry = 0;
            return -1;
        }
        lin.SymbolElementCount = pos + kCharElements;
        return lin.CharsThisTry;
    }
}

int Code39DecodeLine(EngineContext& ctx, const int32_t* P, int remaining, int edge) {
    LinearWorkArea& lin = ctx.Linear;
    Code39State& st = lin.Code39;
    lin.ReadReversed = 0;
    st.Direction = 1;
    lin.CharsThisTry = 0;
    // The minimum is 21 elements: the quiet zone, two characters, the gap between them and one
    // closing element. Code39DecodeStart relies on it, as it reads up to P[19].
    if (remaining < 2 * (kCharElements + 1) + 1) return -1;
    const int c = static_cast<int>(SumWidths(P + 1, kCharElements));
    if (c <= 0) return -1;
    const int q = P[0];
    const bool shortZone = static_cast<int64_t>(q) * 135 <= static_cast<int64_t>(c) * 50;
    if (!edge && shortZone) return -1;
    // A quiet zone excused at the line's edge says nothing of the gaps: the trailing zone
    // still limits them.
    st.GapLimit = shortZone ? 72 : GapLimitOf(q, c);
    // Code39ContinueLine restores this value, having no leading quiet zone of its own to derive a
    // limit from.
    st.SavedGapLimit = st.GapLimit;
    lin.ElementsConsumed = 0;
    if (Code39DecodeStart(ctx, P) != 0) return -1;
    lin.ElementsConsumed = 10;
    st.LargestGap = 0;
    for (int k = 1;; ++k) {
        const int at = 10 * k;  // the gap before character k
        const int left = remaining - at;
        if (left < kCharElements + 2) {
            lin.SymbolMayContinue = QuietZoneCheck(P + at, left, st.LastWidth);
            return -1;
        }
        const int ch = Code39DecodeChar(ctx, P[at], P + at + 1, left == kCharElements + 2);
        if (ch < 0) return -1;
        lin.ElementsConsumed = at + 10;
        if (ch != '*') continue;
        // A stop directly after the start would make an empty symbol, which is refused.
        if (k == 1) return -1;
        const int stop = st.LastWidth;
        const int t = P[at + kCharElements + 1];
        // A line that ends on the image border excuses the trailing zone as the edge flag
        // excuses the leading one.
        const bool excused = at + kCharElements + 1 == remaining - 1 && lin.LineEndsAtBorder != 0;
        if (excused) break;
        if (static_cast<int64_t>(t) * 135 <= static_cast<int64_t>(stop) * 50) return -1;
        // A trailing zone hardly wider than the largest gap does not prove that the symbol ended.
        // Here the characters read are discarded as well, which the other failures in this
        // function do not do.
        if (GapLimitOf(t, stop) < st.LargestGap) {
            lin.LinearCharCount = 0;
            return -1;
        }
        break;
    }
    // The characters were appended in scan order and already looked up in the reversed table, so
    // just their order needs turning.
    if (lin.ReadReversed) {
        ReverseChars(ctx);
        st.Direction = -1;
    }
    lin.Road.LineDirection = st.Direction;
    return 0;
}

// The check character stands before the stop, at n - 2, and the sum covers the data between start
// and check. With the standard values *ABL* passes: 10 + 11 = 21, which is L. Three characters or
// fewer leave no data and fail.
int Code39CheckMod43(const EngineContext& ctx) {
    const LinearWorkArea& lin = ctx.Linear;
    const int n = lin.LinearCharCount;
    if (n <= 3) return 0;
    int sum = 0;
    for (int i = 1; i < n - 2; ++i) {
        const char* p = std::strchr(Code39CheckValues, lin.LinearChars[i]);
        // strchr also finds the terminating zero, so a zero character needs its own test.
        if (!p || lin.LinearChars[i] == 0) return 0;
        sum += static_cast<int>(p - Code39CheckValues);
    }
    return Code39CheckValues[sum % 43] == lin.LinearChars[n - 2] ? 1 : 0;
}

int Code39ReadLine(EngineContext& ctx, const int32_t* P, int remaining, int slide) {
    LinearWorkArea& lin = ctx.Linear;
    if (TryStartPositions(ctx, P, remaining, slide, {30, true, false}, Code39DecodeLine) != 0) return -1;
    if ((lin.BarOptionBits & 0x8000) && !Code39CheckMod43(ctx)) return -1;
    // Nine elements per character plus the gaps between them: 5 characters make 49.
    lin.SymbolElementCount = lin.LinearCharCount * 10 - 1;
    ctx.Symbol.CodeKindLetter = 'M';
    return lin.LinearCharCount;
}

int Code39FinalCheck(EngineContext& ctx) {
    LinearWorkArea& lin = ctx.Linear;
    const int n = lin.LinearCharCount;
    // Stars at both ends stay there under reversal, so this test can come before the characters
    // are turned.
    if (n < 2 || lin.LinearChars[0] != '*' || lin.LinearChars[n - 1] != '*') return -1;
    if (lin.ReadReversed) {
        ReverseChars(ctx);
        // Cleared so that a second call does not turn the characters round again.
        lin.ReadReversed = 0;
        lin.Code39.Direction = -1;
    }
    if ((lin.BarOptionBits & 0x8000) && !Code39CheckMod43(ctx)) return -1;
    ctx.Symbol.CodeKindLetter = 'M';
    return n;
}

int Code39CopyResult(EngineContext& ctx) {
    LinearWorkArea& lin = ctx.Linear;
    const int n = std::clamp(lin.LinearCharCount, 0, kLinearCharsMax);
    lin.SymbolElementCount = n * 10 - 1;
    // With 0x8000 alone, *ABL* is copied as AB; adding 0x4000 gives *AB*, and adding 0x100 to
    // 0x8000 gives ABL.
    const bool dropCheck = (lin.BarOptionBits & 0x8000) && !(lin.BarOptionBits & 0x100) && n > 3;
    const bool keepStars = (lin.BarOptionBits & 0x4000) != 0;
    lin.Code39.StartStopKept = keepStars ? 1 : 0;
    int len = 0;
    for (int i = 0; i < n; ++i) {
        if (!keepStars && (i == 0 || i == n - 1)) continue;
        if (dropCheck && i == n - 2) continue;
        ctx.Symbol.SymbolData[len++] = lin.LinearChars[i];
    }
    // The terminator is not counted in DataLength, so the buffer needs room for one byte more than
    // the characters copied.
    ctx.Symbol.SymbolData[len] = 0;
    ctx.Symbol.DataLength = len;
    return len;
}

int LinearTryCode39(EngineContext& ctx, int dir, int sense, int y, int x, LineDecodeState& state) {
    return LinearTryStandard(ctx, kKindCode39, dir, sense, y, x, state, Code39ReadLine, Code39ContinueLine);
}

}  // namespace vistrel
