/*
 * Turns the four elements of an EAN/UPC digit into a code in two passes. EanDecodeDigit classifies
 * the sums of neighbouring elements, which ink spread hardly alters because a bar gains what the
 * space beside it loses. Some digits share the same sums, so EanCheckDigitWidths then counts the
 * modules of single elements with the spread corrected, and turns to EanResolveAmbiguity when the
 * counts do not fit. Only the first pass keeps state, in EanTry, where the last accepted width
 * limits the next digit's.
 */
#include "symbologies/linear/ean/ean_digits.h"

#include <cstdlib>

#include "symbologies/linear/ean/ean_state.h"
#include "symbologies/linear/ean/ean_tables.h"

namespace vistrel {

namespace {

int DigitWidth(const int* e, int step) {
    int w = 0;
    for (int i = 0; i < 4; ++i) w += EanElement(e, step, i);
    return w;
}

// Class 0..3 (2..5 modules) of an edge-to-edge measure, -1 below 1.5 modules.
int MeasureClass(int m, const int limits[4]) {
    if (m < limits[0]) return -1;
    if (m < limits[1]) return 0;
    if (m < limits[2]) return 1;
    if (m < limits[3]) return 2;
    return 3;
}

// Module count 1..5 of one element against the limits moved by adj.
int ModuleCount(int width, const int limits[4], int adj) {
    // The highest limit reached decides: with limits 15, 25, 35 and 45, a width of 27 gives 3.
    int m = 1;
    for (int k = 0; k < 4; ++k)
        if (width >= limits[k] + adj) m = k + 2;
    return m;
}

// The code of four module counts through their pair sums, 0 when they are no digit.
uint8_t CodeOfModules(const int m[4]) {
    int c[3];
    for (int i = 0; i < 3; ++i) {
        // Counts 3, 2, 1, 1 have pair sums 5, 3, 2, hence classes 3, 1, 0 and table index 3 + 4 =
        // 7.
        c[i] = m[i] + m[i + 1] - 2;
        if (c[i] < 0 || c[i] > 3) return 0;
    }
    return EanDigitTable[c[0] + 4 * c[1] + 16 * c[2]];
}

// Such a code names two candidates: bit 0x02 chooses 2 or 8 over 1 or 7, and bit 0x04 marks even
// parity.
bool Undecided(uint8_t code) { return (code & 0xF0) == 0x20; }

// The module pattern of digit d in the parity of `even`.
void Pattern(int d, bool even, int out[4]) {
    // Even parity is the odd pattern mirrored: 3, 2, 1, 1 becomes 1, 1, 2, 3.
    for (int i = 0; i < 4; ++i) out[i] = EanPatternTable[d][even ? 3 - i : i];
}

uint8_t Settled(int d, bool even) { return static_cast<uint8_t>(d | (even ? 0x80 : 0x10)); }

}  // namespace

// A width of 70 gives limits 15, 25, 35 and 45.
void EanSetLimits(int w, int limits[4]) {
    limits[0] = (w * 30 / 70 + 1) / 2;
    limits[1] = (w * 50 / 70 + 1) / 2;
    limits[2] = (w + 1) / 2;
    limits[3] = (w * 90 / 70 + 1) / 2;
}

uint8_t EanDecodeDigit(EanTry& t, const int* e, int step) {
    const int w = DigitWidth(e, step);
    const int p = t.LastWidth;
    // After a digit 70 wide, 56 to 84 is accepted. A LastWidth of 0 switches the test off, and a
    // refusal here leaves t untouched.
    if (p > 0 && (w < p * 8 / 10 || w > p * 12 / 10)) return 0;
    t.PrevCharWidth = t.CharWidth;
    t.CharWidth = w;
    EanSetLimits(w, t.Limits);
    int c[3];
    for (int i = 0; i < 3; ++i) {
        c[i] = MeasureClass(EanElement(e, step, i) + EanElement(e, step, i + 1), t.Limits);
        if (c[i] < 0) return 0;
    }
    const uint8_t code = EanDigitTable[c[0] + 4 * c[1] + 16 * c[2]];
    // CharWidth and Limits also change for a digit that fails below, but only an accepted one
    // becomes the reference.
    if (code != 0) t.LastWidth = w;
    return code;
}

uint8_t EanCheckDigitWidths(const int* e, int step, uint8_t code, int s) {
    int limits[4];
    EanSetLimits(DigitWidth(e, step), limits);
    int m[4];
    // Elements 1 and 3 are taken as bars: with s = 3 a limit of 15 becomes 18 for them and 12 for
    // the spaces.
    for (int i = 0; i < 4; ++i) m[i] = ModuleCount(EanElement(e, step, i), limits, (i % 2) ? s : -s);
    uint8_t settled = 0;
    if (m[0] + m[1] + m[2] + m[3] == 7 && CodeOfModules(m) == code) {
        if (Undecided(code)) {
            const bool even = (code & 0x04) != 0;
            // Odd 1 (2, 2, 2, 1) and odd 7 (1, 3, 1, 2) share the pair sums 4, 4, 3, but their
            // bars total 3 and 5. Mirrored for even parity, the totals are 4 and 2.
            const int bars = m[1] + m[3];
            const int low = (code & 0x02) ? 2 : 1;
            if (bars == (even ? 4 : 3)) settled = Settled(low, even);
            else if (bars == (even ? 2 : 5)) settled = Settled(low + 6, even);
            else return 0;
        } else {
            settled = code;
        }
    } else {
        // This also overwrites m with the accepted pattern, so the comparison below then holds.
        settled = EanResolveAmbiguity(e, step, code, s, limits, m);
        if (settled == 0) return 0;
    }
    int want[4];
    Pattern(settled & 0x0F, (settled & 0x80) != 0, want);
    for (int i = 0; i < 4; ++i)
        if (m[i] != want[i]) return 0;
    return settled;
}

uint8_t EanResolveAmbiguity(const int* e, int step, uint8_t code, int s, const int limits[4],
                            int modules[4]) {
    const bool even = EanEven(code);
    int candidates[2];
    int n = 0;
    if (Undecided(code)) {
        const int low = (code & 0x02) ? 2 : 1;
        candidates[n++] = low;
        candidates[n++] = low + 6;
    } else if (code != 0) {
        candidates[n++] = code & 0x0F;
    }
    int best = -1, bestMatches = -1, bestMiss = -1, bestMissWidth = 0;
    for (int k = 0; k < n; ++k) {
        int pat[4];
        Pattern(candidates[k], even, pat);
        int matches = 0, miss = -1, missWidth = 0;
        for (int i = 0; i < 4; ++i) {
            const int sign = (i % 2) ? 1 : -1;  // bars lose the spread, spaces gain it
            // The correction grows with the module count the candidate expects, unlike the fixed
            // shift in EanCheckDigitWidths.
            const int corrected = EanElement(e, step, i) - sign * s * pat[i];
            const int lower = pat[i] >= 2 ? limits[pat[i] - 2] : 0;
            const bool inside = corrected >= lower && (pat[i] >= 5 || corrected <= limits[pat[i] - 1]);
            if (inside) {
                ++matches;
            } else {
                miss = i;
                missWidth = corrected;
            }
        }
        if (matches >= bestMatches) {  // the second candidate wins a tie
            best = k;
            bestMatches = matches;
            bestMiss = miss;
            bestMissWidth = missWidth;
        }
        // A full match ends the search, so the tie rule applies only below four matches.
        if (matches == 4) break;
    }
    if (best < 0 || bestMatches < 3) return 0;
    int pat[4];
    Pattern(candidates[best], even, pat);
    // One miss is tolerated if it lies barely past the element's upper limit: for a digit 70 wide
    // and 2 expected modules, 26 passes, while 27 or 14 fails.
    if (bestMatches == 3) {
        const int expected = pat[bestMiss];
        const int measured = ModuleCount(bestMissWidth, limits, 0);
        if (expected >= 5 || std::abs(measured - expected) > 1) return 0;
        if (std::abs(bestMissWidth - limits[expected - 1]) > limits[0] / 10) return 0;
    }
    for (int i = 0; i < 4; ++i) modules[i] = pat[i];
    return Settled(candidates[best], even);
}

}  // namespace vistrel
