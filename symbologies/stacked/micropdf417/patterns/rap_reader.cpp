#include "symbologies/stacked/micropdf417/patterns/rap_reader.h"

#include <algorithm>
#include <cstdlib>

#include "engine/context.h"

namespace vistrel {

namespace {

constexpr int kKeyShift = 12;

int PatternWidth(uint32_t pattern, int i) { return static_cast<int>((pattern >> (20 - 4 * i)) & 0xF); }

// Left and centre keys: five edge sums in reading order from bit 24.
int32_t ForwardKey(uint32_t pattern, int number) {
    int32_t key = number;
    for (int i = 0; i < 5; ++i)
        key |= (PatternWidth(pattern, i) + PatternWidth(pattern, i + 1) - 2) << (24 - 3 * i);
    return key;
}

// Right key: the pattern read from the right after the symbol's one-module end bar.
int32_t RightKey(uint32_t pattern, int number) {
    int widths[7] = {1};
    for (int i = 0; i < 6; ++i) widths[i + 1] = PatternWidth(pattern, 5 - i);
    int32_t key = number;
    for (int i = 0; i < 6; ++i) key |= (widths[i] + widths[i + 1] - 2) << (27 - 3 * i);
    return key;
}

// The number of the key's sums in a table, or -1: a binary search from the middle.
int LookUp(const int32_t* table, int32_t key) {
    const int32_t sums = key >> kKeyShift;
    int lo = 0, hi = kRapCount - 1, mid = kRapCount / 2;
    while (lo <= hi) {
        const int32_t t = table[mid] >> kKeyShift;
        if (t == sums) return table[mid] & 0xFFF;
        if (t < sums) lo = mid + 1;
        else hi = mid - 1;
        mid = (lo + hi) / 2;
    }
    return -1;
}

// The key of n widths (6 or 7) as module classes of their edge sums; false when a sum lies
// outside 2..6 modules.
bool ClassifyWidths(const int* w, int n, int32_t& key) {
    int64_t d = 0;
    for (int i = 0; i < n; ++i) d += w[i];
    if (d <= 0) return false;
    const int64_t g = n == 6 ? 100 : 110;
    key = 0;
    for (int i = 0; i + 1 < n; ++i) {
        const int64_t e = g * (w[i] + w[i + 1]);
        if (e < d * 15 || e >= d * 65) return false;
        const int cls = static_cast<int>((e - d * 15) / (d * 10));
        key |= cls << ((n == 6 ? 24 : 27) - 3 * i);
    }
    return true;
}

// How far n widths (summing to d) lie from a pattern of n module counts summing to m:
// the sum of |w m - p d|.
int64_t FitError(const int* w, const int* pattern, int n, int64_t d) {
    int64_t m = 0, err = 0;
    for (int i = 0; i < n; ++i) m += pattern[i];
    for (int i = 0; i < n; ++i) {
        const int64_t e = w[i] * m - pattern[i] * d;
        err += e < 0 ? -e : e;
    }
    return err;
}

}  // namespace

void MicroPdf417InitRapTables(EngineContext& ctx) {
    MicroPdf417State& s = ctx.Stacked.Micro;
    for (int n = 1; n <= kRapCount; ++n) {
        s.RapKeys[kRapLeftTable][n - 1] = ForwardKey(RapPatterns[n - 1], n);
        s.RapKeys[kRapRightTable][n - 1] = RightKey(RapPatterns[n - 1], n);
        s.RapKeys[kRapCentreTable][n - 1] = ForwardKey(RapCentrePatterns[n - 1], n);
    }
    for (auto& table : s.RapKeys) std::sort(table, table + kRapCount);
}

int MicroPdf417DecodeRap(EngineContext& ctx, int set, const int* widths, int count, int& direction) {
    if (widths == nullptr || count < 7) return -1;
    const MicroPdf417State& s = ctx.Stacked.Micro;
    // Each try: the widths in reading order, how many, the table, and what a match is.
    enum Try { kFromRight, kFromLeft, kForwards, kBackwards };
    Try tries[2];
    int tryCount = 0;
    if (set == 0) {
        if (direction <= 0) tries[tryCount++] = kFromRight;
        if (direction >= 0) tries[tryCount++] = kFromLeft;
    } else {
        tries[tryCount++] = direction < 0 ? kBackwards : kForwards;
    }
    int32_t key = 0;
    for (int t = 0; t < tryCount; ++t) {
        const Try kind = tries[t];
        const int n = kind == kFromRight ? 7 : 6;
        int w[7];
        for (int i = 0; i < n; ++i) w[i] = kind == kBackwards ? widths[count - 1 - i] : widths[i];
        if (!ClassifyWidths(w, n, key)) {
            if (t == tryCount - 1) return 0;
            continue;
        }
        const int number = LookUp(s.RapKeys[kind == kFromRight ? kRapRightTable : kRapLeftTable], key);
        if (number < 0) continue;
        int64_t d = 0;
        for (int i = 0; i < n; ++i) d += w[i];
        if (kind == kFromRight) {
            // A left pattern followed by a wide codeword bar can also match a right pattern
            // read from the right (and a right pattern a left one): the reading whose widths
            // fit their pattern better wins.
            if (direction == 0) {
                int32_t leftKey = 0;
                if (ClassifyWidths(widths, 6, leftKey)) {
                    const int left = LookUp(s.RapKeys[kRapLeftTable], leftKey);
                    int64_t d6 = 0;
                    for (int i = 0; i < 6; ++i) d6 += widths[i];
                    if (left > 0 && 100 * static_cast<int64_t>(widths[0]) >= 15 * d6) {
                        int right[7] = {1};
                        int forward[6];
                        for (int i = 0; i < 6; ++i) {
                            right[i + 1] = PatternWidth(RapPatterns[number - 1], 5 - i);
                            forward[i] = PatternWidth(RapPatterns[left - 1], i);
                        }
                        const int64_t errRight = FitError(widths, right, 7, d);
                        const int64_t errLeft = FitError(widths, forward, 6, d6);
                        if (errLeft * d * 11 < errRight * d6 * 10) {
                            direction = 1;
                            return left;
                        }
                    }
                }
                direction = -1;
            }
            return number + kRapRightBase;
        }
        if (direction == 0) direction = 1;
        if (kind == kForwards && (set == 1 || set == 3)) {
            // A right pattern: the symbol's end bar must follow.
            const int64_t pair = 100 * static_cast<int64_t>(w[5] + widths[6]);
            const int64_t bar = 100 * static_cast<int64_t>(widths[6]);
            const bool endBar = (pair >= 15 * d && pair <= 25 * d) || (2 * bar >= 15 * d && bar <= 15 * d);
            return endBar ? number + kRapRightBase : 0;
        }
        // A left pattern: its outer bar is at least 1.5 modules.
        return 100 * static_cast<int64_t>(w[0]) >= 15 * d ? number : -1;
    }
    if ((set == 2 || set == 3)) {
        const int number = LookUp(s.RapKeys[kRapCentreTable], key);
        if (number > 0) return number + kRapCentreBase;
    }
    return -1;
}

int MicroPdf417RapOffsetClass(int d, int variantType, bool ccaPossible) {
    if (d < -25 || (d <= -18 && (variantType > 0 || (variantType < 0 && ccaPossible)))) d += 52;
    const int a = std::abs(d);
    if (a <= 2) return 0;
    if (a >= 6 && a <= 10) return 8;
    if (a >= 14 && a <= 18) return 16;
    if (a >= 22 && a <= 26) return 24;
    if (a >= 30 && a <= 34 && (variantType > 0 || ccaPossible)) return 32;
    return -1;
}

int MicroPdf417RapOffsetClass(const EngineContext& ctx, int d) {
    const uint16_t mask = ctx.Run.SymbologyMask;
    const bool cca = ((mask & 0x80) && (ctx.Linear.CompositeKinds & 0x111)) || (mask & 0x40);
    return MicroPdf417RapOffsetClass(d, ctx.Stacked.Micro.VariantType, cca);
}

}  // namespace vistrel
