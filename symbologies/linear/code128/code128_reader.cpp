// Code 128 from one scan line's run list, in either reading direction: characters classified
// edge to edge, quiet zones, the stop's termination bar, bar widths against the standard with
// the measured ink spread, and the mod-103 check.
#include "symbologies/linear/code128/code128_reader.h"

#include <algorithm>
#include <cstring>

#include "engine/context.h"
#include "symbologies/linear/code128/code128_tables.h"
#include "symbologies/linear/road/line_checks.h"
#include "symbologies/linear/road/linear_decoder.h"

namespace vistrel {

namespace {

// The elements of one character in pattern order (bar first).
struct CharElements {
    int e[6];
    int Width() const { return e[0] + e[1] + e[2] + e[3] + e[4] + e[5]; }
};

CharElements Take(const int* P, bool reversed) {
    CharElements c;
    for (int i = 0; i < 6; ++i) c.e[i] = reversed ? P[5 - i] : P[i];
    return c;
}

void SetLimits(Code128State& s, int w) {
    s.CharWidth = w;
    s.Limits[0] = w * 15 / 110;
    s.Limits[1] = w * 25 / 110;
    s.Limits[2] = w * 35 / 110;
    s.Limits[3] = w * 45 / 110;
    s.Limits[4] = w / 2;
    s.Limits[5] = w * 65 / 110;
}

// Class 0..5 of an edge-to-edge measure (its modules - 2); -1 below 1.5 modules.
int MeasureClass(const Code128State& s, int m) {
    if (m < s.Limits[0]) return -1;
    for (int k = 1; k <= 5; ++k)
        if (m < s.Limits[k]) return k - 1;
    return 5;
}

// The value of six elements; -1 when they are no character.
int DecodeChar(Code128State& s, const CharElements& c) {
    SetLimits(s, c.Width());
    int key = 0;
    for (int i = 0; i < 4; ++i) {
        const int k = MeasureClass(s, c.e[i] + c.e[i + 1]);
        if (k < 0) return -1;
        key = key * 4 + (k & 3);
    }
    const Code128Tables& t = Code128DecodingTables();
    const int value = t.Key[key];
    if (value == kCode128NoValue) return -1;
    if (MeasureClass(s, c.e[4] + c.e[5]) != t.FifthClass[value]) return -1;
    return value;
}

// The smaller of two neighbouring character widths times 1.2 reaches the larger.
bool WidthConsistent(int w, int previous) {
    if (previous <= 0) return true;
    return std::min(w, previous) * 120 / 100 >= std::max(w, previous);
}

bool QuietZoneFor(int space, int charWidth) { return space >= charWidth * 56 / 110; }

// The trailing quiet zone: the element after the symbol, or the line's margin when the line
// ends on the image border (the symbol was printed or cut close to the picture's edge).
bool TrailingQuietZone(const LinearWorkArea& lin, const int* P, int index, int remaining, int charWidth) {
    if (QuietZoneFor(P[index], charWidth)) return true;
    return index == remaining - 1 && lin.LineEndsAtBorder != 0;
}

bool TerminationBarFits(int bar, int charWidth) {
    return bar >= charWidth * 15 / 110 && bar < charWidth * 25 / 110;
}

// The termination bar at P[index] ending the read; a bar cut by the image border (the line's
// last element before its margin, the line ending on the border) cannot be measured and is
// taken as it is.
bool TerminationBarAtEnd(const LinearWorkArea& lin, const int* P, int index, int remaining, int charWidth) {
    return TerminationBarFits(P[index], charWidth) || (lin.LineEndsAtBorder != 0 && index == remaining - 2);
}

// Appends one character's elements to the width history; false when it is full.
bool Remember(Code128State& s, const CharElements& c) {
    if (s.WidthCount + 6 > kCode128WidthHistoryMax) return false;
    std::memcpy(s.WidthHistory + s.WidthCount, c.e, sizeof c.e);
    s.WidthCount += 6;
    return true;
}

bool Append(LinearWorkArea& lin, int value) {
    if (lin.LinearCharCount >= kLinearCharsMax) return false;
    lin.LinearChars[lin.LinearCharCount++] = static_cast<uint8_t>(value);
    ++lin.CharsThisTry;
    return true;
}

// Each character's three bars against the standard's widths with the ink spread. Characters
// are in the history in reading order, one per six entries. 0 passes, else the 1-based
// position of the first mismatch.
int CheckBarWidths(Code128State& s, const uint8_t* values, int count, bool reversed) {
    if (s.WidthCount < 6 * count || count < 2) return 1;
    const int* start = s.WidthHistory + (reversed ? 6 * (count - 1) : 0);
    const int* stop = s.WidthHistory + (reversed ? 0 : 6 * (count - 1));
    s.BarSum = start[2] + stop[4];
    s.SpaceSum = start[1] + stop[5];
    s.InkSpread = s.BarSum / 4 - s.SpaceSum / 4;
    const Code128Tables& t = Code128DecodingTables();
    for (int k = 0; k < count; ++k) {
        const int* e = s.WidthHistory + 6 * k;
        const int w = e[0] + e[1] + e[2] + e[3] + e[4] + e[5];
        int packed = 0;
        for (int b = 0; b < 3; ++b) {
            const int bar = e[2 * b];
            int cls = 3;
            if (bar < w * 15 / 110 + s.InkSpread) cls = 0;
            else if (bar < w * 25 / 110 + s.InkSpread) cls = 1;
            else if (bar < w * 35 / 110 + s.InkSpread) cls = 2;
            packed = packed * 4 + cls;
        }
        if (values[k] >= kCode128Values || packed != t.Bars[values[k]]) return k + 1;
    }
    return 0;
}

bool CheckMod103(const uint8_t* v, int count) {
    int64_t sum = v[0];
    for (int i = 1; i < count - 1; ++i) sum += static_cast<int64_t>(i) * v[i];
    return sum % 103 == v[count - 1];
}

}  // namespace

int Code128DecodeLine(EngineContext& ctx, const int* P, int remaining, bool edge) {
    LinearWorkArea& lin = ctx.Linear;
    Code128State& s = lin.Code128;
    lin.ReadReversed = 0;
    s.Direction = 1;
    lin.CharsThisTry = 0;
    lin.LinearCharCount = 0;
    s.WidthCount = 0;
    if (remaining < 8) return -1;

    int index;  // next element of the run list
    const CharElements first = Take(P + 1, false);
    const int firstValue = DecodeChar(s, first);
    if (firstValue >= kCode128StartA && firstValue <= kCode128StartC &&
        (edge || QuietZoneFor(P[0], first.Width()))) {
        s.StartSet = static_cast<char>('A' + firstValue - kCode128StartA);
        Append(lin, firstValue);
        Remember(s, first);
        index = 7;
    } else {
        // From the stop end: the termination bar, then the stop's six elements backwards.
        const CharElements stop = Take(P + 2, true);
        if (!(edge || QuietZoneFor(P[0], stop.Width()))) return -1;
        if (DecodeChar(s, stop) != kCode128Stop || !TerminationBarFits(P[1], stop.Width())) return -1;
        lin.ReadReversed = 1;
        Append(lin, kCode128Stop);
        Remember(s, stop);
        index = 8;
    }
    s.PreviousWidth = s.CharWidth;

    const bool reversed = lin.ReadReversed != 0;
    s.StopFound = 0;
    while (true) {
        if (remaining - index < 6) {
            if (QuietZoneCheck(P + index, remaining - index, s.PreviousWidth)) lin.SymbolMayContinue = 1;
            break;
        }
        const CharElements c = Take(P + index, reversed);
        if (lin.LinearCharCount >= 2 && !WidthConsistent(c.Width(), s.PreviousWidth)) break;
        const int value = DecodeChar(s, c);
        if (value < 0 || value == kCode128StopBackwards) break;
        if (!reversed && value == kCode128Stop) {
            if (index + 7 >= remaining || !TerminationBarAtEnd(lin, P, index + 6, remaining, c.Width())) break;
            if (!TrailingQuietZone(lin, P, index + 7, remaining, c.Width())) return -1;
            Append(lin, value);
            Remember(s, c);
            s.StopFound = 1;
            index += 7;
            break;
        }
        if (reversed && value >= kCode128StartA && value <= kCode128StartC) {
            if (index + 6 >= remaining || !TrailingQuietZone(lin, P, index + 6, remaining, c.Width())) return -1;
            Append(lin, value);
            Remember(s, c);
            s.StartSet = static_cast<char>('A' + value - kCode128StartA);
            s.StopFound = 1;
            index += 6;
            break;
        }
        if (value >= kCode128StartA) break;  // a start or stop out of place
        if (!Append(lin, value) || !Remember(s, c)) break;
        s.PreviousWidth = c.Width();
        index += 6;
    }
    lin.ElementsConsumed = index;
    if (!s.StopFound) return -1;

    uint8_t* v = lin.LinearChars;
    int count = lin.LinearCharCount;
    const int mismatch = CheckBarWidths(s, v, count, reversed);
    if (mismatch != 0) {
        lin.LinearCharCount = mismatch < 3 ? 0 : mismatch;
        return -1;
    }
    if (reversed) {
        std::reverse(v, v + count);
        // The history in reading order too: characters are blocks of six.
        for (int a = 0, b = count - 1; a < b; ++a, --b)
            for (int i = 0; i < 6; ++i) std::swap(s.WidthHistory[6 * a + i], s.WidthHistory[6 * b + i]);
        lin.ReadReversed = 0;
        s.Direction = -1;
    }
    --count;  // the stop
    lin.LinearCharCount = count;
    if (count < 2) return -1;
    if (!CheckMod103(v, count)) {
        lin.LinearCharCount = 0;
        return -1;
    }
    if (count == 2) return -1;
    return 0;
}

int Code128ReadLine(EngineContext& ctx, const int* P, int remaining, int attempts) {
    LinearWorkArea& lin = ctx.Linear;
    Code128State& s = lin.Code128;
    bool edge = lin.LineStartsAtBorder != 0;
    const int tries = attempts ? 10 : 1;
    for (int t = 0; t < tries; ++t) {
        s.Gs1Flag = 0;
        s.CharWidth = s.PreviousWidth = 0;
        lin.LinearCharCount = 0;
        s.StopFound = 0;
        lin.RunListRemaining = remaining;
        if (remaining < 19) return -1;
        if (Code128DecodeLine(ctx, P, remaining, edge) == 0) {
            const int count = lin.LinearCharCount;
            std::memcpy(ctx.Symbol.SymbolData, lin.LinearChars, static_cast<size_t>(count));
            ctx.Symbol.DataLength = count;
            lin.SymbolElementCount = count * 6 + 7;
            lin.Road.LineDirection = s.Direction;
            return count;
        }
        if (lin.LinearCharCount > 0) return -1;
        P += 2;
        remaining -= 2;
        lin.LineStartElement += 2;
        edge = false;
    }
    return -1;
}

int Code128ContinueLine(EngineContext& ctx, const int* P, int count, int resumeIndex, uint8_t* keptEnd) {
    LinearWorkArea& lin = ctx.Linear;
    Code128State& s = lin.Code128;
    if (lin.LinearCharCount <= 0 || keptEnd <= lin.LinearChars) return -1;
    const int last = keptEnd[-1];
    const bool reversed = lin.ReadReversed != 0;
    // Start two elements before the overlap, not before the list.
    const int back = std::min(2, resumeIndex);
    P -= back;
    count += back;
    lin.ElementsConsumed = 0;
    // Synchronise on the last character already known.
    int index = -1;
    for (int tried = 0, at = 0; tried < 5; ++tried, ++at) {
        if (count - at < 6) {
            if (QuietZoneCheck(P + at, count - at, s.PreviousWidth)) lin.SymbolMayContinue = 1;
            return -1;
        }
        const CharElements c = Take(P + at, reversed);
        if (!WidthConsistent(c.Width(), s.PreviousWidth)) continue;
        if (DecodeChar(s, c) == last) {
            index = at + 6;
            break;
        }
    }
    if (index < 0) return -1;
    int added = 0;
    const bool lastIsEnd = reversed ? (last >= kCode128StartA && last <= kCode128StartC) : last == kCode128Stop;
    while (!lastIsEnd) {
        if (count - index < 6) {
            if (QuietZoneCheck(P + index, count - index, s.PreviousWidth)) lin.SymbolMayContinue = 1;
            lin.ElementsConsumed = index;
            return -1;
        }
        const CharElements c = Take(P + index, reversed);
        if (!WidthConsistent(c.Width(), s.PreviousWidth)) break;
        const int value = DecodeChar(s, c);
        if (value < 0 || value == kCode128StopBackwards) break;
        const bool end = reversed ? (value >= kCode128StartA && value <= kCode128StartC) : value == kCode128Stop;
        if (end) {
            const int after = index + (reversed ? 6 : 7);
            if (!reversed && (after >= count || !TerminationBarAtEnd(lin, P, index + 6, count, c.Width()))) break;
            if (after >= count || !TrailingQuietZone(lin, P, after, count, c.Width())) return -1;
            if (!Append(lin, value) || !Remember(s, c)) return -1;
            if (reversed) s.StartSet = static_cast<char>('A' + value - kCode128StartA);
            s.StopFound = 1;
            lin.ElementsConsumed = after;
            return added + 1;
        }
        if (value >= kCode128StartA || !Append(lin, value) || !Remember(s, c)) break;
        s.PreviousWidth = c.Width();
        ++added;
        index += 6;
    }
    if (lastIsEnd) {
        s.StopFound = 1;
        lin.ElementsConsumed = index;
        return 0;
    }
    lin.ElementsConsumed = index;
    return -1;
}

int Code128FinalCheck(EngineContext& ctx) {
    LinearWorkArea& lin = ctx.Linear;
    uint8_t* v = lin.LinearChars;
    int count = lin.LinearCharCount;
    if (count < 3) return -1;
    if (CheckBarWidths(lin.Code128, v, count, lin.ReadReversed != 0) != 0) return -1;
    if (lin.ReadReversed) {
        if (v[0] != kCode128Stop || v[count - 1] < kCode128StartA || v[count - 1] > kCode128StartC) return -1;
        std::reverse(v, v + count);
        lin.ReadReversed = 0;
        lin.Code128.Direction = -1;
    } else if (v[0] < kCode128StartA || v[0] > kCode128StartC || v[count - 1] != kCode128Stop) {
        return -1;
    }
    --count;
    if (!CheckMod103(v, count)) {
        lin.LinearCharCount = 0;
        return -1;
    }
    if (count <= 2) return -1;
    lin.LinearCharCount = count;
    std::memcpy(ctx.Symbol.SymbolData, v, static_cast<size_t>(count));
    return count;
}

int Code128CopyResult(EngineContext&, const uint8_t* values, int count, uint8_t* destination) {
    count = std::clamp(count, 0, kCode128KeptMax);
    std::memmove(destination, values, static_cast<size_t>(count));
    return count;
}

int LinearTryCode128(EngineContext& ctx, int dir, int sense, int y, int x, LineDecodeState& state) {
    return LinearTryStandard(ctx, kKindCode128, dir, sense, y, x, state, Code128ReadLine, Code128ContinueLine);
}

}  // namespace vistrel
