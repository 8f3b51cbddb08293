/*
 * Turns a run list of alternating space and bar widths into digits that the bars alone encode. A
 * fresh read checks the first digit, takes the bar threshold from it and then judges the start
 * pattern; after that it alternates between testing for the far end and reading ten more elements.
 * A continued read lines up on the last digit already held and goes on from there. Both use the
 * Std2of5 state and the shared length state in the linear work area, so the start form and
 * direction found by a fresh read must still stand when a continuation runs.
 */
#include "symbologies/linear/std2of5/std2of5_reader.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/context.h"
#include "symbologies/linear/itf/itf_reader.h"
#include "symbologies/linear/itf/itf_tables.h"
#include "symbologies/linear/linear_chars.h"
#include "symbologies/linear/road/line_checks.h"
#include "symbologies/linear/road/linear_decoder.h"

namespace vistrel {

namespace {

// Five bars, each with the space after it; the tenth element is the gap to the next character.
constexpr int kDigitElements = 10;
constexpr int kTwoBar = 1;
constexpr int kThreeBar = 2;

// Two spaces of even width: the wider at most the narrower + 65 %.
bool EvenSpaces(int a, int b) {
    const int lo = std::min(a, b), hi = std::max(a, b);
    // The added 50 rounds the percentage: a narrower space of 10 allows 700 / 100 = 7 more, so 17
    // passes and 18 fails.
    return hi <= lo + (lo * 65 + 50) / 100;
}

int InnerSpaces(const int32_t* e) { return e[1] + e[3] + e[5] + e[7]; }
int BarSum(const int32_t* e) { return e[0] + e[2] + e[4] + e[6] + e[8]; }

// Checks a digit's elements (e[-1] the space before it, e[9] the space after) and sets the
// bar threshold.
bool Std2of5CheckChar(Std2of5State& st, const int32_t* e) {
    int bars[5] = {e[0], e[2], e[4], e[6], e[8]};
    std::sort(bars, bars + 5);
    // The zero test comes first because it guards the division. The quotient is truncated, so bars
    // of 3 and 14 give 4 and pass, while 3 and 15 give 5 and fail.
    if (bars[0] <= 0 || bars[4] / bars[0] > 4) return false;
    const int width = BarSum(e) + InnerSpaces(e);
    const int half = (BarSum(e) + 1) / 2;
    // Reads the element before the digit, so e must never be the first element of the list.
    if (half < e[-1] || half < e[9]) return false;
    const int spaces[4] = {e[1], e[3], e[5], e[7]};
    const int lo = *std::min_element(spaces, spaces + 4), hi = *std::max_element(spaces, spaces + 4);
    if (hi > lo + (lo * 65 + 50) / 100) return false;
    if (st.HaveStored) {
        const int v = st.PreviousDigitWidth;
        // Neighbouring digits may differ in width by a factor of 1.25: 100 against 125 gives
        // exactly 320 and passes, 126 gives 322 and fails.
        if (v <= 0 || static_cast<int64_t>(std::max(v, width)) * 256 / std::min(v, width) > 320) return false;
        if (std::abs(bars[4] - st.Widest) > std::min(bars[4], st.Widest) / 2) return false;
        // With two wide bars in five, sorted bars[1] is narrow and bars[3] wide, and their mean
        // parts the two classes. The previous digit counts equally: 6 and 2 stored with 7 and 3
        // now give (18 + 2) / 4 = 5.
        st.BarThreshold = (st.SecondWidest + st.SecondNarrowest + bars[1] + bars[3] + 2) / 4;
    } else {
        st.BarThreshold = (bars[1] + bars[3] + 1) / 2;
    }
    // Reached only after the tests pass, so a refused digit leaves the stored widths and the
    // threshold as they were.
    st.HaveStored = 1;
    st.Widest = bars[4];
    st.SecondWidest = bars[3];
    st.SecondNarrowest = bars[1];
    st.Narrowest = bars[0];
    st.PreviousDigitWidth = st.DigitWidth = width;
    st.LastBarSum = BarSum(e);
    return true;
}

// Reads the bars as a five-bit number, first bar highest: 6 2 2 2 6 against a threshold of 4 gives
// 10001, index 17. Callers take a 0 from the table as no digit.
char Std2of5DecodeDigit(const Std2of5State& st, const int32_t* e, bool reversed) {
    int pattern = 0;
    for (int i = 0; i < kDigitElements; i += 2) pattern = pattern * 2 + (e[i] >= st.BarThreshold ? 1 : 0);
    return reversed ? ItfDigitsReversed[pattern] : ItfDigits[pattern];
}

// A bar equal to the threshold passes both as wide and as narrow.
bool Wide(const Std2of5State& st, int bar) { return bar >= st.BarThreshold && bar <= 2 * st.BarThreshold; }
bool Narrow(const Std2of5State& st, int bar) { return bar <= st.BarThreshold; }

// An end pattern at e[0..]: bars wanted as w (wide) or n (narrow), spaces against the limit.
bool EndPattern(const Std2of5State& st, const int32_t* e, const char* bars, int inner) {
    const int n = static_cast<int>(std::char_traits<char>::length(bars));
    for (int i = 0; i < n; ++i) {
        const int bar = e[2 * i];
        if (bars[i] == 'w' ? !Wide(st, bar) : !Narrow(st, bar)) return false;
    }
    // The four inner spaces of a digit are summed in inner, so the limit is about two spaces: four
    // spaces of 2 give a limit of 4, and a space of 4 already fails.
    const int limit = (inner + 1) / 2;
    if (n == 2) return e[1] < limit;
    return EvenSpaces(e[1], e[3]) && std::max(e[1], e[3]) < limit;
}

// The start at P[1..] in the given form: forwards, or the stop read from its end.
bool Std2of5CheckStart(const Std2of5State& st, const int32_t* P, int form, bool reversed, int inner) {
    // The reversed patterns are the stop patterns mirrored: "wn" becomes "nw", while "wnw" reads
    // the same both ways.
    if (form == kTwoBar) return EndPattern(st, P + 1, reversed ? "nw" : "nn", inner);
    return EndPattern(st, P + 1, reversed ? "wnw" : "wwn", inner);
}

// The far end at e[0..] after the last digit.
bool Std2of5CheckStop(const Std2of5State& st, const int32_t* e, int form, bool reversed, int inner) {
    if (form == kTwoBar) return EndPattern(st, e, reversed ? "nn" : "wn", inner);
    return EndPattern(st, e, reversed ? "nww" : "wnw", inner);
}

int EndElements(int form) { return form == kThreeBar ? 5 : 3; }

// The far end with its quiet zone at P[at]: 1 ended, 0 not there, -1 refused by the length rules.
int TryFarEnd(EngineContext& ctx, const int32_t* P, int at, int remaining, int inner, bool& seen) {
    LinearWorkArea& lin = ctx.Linear;
    Std2of5State& st = lin.Std2of5;
    const int n = EndElements(st.StartForm);
    if (remaining - at < n + 1 || !Std2of5CheckStop(st, P + at, st.StartForm, lin.ReadReversed != 0, inner)) return 0;
    seen = true;
    // Without a quiet zone wider than the last digit's bars, the pattern may be the beginning of
    // another digit, so 0 lets the caller read on.
    if (P[at + n] <= st.LastBarSum) {
        lin.Itf.Length.LongestCount = std::max(lin.Itf.Length.LongestCount, lin.LinearCharCount);
        return 0;
    }
    if (!TwoOfFiveLengthRules(lin.Itf.Length, lin.LinearCharCount)) {
        lin.LinearCharCount = 0;
        return -1;
    }
    return 1;
}

// A digit of a continued line at P[at + 1 ..] with `left` elements from P[at]: 1 a digit, 9 a
// digit and the far end with its quiet zone, 0 a failure.
int Std2of5DecodeDigitCont(EngineContext& ctx, const int32_t* P, int at, int left, char& digit) {
    Std2of5State& st = ctx.Linear.Std2of5;
    const bool reversed = ctx.Linear.ReadReversed != 0;
    // The digit's closing space is P[at + 10], so eleven elements are needed.
    if (left <= kDigitElements) return 0;
    const int32_t* e = P + at + 1;
    if (!Std2of5CheckChar(st, e)) return 0;
    digit = Std2of5DecodeDigit(st, e, reversed);
    if (!digit) return 0;
    const int n = EndElements(st.StartForm);
    const int zone = kDigitElements + n;
    // The element after a possible far end decides, e[13] in the two-bar form. Below half the bar
    // sum it counts as a space within the next digit, and the far end is not tested.
    if (left < 15 || left <= zone + 1 || static_cast<int64_t>(e[zone]) * 2 < st.LastBarSum) return 1;
    if (!Std2of5CheckStop(st, e + kDigitElements, st.StartForm, reversed, InnerSpaces(e))) return 0;
    // With a bar sum of 18, a gap under 9 has already returned 1, 9 to 18 fails here, and 19 or
    // more ends the symbol.
    return e[zone] > st.LastBarSum ? 9 : 0;
}

}  // namespace

int Std2of5ContinueLine(EngineContext& ctx, const int32_t* P, int count, int resumeIndex, uint8_t* keptEnd) {
    // P is at the resume index; the positions below count from the line's start.
    if (resumeIndex < 0) return -1;
    // The resumeIndex elements before P must belong to the same line, since P moves back over
    // them.
    P -= resumeIndex;
    count += resumeIndex;
    LinearWorkArea& lin = ctx.Linear;
    Std2of5State& st = lin.Std2of5;
    const int kept = static_cast<int>(keptEnd - lin.LinearChars);
    // At least one kept digit is needed to synchronise on, and a known start form to recognise the
    // far end.
    if (kept < 1 || kept > kLinearCharsMax || st.StartForm == 0) return -1;
    lin.LinearCharCount = kept;
    lin.CharsThisTry = 0;
    int pos = std::max(0, resumeIndex - 2);
    int r = 0;
    // Five neighbouring offsets are tried: a resume index of 20 gives positions 18 to 22.
    for (int tries = 0;; ++tries, ++pos) {
        if (tries == 5) return -1;
        const int left = count - pos;
        if (left < kDigitElements) {
            lin.SymbolMayContinue = QuietZoneCheck(P + pos, std::max(left, 0), st.DigitWidth);
            return -1;
        }
        // Each offset is judged alone; a stored digit would otherwise enter the width tests and
        // the threshold.
        st.HaveStored = 0;
        char d = 0;
        r = Std2of5DecodeDigitCont(ctx, P, pos, left, d);
        if (r != 0 && d == lin.LinearChars[kept - 1]) break;
    }
    for (;;) {
        NoteConsumed(ctx, pos + kDigitElements + 1, resumeIndex);
        // The digit synchronised on may itself be the last one, so the end is tested before moving
        // on.
        if (r == 9) {
            NoteConsumed(ctx, pos + kDigitElements + 1 + EndElements(st.StartForm), resumeIndex);
            if (!TwoOfFiveLengthRules(lin.Itf.Length, lin.LinearCharCount)) {
                lin.LinearCharCount = 0;
                return -1;
            }
            // Index of the last bar from the line's start: with pos 20 in the two-bar form, the
            // digit takes 21 to 30 and the far end 31 to 33.
            lin.SymbolElementCount = pos + kDigitElements + EndElements(st.StartForm);
            return lin.CharsThisTry;
        }
        pos += kDigitElements;
        const int left = count - pos;
        if (left < kDigitElements) {
            lin.SymbolMayContinue = QuietZoneCheck(P + pos, std::max(left, 0), st.DigitWidth);
            return -1;
        }
        char d = 0;
        r = Std2of5DecodeDigitCont(ctx, P, pos, left, d);
        if (r == 0 || !AppendLinearChar(ctx, static_cast<uint8_t>(d))) return -1;
        // A negative FirstFullRead switches this limit off.
        if (lin.Itf.Length.FirstFullRead >= 0 && lin.CharsThisTry > lin.Itf.Length.FirstFullRead) {
            lin.Itf.Length.Mismatch = 1;
            lin.LinearCharCount = 0;
            return -1;
        }
    }
}

int Std2of5DecodeLine(EngineContext& ctx, const int32_t* P, int remaining) {
    LinearWorkArea& lin = ctx.Linear;
    Std2of5State& st = lin.Std2of5;
    st.Direction = 1;
    lin.CharsThisTry = 0;
    int first = 0;
    st.StartForm = 0;
    // The first digit lies at P[7] in the three-bar form and at P[5] in the two-bar form, so each
    // form needs its own digit check with nothing stored.
    for (const int form : {kThreeBar, kTwoBar}) {
        st.HaveStored = 0;
        lin.ReadReversed = 0;
        const int d = EndElements(form) + 2;
        if (remaining <= d + kDigitElements) continue;
        // This check must precede the start check, because it sets the threshold the start bars
        // are compared with. P[0] is the leading quiet zone.
        if (!Std2of5CheckChar(st, P + d) || P[0] <= BarSum(P + d)) continue;
        const int inner = InnerSpaces(P + d);
        if (!Std2of5CheckStart(st, P, form, false, inner)) {
            if (!Std2of5CheckStart(st, P, form, true, inner)) continue;
            lin.ReadReversed = 1;
        }
        st.StartForm = form;
        first = d;
        break;
    }
    if (st.StartForm == 0) return -1;
    const bool reversed = lin.ReadReversed != 0;
    const char d0 = Std2of5DecodeDigit(st, P + first, reversed);
    lin.ElementsConsumed = 0;
    if (!d0 || !AppendLinearChar(ctx, static_cast<uint8_t>(d0))) return -1;
    lin.ElementsConsumed = first + kDigitElements;
    int inner = InnerSpaces(P + first);
    int at = first + kDigitElements;
    for (;; at += kDigitElements) {
        if (remaining - at < EndElements(st.StartForm) + 1) {
            lin.SymbolMayContinue = QuietZoneCheck(P + at, remaining - at, st.DigitWidth);
            break;
        }
        bool seen = false;
        // The far end is tested before each further digit, measured against the inner spaces of
        // the digit just read.
        const int end = TryFarEnd(ctx, P, at, remaining, inner, seen);
        if (end < 0) return -1;
        if (end > 0) return 0;
        if (remaining - at < kDigitElements) {
            // A far end already seen without its quiet zone does not mark the symbol as one that
            // may continue.
            if (!seen) lin.SymbolMayContinue = QuietZoneCheck(P + at, remaining - at, st.DigitWidth);
            break;
        }
        if (!Std2of5CheckChar(st, P + at)) return -1;
        const char d = Std2of5DecodeDigit(st, P + at, reversed);
        if (!d || !AppendLinearChar(ctx, static_cast<uint8_t>(d))) return -1;
        lin.ElementsConsumed = at + kDigitElements;
        inner = InnerSpaces(P + at);
        if (lin.Itf.Length.FirstFullRead >= 0 && lin.LinearCharCount > lin.Itf.Length.FirstFullRead) {
            lin.Itf.Length.Mismatch = 1;
            lin.LinearCharCount = 0;
            return -1;
        }
    }
    if (lin.LinearCharCount < 1) return -1;
    bool seen = false;
    return TryFarEnd(ctx, P, at, remaining, inner, seen) > 0 ? 0 : -1;
}

int Std2of5FinalCheck(EngineContext& ctx) {
    LinearWorkArea& lin = ctx.Linear;
    // A reversed read collects the digits last to first.
    if (lin.ReadReversed) {
        ReverseChars(ctx);
        lin.Std2of5.Direction = -1;
    }
    lin.Road.LineDirection = lin.Std2of5.Direction;
    ctx.Symbol.CodeKindLetter = 'H';
    return lin.LinearCharCount;
}

int Std2of5ReadLine(EngineContext& ctx, const int32_t* P, int remaining, int slide) {
    LinearWorkArea& lin = ctx.Linear;
    // Cleared so that a form left by an earlier symbol cannot let a continuation start.
    lin.Std2of5.StartForm = 0;
    lin.SymbolElementCount = 0;
    auto decode = [](EngineContext& c, const int32_t* p, int n, int) { return Std2of5DecodeLine(c, p, n); };
    if (TryStartPositions(ctx, P, remaining, slide, {15, false, true}, decode) != 0) return -1;
    const int r = Std2of5FinalCheck(ctx);
    // Index of the last bar from the leading space: eight digits in the two-bar form start at 5
    // and end at 84, and the far end runs from 85 to 87.
    lin.SymbolElementCount = r * 10 + (lin.Std2of5.StartForm == kTwoBar ? 7 : 11);
    return r;
}

int Std2of5CopyResult(EngineContext& ctx) {
    LinearWorkArea& lin = ctx.Linear;
    const int n = std::clamp(lin.LinearCharCount, 0, kLinearCharsMax);
    // Worked out again because a continued line may have added digits since the first read.
    lin.SymbolElementCount = n * 10 + (lin.Std2of5.StartForm == kTwoBar ? 7 : 11);
    std::copy(lin.LinearChars, lin.LinearChars + n, ctx.Symbol.SymbolData);
    // SymbolData needs room for the terminating zero after the digits.
    ctx.Symbol.SymbolData[n] = 0;
    ctx.Symbol.DataLength = n;
    return n;
}

int LinearTryStd2of5(EngineContext& ctx, int dir, int sense, int y, int x, LineDecodeState& state) {
    return LinearTryStandard(ctx, kKindStd2of5, dir, sense, y, x, state, Std2of5ReadLine, Std2of5ContinueLine);
}

}  // namespace vistrel
