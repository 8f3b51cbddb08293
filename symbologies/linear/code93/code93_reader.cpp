/*
 * Turns one scan line's run list into Code 93 values, checks them and expands them into text.
 * Code93ReadLine slides over start positions and has Code93DecodeLine read a whole symbol from
 * each; Code93ContinueLine instead extends values kept from earlier lines, and Code93FinalCheck
 * then drops the stop and restores reading order. They share the characters, the ReadReversed flag
 * and the widths in the linear work area, so continuing relies on what the earlier read left
 * there. Code93FullAscii expects C and K still at the end of the values.
 */
#include "symbologies/linear/code93/code93_reader.h"

#include <algorithm>

#include "engine/context.h"
#include "symbologies/linear/code93/code93_tables.h"
#include "symbologies/linear/linear_chars.h"
#include "symbologies/linear/road/line_checks.h"
#include "symbologies/linear/road/linear_decoder.h"

namespace vistrel {

namespace {

constexpr int kCharElements = 6;

// Class of an edge-to-edge measure m in a character of width w: -1 invalid, else 0 to 3.
int Code93MeasureClass(int m, int w) {
    // The limits lie half-way between whole modules, w being nine of them: 15/90 of w is 1.5
    // modules. With w = 144, m = 32 gives 2880, between 2160 and 3600, so class 0, two modules.
    const int64_t m90 = static_cast<int64_t>(m) * 90;
    if (m90 < static_cast<int64_t>(w) * 15) return -1;
    if (m90 < static_cast<int64_t>(w) * 25) return 0;
    if (m90 < static_cast<int64_t>(w) * 35) return 1;
    if (static_cast<int64_t>(m) * 2 < w) return 2;
    return 3;
}

// The value of six elements, read backwards while `reversed`; 255 for none.
int Code93DecodeChar(const int32_t* e, bool reversed) {
    const int w = static_cast<int>(SumWidths(e, kCharElements));
    int key = 0;
    for (int i = 0; i < 4; ++i) {
        // Each measure spans one bar and one space, so even ink growth cancels out. Backwards the
        // window starts on a space, and e[5] is the character's first bar.
        const int m = reversed ? e[5 - i] + e[4 - i] : e[i] + e[i + 1];
        const int c = Code93MeasureClass(m, w);
        if (c < 0) return 255;
        // Base 4 digits keep the key within 0 to 255. The start/stop character 1 1 1 1 4 1
        // measures 2, 2, 2, 5: classes 0, 0, 0, 3 give key 3 and value 47.
        key = key * 4 + c;
    }
    return Code93KeyTable.Key[key];
}

// Each character's width within 12 / 10 of the previous one; the previous width moves on
// only when it holds.
bool Code93CheckWidth(Code93State& st, int w) {
    const int v = st.PreviousWidth;
    if (v <= 0 || w <= 0) return false;
    // After a width of 144, 172 passes (1720 against 1728) and 173 fails. The reference follows
    // each accepted width, so slow drift along the line is tolerated.
    if (static_cast<int64_t>(std::max(v, w)) * 10 > static_cast<int64_t>(std::min(v, w)) * 12) return false;
    st.PreviousWidth = st.Width = w;
    return true;
}

// The three bars against the standard's widths, the class limits raised by the ink spread.
bool Code93CheckBars(const Code93State& st, const int32_t* e, int value, bool reversed) {
    // Also turns away 255 and the backward marker 48, which have no entry in the bar table.
    if (value < 0 || value >= 48) return false;
    const int64_t w = SumWidths(e, kCharElements);
    const int64_t s = st.InkSpread;
    int packed = 0;
    for (int i = 0; i < 3; ++i) {
        const int64_t bar = reversed ? e[5 - 2 * i] : e[2 * i];
        int c = 3;
        // A bar carries the whole ink spread, which the edge-to-edge measures cannot show. With w
        // = 144 and a spread of 4, the first limit rises from 24 to 28.
        if (bar * 90 < w * 15 + s * 90) c = 0;
        else if (bar * 90 < w * 25 + s * 90) c = 1;
        else if (bar * 90 < w * 35 + s * 90) c = 2;
        packed += c << (2 * i);
    }
    return packed == Code93BarTable.Bars[value];
}

// Width consistency of a continued line: only against a width already known.
bool WidthFollows(Code93State& st, int w) { return st.PreviousWidth <= 0 || Code93CheckWidth(st, w); }

}  // namespace

int Code93ContinueLine(EngineContext& ctx, const int32_t* P, int count, int resumeIndex, uint8_t* keptEnd) {
    // P is at the resume index; the positions below count from the line's start.
    if (resumeIndex < 0) return -1;
    // Counting from the line's start lets the parity of pos tell bars from spaces; the entries
    // before the resume index must still be readable.
    P -= resumeIndex;
    count += resumeIndex;
    LinearWorkArea& lin = ctx.Linear;
    Code93State& st = lin.Code93;
    const int kept = static_cast<int>(keptEnd - lin.LinearChars);
    if (kept < 1 || kept > kLinearCharsMax) return -1;
    lin.LinearCharCount = kept;
    lin.CharsThisTry = 0;
    const bool reversed = lin.ReadReversed != 0;
    // Characters start on a bar forwards (odd entries) and on a space backwards (even ones).
    int pos = std::max(0, ((resumeIndex + 1) & ~1) - 2) + (reversed ? 0 : 1);
    int value = 255;
    const int width = st.Width;
    // Up to three windows, two elements apart: forwards with resumeIndex 24 they start at 23, 25
    // and 27.
    for (int tries = 0;; ++tries, pos += 2) {
        if (tries == 3) return -1;
        if (count - pos < 7) {
            lin.SymbolMayContinue = QuietZoneCheck(P + pos, std::max(count - pos, 0), st.Width);
            return -1;
        }
        // A window can pass the width check, which moves PreviousWidth, and still hold the wrong
        // value, so each try starts again from the saved width.
        st.PreviousWidth = width;
        if (!WidthFollows(st, static_cast<int>(SumWidths(P + pos, kCharElements)))) continue;
        value = Code93DecodeChar(P + pos, reversed);
        if (value == lin.LinearChars[kept - 1]) break;
    }
    NoteConsumed(ctx, pos + kCharElements, resumeIndex);
    // The stop is appended as well before the loop ends; Code93FinalCheck takes it off.
    while (value != kCode93StartStop) {
        pos += kCharElements;
        if (count - pos < kCharElements + 1) {
            lin.SymbolMayContinue = QuietZoneCheck(P + pos, std::max(count - pos, 0), st.Width);
            return -1;
        }
        if (!WidthFollows(st, static_cast<int>(SumWidths(P + pos, kCharElements)))) return -1;
        value = Code93DecodeChar(P + pos, reversed);
        if (value == 255 || !AppendLinearChar(ctx, static_cast<uint8_t>(value))) return -1;
        NoteConsumed(ctx, pos + kCharElements, resumeIndex);
    }
    // Forwards the termination bar follows the stop; then the quiet zone.
    const int zone = pos + kCharElements + (reversed ? 0 : 1);
    if (zone >= count || P[zone] <= st.Width) return -1;
    lin.SymbolElementCount = zone;
    NoteConsumed(ctx, zone, resumeIndex);
    return lin.CharsThisTry;
}

int Code93DecodeLine(EngineContext& ctx, const int32_t* P, int remaining) {
    LinearWorkArea& lin = ctx.Linear;
    Code93State& st = lin.Code93;
    lin.ReadReversed = 0;
    st.Direction = 1;
    st.FullAsciiDone = 0;
    lin.CharsThisTry = 0;
    lin.ElementsConsumed = 0;
    if (remaining < 2 * kCharElements + 2) return -1;
    // Entry 0 is the quiet zone and entry 1 the first bar. LinearCharCount is not reset here: the
    // caller zeroes it before each try.
    const int first = static_cast<int>(SumWidths(P + 1, kCharElements));
    if (P[0] <= first) return -1;
    st.PreviousWidth = st.Width = first;
    const int v = Code93DecodeChar(P + 1, false);
    if (v == kCode93StartStop) {
        // These are the start's second and third elements, a space and a bar of one module each,
        // so their difference is the ink spread.
        st.InkSpread = P[3] - P[2];
    } else if (v == kCode93Backward) {
        lin.ReadReversed = 1;
        // From the stop end, the termination bar comes first and entries 5 and 6 are a one-module
        // bar and space.
        st.InkSpread = P[5] - P[6];
    } else {
        return -1;
    }
    const bool reversed = lin.ReadReversed != 0;
    // The start fills entries 1 to 6; backwards, the termination bar and the stop fill 1 to 7.
    for (int at = reversed ? 8 : 7; remaining - at > 5; at += kCharElements) {
        const int32_t* e = P + at;
        const int w = static_cast<int>(SumWidths(e, kCharElements));
        if (!Code93CheckWidth(st, w)) return -1;
        const int value = Code93DecodeChar(e, reversed);
        if (!Code93CheckBars(st, e, value, reversed)) return -1;
        if (value != kCode93StartStop) {
            if (!AppendLinearChar(ctx, static_cast<uint8_t>(value))) return -1;
            lin.ElementsConsumed = at + kCharElements;
            continue;
        }
        if (!reversed) {
            // The stop: the termination bar and the quiet zone after it.
            if (remaining - at < kCharElements + 2) return -1;
            const int64_t bar = P[at + 6];
            if (bar * 90 >= static_cast<int64_t>(w) * 15 + static_cast<int64_t>(st.InkSpread) * 90) return -1;
            if (P[at + 7] <= SumWidths(P + at + 1, kCharElements)) return -1;
        } else {
            // The start read last.
            if (remaining - at < kCharElements + 1) return -1;
            if (P[at + 6] <= w) return -1;
            ReverseChars(ctx);
        }
        lin.Road.LineDirection = st.Direction;
        return 0;
    }
    // The list ran out before a stop; the characters read so far stay in place for a continued
    // line.
    lin.SymbolMayContinue = QuietZoneCheck(P + remaining - std::min(remaining, 6), std::min(remaining, 6), st.Width);
    return -1;
}

int Code93CheckCK(const uint8_t* values, int count) {
    if (count < 3) return 0;
    int c = 0, k = 0;
    // Weights grow from the right, and K covers C too. A lone A (10) gives C = 10 and K = 10 * 1 +
    // 10 * 2 = 30, so 10, 10, 30 passes.
    for (int i = count - 3, weight = 1; i >= 0; --i, weight = weight == 20 ? 1 : weight + 1) c += values[i] * weight;
    for (int i = count - 2, weight = 1; i >= 0; --i, weight = weight == 15 ? 1 : weight + 1) k += values[i] * weight;
    return (c % 47 == values[count - 2] && k % 47 == values[count - 1]) ? 1 : 0;
}

int Code93ReadLine(EngineContext& ctx, const int32_t* P, int remaining, int slide) {
    LinearWorkArea& lin = ctx.Linear;
    const int tries = slide ? 10 : 1;
    for (int t = 0; t < tries; ++t) {
        if (remaining < 19) break;
        lin.CharsThisTry = 0;
        lin.LinearCharCount = 0;
        lin.RunListRemaining = remaining;
        if (Code93DecodeLine(ctx, P, remaining) == 0) {
            if (!Code93CheckCK(lin.LinearChars, lin.LinearCharCount)) return -1;
            // Six elements for each value, plus the start, the stop and the termination bar: 5
            // values give 43.
            lin.SymbolElementCount = lin.LinearCharCount * 6 + 13;
            ctx.Symbol.CodeKindLetter = 'L';
            return lin.LinearCharCount;
        }
        // A try that kept characters ends the search, as another round would clear them.
        if (lin.LinearCharCount > 0) return -1;
        // Steps of two keep P[0] on a space, where a quiet zone must be.
        P += 2;
        remaining -= 2;
        lin.LineStartElement += 2;
    }
    return -1;
}

int Code93FinalCheck(EngineContext& ctx) {
    LinearWorkArea& lin = ctx.Linear;
    if (lin.LinearCharCount > 0 && lin.LinearChars[lin.LinearCharCount - 1] == kCode93StartStop) --lin.LinearCharCount;
    if (lin.ReadReversed) {
        ReverseChars(ctx);
        // Cleared so that a second call does not turn the characters round again.
        lin.ReadReversed = 0;
        lin.Code93.Direction = -1;
    }
    if (!Code93CheckCK(lin.LinearChars, lin.LinearCharCount)) return -1;
    ctx.Symbol.CodeKindLetter = 'L';
    return lin.LinearCharCount;
}

int Code93CopyResult(EngineContext& ctx) {
    LinearWorkArea& lin = ctx.Linear;
    const int n = std::clamp(lin.LinearCharCount, 0, kLinearCharsMax);
    lin.SymbolElementCount = n * 6 + 12;
    std::copy(lin.LinearChars, lin.LinearChars + n, ctx.Symbol.SymbolData);
    ctx.Symbol.SymbolData[n] = 0;
    // Value 0 is the character '0', so the length, not the zero byte, marks the end.
    ctx.Symbol.DataLength = n;
    return n;
}

int Code93FullAscii(EngineContext& ctx, const uint8_t* values, uint8_t* output, int count) {
    int len = 0;
    for (int i = 0; i < count - 2; ++i) {
        const int v = values[i];
        if (v < 43) {
            output[len++] = static_cast<uint8_t>(Code93Ascii[v]);
            continue;
        }
        // A shift needs its letter before C: with count 5, a shift at index 2 fails because index
        // 3 is C.
        if (v > 46 || i + 1 >= count - 2) return -1;
        const int letter = values[++i];
        if (letter < 10 || letter > 35) return -1;
        switch (v) {
            // Letters are values 10 to 35, so A gives 1 and Z gives 26.
            case 43: output[len++] = static_cast<uint8_t>(letter - 9); break;
            case 44: output[len++] = Code93PercentTable[letter - 10]; break;
            case 45:
                // (/) A to O give '!' to '/', (/) Z gives ':'; P to Y are not defined.
                if (letter > 24 && letter != 35) return -1;
                output[len++] = static_cast<uint8_t>(letter + 23);
                break;
            // A gives 97, 'a', and Z gives 122, 'z'.
            default: output[len++] = static_cast<uint8_t>(letter + 87); break;
        }
    }
    output[len] = 0;
    ctx.Linear.Code93.FullAsciiDone = 1;
    return len;
}

int LinearTryCode93(EngineContext& ctx, int dir, int sense, int y, int x, LineDecodeState& state) {
    return LinearTryStandard(ctx, kKindCode93, dir, sense, y, x, state, Code93ReadLine, Code93ContinueLine);
}

}  // namespace vistrel
