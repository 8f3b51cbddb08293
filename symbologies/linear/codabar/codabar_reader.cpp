/*
 * Turns a run list of alternating spaces and bars into Codabar characters by sorting each element
 * into wide or narrow. A character takes seven elements and the gap before it an eighth, so
 * character k of a line starts at P[8k + 1]. CodabarReadLine drives CodabarDecodeLine for a whole
 * symbol on one line, while CodabarContinueLine extends characters kept from earlier lines and
 * CodabarFinalCheck then judges the assembled string. All of them share ctx.Linear, where the
 * CodabarState carries widths and thresholds from one character to the next, so characters must be
 * classified in line order. CodabarCopyResult comes last, as it drops characters the checks need.
 */
#include "symbologies/linear/codabar/codabar_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/context.h"
#include "symbologies/linear/codabar/codabar_tables.h"
#include "symbologies/linear/linear_chars.h"
#include "symbologies/linear/road/line_checks.h"
#include "symbologies/linear/road/linear_decoder.h"

namespace vistrel {

namespace {

constexpr int kCharElements = 7;

bool IsStartStop(int c) { return c >= 'a' && c <= 'd'; }

// Two widths within 1.5 of each other.
bool Within15(int x, int y) { return x >= y ? x <= y + y / 2 : y <= x + x / 2; }

// Bars and inner spaces of one character.
struct CharStats {
    int Width = 0, MinBar = 0, MaxBar = 0, MinSpace = 0, MaxSpace = 0;
};

// Even indexes are bars and odd ones spaces, so e must point at a bar. Width leaves out the gap,
// which lies outside the seven elements.
CharStats StatsOf(const int32_t* e) {
    CharStats s;
    s.MinBar = s.MinSpace = 1 << 30;
    for (int i = 0; i < kCharElements; ++i) {
        s.Width += e[i];
        if (i % 2 == 0) {
            s.MinBar = std::min(s.MinBar, static_cast<int>(e[i]));
            s.MaxBar = std::max(s.MaxBar, static_cast<int>(e[i]));
        } else {
            s.MinSpace = std::min(s.MinSpace, static_cast<int>(e[i]));
            s.MaxSpace = std::max(s.MaxSpace, static_cast<int>(e[i]));
        }
    }
    return s;
}

// The divisions are whole-number ones, so a limit of 4 admits any ratio below 5: bars of 49 and 10
// pass, 50 and 10 fail. The tests for positive minima come first to avoid dividing by zero, and
// KindOf relies on them when it divides by MinSpace.
bool RatiosHold(const CharStats& s, int barLimit) {
    if (s.MinBar <= 0 || s.MaxBar / s.MinBar > barLimit) return false;
    return s.MinSpace > 0 && s.MaxSpace / s.MinSpace <= 4;
}

// The kind of a character against the current thresholds; false when it fails.
bool KindOf(const CodabarState& st, const int32_t* e, const CharStats& s, int& kind) {
    int b = 0, sp = 0;
    for (int i = 0; i < kCharElements; ++i) {
        if (i % 2 == 0) b += e[i] > st.BarThreshold;
        else sp += e[i] >= st.SpaceThreshold;
    }
    // Digits and - $ have one wide bar and one wide space; the other characters have three wide
    // elements.
    if (b + sp < 3) {
        kind = 0;
        return true;
    }
    kind = b;
    // The spread is in halves, so 3 means the widest space is at least 1.5 times the narrowest.
    // Three wide bars leave only narrow spaces, which must be nearly equal; one wide bar goes with
    // two wide spaces, which must stand out. Other mixtures pass here and find no match in the
    // pattern table.
    const int spread = s.MaxSpace * 2 / s.MinSpace;
    if (b > 2 && spread > 2) return false;
    if (b == 1 && spread < 3) return false;
    return true;
}

// Compares neighbouring character widths as a ratio in 1/256. Two characters of the same class may
// differ by 1.25 (100 and 125 give 320 and pass, 126 gives 322 and fails). A pair with two and
// three wide elements may differ by about 1.43, since the extra wide element makes one of them
// longer.
bool WidthsAgree(int v, int vKind, int w, int wKind) {
    if (v <= 0 || w <= 0) return false;
    const int64_t r = static_cast<int64_t>(std::max(v, w)) * 256 / std::min(v, w);
    return r <= (((vKind == 0) == (wKind == 0)) ? 320 : 365);
}

// The 7-bit pattern of a character; its spaces count narrow when it has three wide bars.
int PatternOf(CodabarState& st, const int32_t* e, int kind) {
    int pattern = 0;
    for (int i = 0; i < kCharElements; ++i) {
        const bool bar = i % 2 == 0;
        const int t = bar ? st.BarThreshold : st.SpaceThreshold;
        if (std::abs(e[i] - t) <= 1) st.Doubtful = 1;
        // With three wide bars the space threshold falls between almost equal narrow spaces, and
        // the largest of them could otherwise read as wide.
        const bool wide = e[i] >= t && (bar || kind != 3);
        pattern = pattern * 2 + (wide ? 1 : 0);
    }
    return pattern;
}

// Digits fit both tables with different meanings: 0x60 is 3 forwards and 0 backwards. The start
// and stop patterns occur in one table only, so the first character settles the direction for the
// rest of the line.
int MatchPattern(int pattern, bool reversed) {
    const uint8_t* table = reversed ? CodabarPatternsReversed : CodabarPatterns;
    for (int i = 0; i < 20; ++i)
        if (table[i] == pattern) return CodabarChars[i];
    return 0;
}

void StoreEstimates(CodabarState& st, const CharStats& s) {
    st.NarrowBar = s.MinBar;
    st.WideBar = s.MaxBar;
    st.NarrowSpace = s.MinSpace;
    st.WideSpace = s.MaxSpace;
    st.HaveEstimates = 1;
}

// The start at P[1..7] with the character after it at P[9..15]: thresholds, kinds and the
// start's pattern (-1 when a test fails).
int CodabarClassifyStart(CodabarState& st, const int32_t* P) {
    // Reads up to P[15], so the caller must have checked the length.
    const int32_t* start = P + 1;
    const int32_t* next = P + 9;
    const CharStats s = StatsOf(start);
    if (!RatiosHold(s, 4)) return -1;
    // The gap may be at most 72/115 of the character width: for a width of 230, 144 passes and 145
    // fails. The products are 64-bit so that long runs can't overflow.
    if (static_cast<int64_t>(P[8]) * 115 > static_cast<int64_t>(s.Width) * 72) return -1;
    const CharStats n = StatsOf(next);
    if (!Within15(n.MaxBar, s.MaxBar) || !RatiosHold(n, 4)) return -1;
    // Each threshold is the midpoint between an averaged narrow width and a wide one. With narrow
    // spaces of 10 and 12, t is 11, and a widest start space of 30 moves it to 21. Only the
    // start's widest space is used because the next character may have no wide space, whereas
    // every character has a wide bar.
    int t = (s.MinSpace + n.MinSpace + 1) / 2;
    t += (s.MaxSpace - t + 1) / 2;
    int u = (s.MinBar + n.MinBar + 1) / 2;
    u += ((s.MaxBar + n.MaxBar + 1) / 2 - u + 1) / 2;
    st.SpaceThreshold = t;
    st.BarThreshold = u;
    // The estimates are those of the second character, since the third one is the next to be
    // compared with them.
    StoreEstimates(st, n);
    int nextKind = 0, startKind = 0;
    if (!KindOf(st, next, n, nextKind) || !KindOf(st, start, s, startKind)) return -1;
    if (!WidthsAgree(s.Width, startKind, n.Width, nextKind)) return -1;
    st.PreviousWidth = n.Width;
    st.PreviousKind = nextKind;
    st.Width = s.Width;
    st.StartPattern = PatternOf(st, start, startKind);
    return st.StartPattern;
}

// First is the character already measured together with the start, so its tests aren't repeated.
// Normal tests a character, moves the thresholds and appends it. Recheck reads a character again
// without appending it or changing the estimates.
enum class Mode { First, Normal, Recheck };

// One character at e[0..6] with the gap before it; its character, or 0 when it fails.
int CodabarClassify(EngineContext& ctx, Mode mode, int gap, const int32_t* e) {
    CodabarState& st = ctx.Linear.Codabar;
    const CharStats s = StatsOf(e);
    int kind = 0;
    if (mode == Mode::First) {
        kind = st.PreviousKind;
    } else {
        if (!Within15(s.MaxBar, st.WideBar) || !RatiosHold(s, 4)) return 0;
        if (s.MaxBar / s.MinBar >= 5) return 0;
        if (static_cast<int64_t>(gap) * 115 > static_cast<int64_t>(s.Width) * 72) return 0;
        // Averaging with the previous character lets the thresholds follow a gradual change of
        // scale along the line. Recheck doesn't store u and t, so it judges by the thresholds
        // already in the state.
        int u = (st.NarrowBar + s.MinBar + 1) / 2;
        u += ((st.WideBar + s.MaxBar + 1) / 2 - u + 1) / 2;
        int t = (st.NarrowSpace + s.MinSpace + 1) / 2;
        t += (s.MaxSpace - t + 1) / 2;
        if (mode == Mode::Normal) {
            st.BarThreshold = u;
            st.SpaceThreshold = t;
            StoreEstimates(st, s);
        }
        if (!KindOf(st, e, s, kind)) return 0;
        if (mode == Mode::Normal) {
            if (!WidthsAgree(st.PreviousWidth, st.PreviousKind, s.Width, kind)) return 0;
            st.PreviousWidth = s.Width;
            st.PreviousKind = kind;
        }
    }
    const int c = MatchPattern(PatternOf(st, e, kind), ctx.Linear.ReadReversed != 0);
    if (c == 0) return 0;
    if (mode == Mode::Recheck) return c;
    st.Width = s.Width;
    st.Kind = kind;
    return AppendLinearChar(ctx, static_cast<uint8_t>(c)) ? c : 0;
}

// A character of a continued line at e[0..6] with the gap before it and `left` elements from
// the gap on; 0 when it fails.
int CodabarDecodeCharCont(EngineContext& ctx, int gap, const int32_t* e, int left) {
    // Unlike CodabarClassify, this doesn't append, because the first character it finds on a
    // continued line is already kept. Without estimates the character is judged by its own widths
    // alone.
    CodabarState& st = ctx.Linear.Codabar;
    if (left < kCharElements + 1) return 0;
    const CharStats s = StatsOf(e);
    if (st.HaveEstimates && !Within15(s.MaxBar, st.WideBar)) return 0;
    if (!RatiosHold(s, 4)) return 0;
    if (std::max(s.MinBar, s.MinSpace) / std::min(s.MinBar, s.MinSpace) >= 4) return 0;
    int nb = s.MinBar, wb = s.MaxBar, ns = s.MinSpace, ws = s.MaxSpace;
    if (st.HaveEstimates) {
        if (static_cast<int64_t>(gap) * 115 > static_cast<int64_t>(s.Width) * 72) return 0;
        // These are running averages, so earlier characters keep some weight, while
        // CodabarClassify stores the widths of the latest character only.
        nb = (st.NarrowBar + nb + 1) / 2;
        wb = (st.WideBar + wb + 1) / 2;
        ns = (st.NarrowSpace + ns + 1) / 2;
        ws = (st.WideSpace + ws + 1) / 2;
    }
    st.BarThreshold = nb + (wb - nb + 1) / 2;
    st.SpaceThreshold = ns + (ws - ns + 1) / 2;
    int kind = 0;
    if (!KindOf(st, e, s, kind)) return 0;
    if (st.HaveEstimates && !WidthsAgree(st.PreviousWidth, st.PreviousKind, s.Width, kind)) return 0;
    const int c = MatchPattern(PatternOf(st, e, kind), ctx.Linear.ReadReversed != 0);
    if (c == 0) return 0;
    // Estimates are stored only after a match, so a failed character can't distort them.
    st.NarrowBar = nb;
    st.WideBar = wb;
    st.NarrowSpace = ns;
    st.WideSpace = ws;
    st.HaveEstimates = 1;
    st.PreviousWidth = st.Width = s.Width;
    st.PreviousKind = st.Kind = kind;
    return c;
}

// The zone must reach 80/115 of the last character's width: at least 160 for a width of 230.
bool TrailingZoneHolds(const CodabarState& st, int32_t zone) {
    return static_cast<int64_t>(zone) * 115 >= static_cast<int64_t>(st.Width) * 80;
}

}  // namespace

int CodabarContinueLine(EngineContext& ctx, const int32_t* P, int count, int resumeIndex, uint8_t* keptEnd) {
    // P is at the resume index; the positions below count from the line's start.
    if (resumeIndex < 0) return -1;
    P -= resumeIndex;
    count += resumeIndex;
    LinearWorkArea& lin = ctx.Linear;
    CodabarState& st = lin.Codabar;
    const int kept = static_cast<int>(keptEnd - lin.LinearChars);
    if (kept < 1 || kept > kLinearCharsMax) return -1;
    // Drops whatever followed the kept characters; new ones are appended from here.
    lin.LinearCharCount = kept;
    lin.CharsThisTry = 0;
    const uint8_t last = lin.LinearChars[kept - 1];
    // Starts up to two elements early and rounds down to an even index, where the spaces lie. A
    // resume index of 17 gives tries at 14, 16 and 18.
    int pos = std::max(0, (resumeIndex - 2) & ~1);
    for (int tries = 0;; ++tries, pos += 2) {
        if (tries == 3) return -1;
        const int left = count - pos;
        if (left < kCharElements + 1) {
            lin.SymbolMayContinue = QuietZoneCheck(P + pos, std::max(left, 0), st.Width);
            return -1;
        }
        // Each try must stand on its own, without widths from an earlier line or a failed try.
        st.HaveEstimates = 0;
        if (CodabarDecodeCharCont(ctx, P[pos], P + pos + 1, left) == last) break;
    }
    NoteConsumed(ctx, pos + 8, resumeIndex);
    // The kept characters already end in a stop, so only the trailing zone is left to confirm and
    // 0 is returned for nothing added. A single kept character is the start, and reading goes on.
    if (IsStartStop(last) && kept > 1) {
        lin.SymbolElementCount = pos + kCharElements;
        return pos + kCharElements + 1 < count && TrailingZoneHolds(st, P[pos + kCharElements + 1]) ? 0 : -1;
    }
    for (pos += 8;; pos += 8) {
        const int left = count - pos;
        // Needs the gap, the seven elements and one more for the trailing zone.
        if (left < kCharElements + 2) {
            lin.SymbolMayContinue = QuietZoneCheck(P + pos, std::max(left, 0), st.Width);
            lin.SymbolElementCount = pos;
            return -1;
        }
        const int c = CodabarDecodeCharCont(ctx, P[pos], P + pos + 1, left);
        if (c == 0 || !AppendLinearChar(ctx, static_cast<uint8_t>(c))) {
            lin.SymbolElementCount = pos;
            return -1;
        }
        NoteConsumed(ctx, pos + 8, resumeIndex);
        if (!IsStartStop(c)) continue;
        lin.SymbolElementCount = pos + kCharElements;
        if (!TrailingZoneHolds(st, P[pos + kCharElements + 1])) {
            lin.CharsThisTry = 0;
            return -1;
        }
        return lin.CharsThisTry;
    }
}

int CodabarDecodeLine(EngineContext& ctx, const int32_t* P, int remaining, int edge) {
    LinearWorkArea& lin = ctx.Linear;
    CodabarState& st = lin.Codabar;
    lin.ReadReversed = 0;
    st.Direction = 1;
    st.Doubtful = 0;
    lin.CharsThisTry = 0;
    lin.ElementsConsumed = 0;
    st.Kind = st.PreviousKind = 0;
    st.HaveEstimates = 0;
    // Seventeen elements cover the leading zone, the start, a gap, the next character and the
    // element after it.
    if (remaining < 2 * (kCharElements + 1) + 1) return -1;
    const int first = static_cast<int>(SumWidths(P + 1, kCharElements));
    if (!edge && static_cast<int64_t>(P[0]) * 115 < static_cast<int64_t>(first) * 80) return -1;
    const int pattern = CodabarClassifyStart(st, P);
    if (pattern < 0) return -1;
    int c = MatchPattern(pattern, false);
    if (c == 0) {
        lin.ReadReversed = 1;
        c = MatchPattern(pattern, true);
        if (c == 0) return -1;
    }
    if (!IsStartStop(c)) {
        lin.LinearCharCount = 0;
        return -1;
    }
    if (!AppendLinearChar(ctx, static_cast<uint8_t>(c))) return -1;
    lin.ElementsConsumed = 8;
    for (int k = 1;; ++k) {
        const int at = 8 * k;  // the gap before character k
        const int left = remaining - at;
        // The line ran out before a stop. The characters read so far stay in scan order, and
        // CodabarFinalCheck turns them if the line was read backwards.
        if (left < kCharElements + 2) {
            lin.SymbolMayContinue = QuietZoneCheck(P + at, left, st.Width);
            return -1;
        }
        const int ch = CodabarClassify(ctx, k == 1 ? Mode::First : Mode::Normal, P[at], P + at + 1);
        if (ch == 0) return -1;
        lin.ElementsConsumed = at + 8;
        if (!IsStartStop(ch)) continue;
        // A stop directly after the start would be a symbol without data.
        if (k < 2) return -1;
        const int before = 8 * (k - 1);
        // The stop has just been appended, so the character before it is at count - 2. It must
        // read the same under the stop's thresholds as it did under its own.
        if (CodabarClassify(ctx, Mode::Recheck, P[before], P + before + 1) != lin.LinearChars[lin.LinearCharCount - 2])
            return -1;
        // A line that ends on the image border excuses the trailing zone as the edge flag
        // excuses the leading one.
        const bool excused = at + kCharElements + 1 == remaining - 1 && lin.LineEndsAtBorder != 0;
        if (!excused && !TrailingZoneHolds(st, P[at + kCharElements + 1])) return -1;
        break;
    }
    if (lin.ReadReversed) {
        ReverseChars(ctx);
        st.Direction = -1;
    }
    lin.Road.LineDirection = st.Direction;
    return 0;
}

int CodabarCheckMod16(const EngineContext& ctx) {
    const LinearWorkArea& lin = ctx.Linear;
    // Three characters can't hold a start, data, a check character and a stop.
    if (lin.LinearCharCount <= 3) return 0;
    int sum = 0;
    for (int i = 0; i < lin.LinearCharCount; ++i) {
        // A character's value is its index in CodabarChars, and start and stop count too: a1.b
        // gives 16 + 1 + 14 + 17 = 48 and passes. Zero is excluded first because strchr would find
        // the terminator.
        const char* p = lin.LinearChars[i] ? std::strchr(CodabarChars, lin.LinearChars[i]) : nullptr;
        if (!p) return 0;
        sum += static_cast<int>(p - CodabarChars);
    }
    return sum % 16 == 0 ? 1 : 0;
}

int CodabarReadLine(EngineContext& ctx, const int32_t* P, int remaining, int slide) {
    LinearWorkArea& lin = ctx.Linear;
    if (TryStartPositions(ctx, P, remaining, slide, {8 * lin.MinCodabarLength, true, false}, CodabarDecodeLine) != 0)
        return -1;
    if ((lin.BarOptionBits & 0x2000) && !CodabarCheckMod16(ctx)) return -1;
    // Each character has seven elements and there is one gap fewer than characters, so 5
    // characters span 39 elements.
    lin.SymbolElementCount = lin.LinearCharCount * 8 - 1;
    ctx.Symbol.CodeKindLetter = 'N';
    return lin.LinearCharCount;
}

int CodabarFinalCheck(EngineContext& ctx) {
    LinearWorkArea& lin = ctx.Linear;
    const int n = lin.LinearCharCount;
    if (n < lin.MinCodabarLength || n < 2 || !IsStartStop(lin.LinearChars[0]) || !IsStartStop(lin.LinearChars[n - 1]))
        return -1;
    if (lin.ReadReversed) {
        ReverseChars(ctx);
        // Cleared so that a second call doesn't turn the characters back.
        lin.ReadReversed = 0;
        lin.Codabar.Direction = -1;
    }
    if ((lin.BarOptionBits & 0x2000) && !CodabarCheckMod16(ctx)) return -1;
    ctx.Symbol.CodeKindLetter = 'N';
    return n;
}

int CodabarCopyResult(EngineContext& ctx) {
    LinearWorkArea& lin = ctx.Linear;
    const int n = std::clamp(lin.LinearCharCount, 0, kLinearCharsMax);
    lin.SymbolElementCount = n * 8 - 1;
    if (n < 2) return 0;
    lin.Codabar.StartChar = lin.LinearChars[0];
    lin.Codabar.StopChar = lin.LinearChars[n - 1];
    // The check character stands just before the stop. For a1.b with only 0x2000 set the data is
    // 1; with 0x1000 as well it is a1b.
    const bool dropCheck = (lin.BarOptionBits & 0x2000) && !(lin.BarOptionBits & 0x80) && n > 3;
    const bool keepEnds = (lin.BarOptionBits & 0x1000) != 0;
    int len = 0;
    for (int i = 0; i < n; ++i) {
        if (!keepEnds && (i == 0 || i == n - 1)) continue;
        if (dropCheck && i == n - 2) continue;
        ctx.Symbol.SymbolData[len++] = lin.LinearChars[i];
    }
    ctx.Symbol.SymbolData[len] = 0;
    ctx.Symbol.DataLength = len;
    return len;
}

int LinearTryCodabar(EngineContext& ctx, int dir, int sense, int y, int x, LineDecodeState& state) {
    // Cleared before the try so that a failed one doesn't leave the ends of an earlier symbol.
    ctx.Linear.Codabar.StartChar = ctx.Linear.Codabar.StopChar = 0;
    return LinearTryStandard(ctx, kKindCodabar, dir, sense, y, x, state, CodabarReadLine, CodabarContinueLine);
}

}  // namespace vistrel
