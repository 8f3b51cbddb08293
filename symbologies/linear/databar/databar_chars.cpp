/*
 * Turns the measured widths of one DataBar character or finder into its number. Sums of
 * neighbouring elements, which even ink growth leaves unchanged, are rounded to whole modules
 * first; single widths are derived from them and checked against the measurements. For a
 * character, DataBarWidthsValue ranks the odd and the even elements separately, and the group
 * selected by their module totals joins the two ranks. No state is kept between calls, and a step
 * of -1 reads the elements backwards.
 */
#include "symbologies/linear/databar/databar_chars.h"

#include <cstdint>

#include "symbologies/linear/databar/databar_tables.h"

namespace vistrel {

namespace {

// The Limited check character's one group: nine odd and nine even modules, elements of at
// most 3, 21 patterns of the first six elements of either parity.
constexpr DataBarGroup kLimitedCheckGroup = {0, 9, 9, 3, 3, 21, 21};

// NoNarrowOdd and NoNarrowEven are 1 where sets without a one-module element are counted too;
// Normalise marks the kinds whose smallest even element must be one module.
struct KindInfo {
    int Modules, Elements;
    int NoNarrowOdd, NoNarrowEven;
    bool Normalise;
    const DataBarGroup* Groups;
    int GroupCount;
};

KindInfo Info(DataBarCharKind kind) {
    switch (kind) {
        case kDataBarOuter: return {16, 8, 1, 0, true, DataBarOmniGroups, 5};
        case kDataBarInner: return {15, 8, 0, 1, false, DataBarOmniGroups + 5, 4};
        case kDataBarExpanded: return {17, 8, 0, 1, false, DataBarExpandedGroups, 5};
        case kDataBarLimitedCheck: return {18, 14, 1, 1, true, &kLimitedCheckGroup, 1};
        default: return {26, 14, 1, 0, true, DataBarLimitedGroups, 7};
    }
}

// Module count 1..9 of a width scaled to 128 a module, 0 outside 64..1215.
int RoundModules(int64_t q) {
    // 64 to 191 gives 1 and 192 to 319 gives 2. The 0 equals no module width, so callers reject it
    // by plain comparison.
    if (q < 64 || q > 1215) return 0;
    return static_cast<int>((q - 64) / 128 + 1);
}

}  // namespace

int Combinations(int n, int r) {
    if (r < 0 || n < 0 || r > n) return 0;
    int64_t v = 1;
    if (r > n - r) r = n - r;
    // After each step v is itself a binomial coefficient, so the division is exact: for n = 5, r =
    // 2 it runs 4, then 4 * 5 / 2 = 10.
    for (int i = 1; i <= r; ++i) v = v * (n - r + i) / i;
    return v > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(v);
}

// Ranks a set of widths among the allowed sets of the same sum by adding, at each element, the
// number of sets with a smaller width there. Four elements over five modules rank 1112, 1121, 1211
// and 2111 as 0 to 3. The last element is fixed by the others and adds nothing.
int DataBarWidthsValue(const int* widths, int elements, int maxWidth, int noNarrow) {
    int n = 0;
    for (int i = 0; i < elements; ++i) n += widths[i];
    int val = 0;
    unsigned narrowMask = 0;
    for (int bar = 0; bar < elements - 1; ++bar) {
        int elmWidth = 1;
        narrowMask |= 1u << bar;
        for (; elmWidth < widths[bar]; ++elmWidth, narrowMask &= ~(1u << bar)) {
            // Ways to share the remaining modules among the remaining elements, each at least one
            // wide.
            int subVal = Combinations(n - elmWidth - 1, elements - bar - 2);
            if (!noNarrow && narrowMask == 0 &&
                n - elmWidth - (elements - bar - 1) >= elements - bar - 1) {
                // No element so far is one module wide, so sets whose remaining elements are all
                // two or more are taken out.
                subVal -= Combinations(n - elmWidth - (elements - bar), elements - bar - 2);
            }
            if (elements - bar - 1 > 1) {
                int lessVal = 0;
                // Counts the sets with one given remaining element above maxWidth; the product
                // below covers each place it can take.
                for (int mxw = n - elmWidth - (elements - bar - 2); mxw > maxWidth; --mxw)
                    lessVal += Combinations(n - elmWidth - mxw - 1, elements - bar - 3);
                subVal -= lessVal * (elements - 1 - bar);
            } else if (n - elmWidth > maxWidth) {
                --subVal;
            }
            val += subVal;
        }
        n -= elmWidth;
    }
    return val;
}

int DataBarCharValue(const int* e, int step, DataBarCharKind kind, DataBarChar& c) {
    const KindInfo k = Info(kind);
    // On failure c.Value stays -1, and c.Modules is written only on success.
    c.Value = -1;
    int w[14];
    int total = 0;
    for (int i = 0; i < k.Elements; ++i) {
        w[i] = e[step * i];
        if (w[i] <= 0) return -1;
        total += w[i];
    }
    c.Width = total;
    // Tenths of a module in the units of e: a total of 320 over 16 modules makes limit(15) 30.
    auto limit = [&](int tenths) { return static_cast<int64_t>(total) * tenths / (10 * k.Modules); };
    // Adjacent-element sums in whole modules (2..9).
    int x[14];
    // The sums fix the widths only relative to the first, so 1 is provisional until the shift
    // below.
    x[0] = 1;
    for (int i = 0; i + 2 < k.Elements; ++i) {
        const int s = w[i] + w[i + 1];
        if (s < limit(15) || s >= limit(95)) return -1;
        int m = 2;
        while (m < 9 && s >= limit(10 * m + 5)) ++m;
        x[i + 1] = m - x[i];
    }
    int rest = k.Modules;
    for (int i = 0; i + 1 < k.Elements; ++i) rest -= x[i];
    x[k.Elements - 1] = rest;
    // Shift odd against even elements so that the narrow-element rule of the kind holds.
    int minOdd = 99, minEven = 99;
    for (int i = 0; i < k.Elements; ++i) {
        if (i % 2 == 0 && x[i] < minOdd) minOdd = x[i];
        if (i % 2 == 1 && x[i] < minEven) minEven = x[i];
    }
    // Adding to the odd and taking from the even elements keeps every sum and the total. An Outer
    // 3 1 3 1 3 1 3 1 first comes out as 1 3 1 3 1 3 1 3; its smallest even element is 3, so a
    // shift of 2 restores it.
    int shift = 0;
    if (k.Normalise && minEven >= 2) shift = minEven - 1;
    if (!k.Normalise && minOdd <= 0) shift = 1 - minOdd;
    int oddSum = 0, evenSum = 0, oddMax = 0, evenMax = 0;
    int odd[7], even[7];
    for (int i = 0; i < k.Elements; ++i) {
        x[i] += (i % 2 == 0) ? shift : -shift;
        if (x[i] < 1 || x[i] > 9) return -1;
        if (i % 2 == 0) {
            odd[i / 2] = x[i];
            oddSum += x[i];
            if (x[i] > oddMax) oddMax = x[i];
        } else {
            even[i / 2] = x[i];
            evenSum += x[i];
            if (x[i] > evenMax) evenMax = x[i];
        }
    }
    const DataBarGroup* g = nullptr;
    for (int i = 0; i < k.GroupCount && g == nullptr; ++i)
        if (k.Groups[i].OddModules == oddSum && k.Groups[i].EvenModules == evenSum) g = &k.Groups[i];
    if (g == nullptr || oddMax > g->WidestOdd || evenMax > g->WidestEven) return -1;
    // Every measured width must round to its module width (odd and even scaled apart).
    int oddMeasured = 0, evenMeasured = 0;
    for (int i = 0; i < k.Elements; ++i) (i % 2 == 0 ? oddMeasured : evenMeasured) += w[i];
    for (int i = 0; i < k.Elements; ++i) {
        const int64_t q = (i % 2 == 0)
                              ? static_cast<int64_t>(w[i]) * oddSum * 128 / oddMeasured
                              : static_cast<int64_t>(w[i]) * evenSum * 128 / evenMeasured;
        if (RoundModules(q) != x[i]) return -1;
    }
    int half = k.Elements / 2;
    if (kind == kDataBarLimitedCheck) {
        // The last two elements must be one module each and carry no value, so six of each parity
        // are ranked.
        if (x[12] != 1 || x[13] != 1) return -1;
        half = 6;
    }
    const int vOdd = DataBarWidthsValue(odd, half, g->WidestOdd, k.NoNarrowOdd);
    const int vEven = DataBarWidthsValue(even, half, g->WidestEven, k.NoNarrowEven);
    if (vOdd < 0 || vOdd >= g->OddCount || vEven < 0 || vEven >= g->EvenCount) return -1;
    // The odd rank runs fastest for Inner characters, the even rank for the others: an Inner with
    // OddCount 4, vEven 2 and vOdd 3 is FirstValue + 11.
    c.Value = kind == kDataBarInner ? g->FirstValue + vEven * g->OddCount + vOdd
                                    : g->FirstValue + vOdd * g->EvenCount + vEven;
    for (int i = 0; i < k.Elements; ++i) c.Modules[i] = static_cast<uint8_t>(x[i]);
    return c.Value;
}

int DataBarFinderValue(const int* e, int step) {
    int w[5];
    int g = 0;
    for (int i = 0; i < 5; ++i) {
        w[i] = e[step * i];
        if (w[i] <= 0) return -1;
        g += w[i];
    }
    auto L = [&](int tenths) { return static_cast<int64_t>(g) * tenths / 150; };
    const int s23 = w[1] + w[2];
    int col;
    // The last two elements count as one module each, so the first is 13 less this sum: 10 means
    // 3.
    if (s23 < L(95)) return -1;
    if (s23 < L(105)) col = 0;       // e1 = 3
    else if (s23 < L(115)) col = 1;  // e1 = 2
    else if (s23 < L(125)) col = 2;  // e1 = 1
    else return -1;
    const int s12 = w[0] + w[1];
    if (s12 < L(35) || s12 > L(115)) return -1;
    static const int8_t kFinders[7][3] = {{3, 15, 8}, {13, 6, -1}, {2, -1, 7}, {12, 5, -1},
                                          {1, 14, -1}, {11, 4, 10}, {0, -1, -1}};
    // Rows 0 to 5 stand for a first pair of 4 to 9 modules, row 6 for 10 or 11. A pair of 11 with
    // col 0 picks finder 0.
    int row = 6;
    for (int r = 0; r < 6; ++r)
        if (s12 < L(45 + 10 * r)) {
            row = r;
            break;
        }
    const int f = kFinders[row][col];
    if (f < 0) return -1;
    // Module widths: odd and even elements each scaled by their known total.
    const uint8_t* pat = DataBarFinderPatterns[f];
    const int oddModules = pat[0] + pat[2] + pat[4], evenModules = pat[1] + pat[3];
    const int oddMeasured = w[0] + w[2] + w[4], evenMeasured = w[1] + w[3];
    for (int i = 0; i < 5; ++i) {
        const int64_t q = (i % 2 == 0) ? static_cast<int64_t>(w[i]) * oddModules * 128 / oddMeasured
                                       : static_cast<int64_t>(w[i]) * evenModules * 128 / evenMeasured;
        // The two sums only pick a candidate; this compares all five elements with its pattern.
        if (RoundModules(q) != pat[i]) return -1;
    }
    return f;
}

}  // namespace vistrel
