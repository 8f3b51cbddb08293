// GS1 DataBar Limited: a guard, the left data character (26 modules), the check character
// (18 modules), the right data character and a guard, 14 elements per character, on one line.
// The check character is found first: it is the narrow one between two wide ones.
#include <cstdint>

#include "engine/context.h"
#include "symbologies/linear/databar/databar_chars.h"
#include "symbologies/linear/databar/databar_data.h"
#include "symbologies/linear/databar/databar_reader.h"
#include "symbologies/linear/databar/databar_tables.h"

namespace vistrel {

namespace {

constexpr int kCharElements = 14;
constexpr int kTryElements = 45;     // elements a try needs from its window on
constexpr int kSymbolElements = 42;  // first guard bar to last guard bar, less DataBarRunOffset
constexpr int kLinkedLeft = 1000776;

int Total(const int* e) {
    int s = 0;
    for (int i = 0; i < kCharElements; ++i) s += e[i];
    return s;
}

// Whether 14 elements of total width m look like the check character between its two data
// characters (widths c before, d after): narrower than both, in the ratios of 18 to 26 modules.
bool LimitedFind(int c, int m, int d, bool slide) {
    if (m <= 0 || m >= c || m >= d) return false;
    // Ratios x 128 in a range lo..hi, compared without dividing: a * 128 / b in lo..hi.
    auto within = [](int64_t a, int64_t b, int64_t lo, int64_t hi) {
        return a * 128 >= lo * b && a * 128 < (hi + 1) * b;
    };
    if (!within(c, m, 157, 212)) return false;
    if (within(d, m, 157, 212)) return within(c, d, 102, 153);
    return slide || within(c, m, 181, 188);
}

// The check value of a check character (0-88), -1 when its pattern is no check character.
int LimitedCheckChar(const DataBarChar& check) {
    int low = 0, high = 88;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const DataBarLimitedCheck& entry = DataBarLimitedChecks[mid];
        if (entry.Value < check.Value) {
            low = mid + 1;
        } else if (entry.Value > check.Value) {
            high = mid - 1;
        } else {
            for (int i = 0; i < kCharElements; ++i)
                if (entry.Modules[i] != check.Modules[i]) return -1;
            return mid;
        }
    }
    return -1;
}

// The guard's narrow element beside a data character of width w: half a module to 1.5.
bool GuardOk(int element, int w) {
    const int64_t e52 = static_cast<int64_t>(element) * 52;
    return e52 >= w && e52 <= 3 * static_cast<int64_t>(w);
}

int Contribution(const DataBarChar& c, const uint8_t* weights) {
    int s = 0;
    for (int i = 0; i < kCharElements; ++i) s += c.Modules[i] * weights[i];
    return s;
}

}  // namespace

int DataBarLimitedReadLine(EngineContext& ctx, const int* P, int remaining, int attempts) {
    const int tries = attempts ? 20 : 1;
    for (int t = 0; t < tries; ++t) {
        const int start = 2 + 2 * t;
        if (remaining - start < kTryElements) break;
        const int* W = P + start;
        // The three characters' widths forwards; backwards each window is one element on.
        int totals[2][3];
        for (int k = 0; k < 3; ++k) {
            totals[0][k] = Total(W + k * kCharElements);
            totals[1][k] = totals[0][k] - W[k * kCharElements] + W[(k + 1) * kCharElements];
        }
        // Forwards the check character starts 14 elements into the window; backwards 15
        // (the right guard's space comes first).
        for (int side = 0; side < 2; ++side) {
            const int pos = kCharElements + side;
            if (!LimitedFind(totals[side][0], totals[side][1], totals[side][2], attempts != 0)) continue;
            const int step = side == 0 ? 1 : -1;
            const int* leftFirst = side == 0 ? W + pos - kCharElements : W + pos + 2 * kCharElements - 1;
            const int* checkFirst = side == 0 ? W + pos : W + pos + kCharElements - 1;
            const int* rightFirst = side == 0 ? W + pos + kCharElements : W + pos - 1;
            const int leftGuard = side == 0 ? W[pos - kCharElements - 1] : W[pos + 2 * kCharElements];
            const int rightGuard = side == 0 ? W[pos + 2 * kCharElements] : W[pos - kCharElements - 1];
            DataBarChar check, left, right;
            if (DataBarCharValue(checkFirst, step, kDataBarLimitedCheck, check) < 0) continue;
            const int checkValue = LimitedCheckChar(check);
            if (checkValue < 0) continue;
            if (DataBarCharValue(leftFirst, step, kDataBarLimitedData, left) < 0 || !GuardOk(leftGuard, left.Width))
                continue;
            if (DataBarCharValue(rightFirst, step, kDataBarLimitedData, right) < 0 ||
                !GuardOk(rightGuard, right.Width))
                continue;
            const int sum = Contribution(left, DataBarLimitedWeights) +
                            Contribution(right, DataBarLimitedWeights + kCharElements);
            if (sum % 89 != checkValue) continue;
            // A left value beyond the unlinked range carries the linkage flag.
            const bool linked = left.Value >= kLinkedLeft;
            const int64_t leftValue = linked ? left.Value - kLinkedLeft : left.Value;
            const int length = DataBarLimitedData(leftValue, right.Value, ctx.Symbol.SymbolData, kDataBufferSize);
            if (length <= 0) continue;
            ctx.Linear.Road.CompositeLinkFlag = linked ? 1 : 0;
            DataBarState& db = ctx.Linear.DataBar;
            db.DataBarMode = 2;
            db.DataBarSideCode = side == 0 ? 5 : 6;
            db.DataBarReadUnderWay = 0;
            db.DataBarEndCode = 9;
            db.CandidateElement = start - 1;  // the first guard bar
            ctx.Symbol.DataLength = length;
            ctx.Symbol.CodeKindLetter = 'R';
            ctx.Linear.LineStartElement += start - 2;
            ctx.Linear.SymbolElementCount = kSymbolElements;
            ctx.Linear.Road.LineDirection = step;
            return length;
        }
    }
    return -1;
}

}  // namespace vistrel
