// GS1 DataBar characters and finders measured from element widths.
#pragma once
#include <cstdint>

namespace vistrel {

// Character kinds: their module totals are 16, 15, 17, 26 and 18. The Limited check
// character's value is odd x 21 + even value of its first six odd and even elements (its
// last two elements are one module each).
enum DataBarCharKind {
    kDataBarOuter = 0,
    kDataBarInner = 1,
    kDataBarExpanded = 2,
    kDataBarLimitedData = 3,
    kDataBarLimitedCheck = 4
};

struct DataBarChar {
    int Value = -1;
    uint8_t Modules[14] = {};  // module widths in the character's own order
    int Width = 0;             // measured total, 1/16 sample
};

// n choose r (0 when r is out of range).
int Combinations(int n, int r);
// The value of a set of element module widths under the widest-element and narrow-element
// rules of the symbology (the standard's combinatorial numbering).
int DataBarWidthsValue(const int* widths, int elements, int maxWidth, int noNarrow);

// Decodes the character whose first element (in its own order) is e[0], the next ones at
// e[step], e[2 step], ... Returns its value (also in c), -1 when the widths are no character.
int DataBarCharValue(const int* e, int step, DataBarCharKind kind, DataBarChar& c);

// The finder read from e[0], e[step], ... (five elements in reading order): 0-8 an
// Omnidirectional finder, 10-15 Expanded A-F, -1 none. Checks every element's module width.
int DataBarFinderValue(const int* e, int step);

// 1 forward, -1 backward (read the other way round), 0 no finder shape at e[0..4], from the
// ratio of the wide pair to the narrow pair. (Inline: the test runs at every element of
// every line.)
inline int DataBarFinderShape(const int* e) {
    const int d = e[1] + e[2], n = e[3] + e[4];
    if (d <= 0 || n <= 0) return 0;
    // The larger pair over the smaller, x 128, must lie in 524..844 (compared without dividing).
    const int64_t big = d > n ? d : n, small = d > n ? n : d;
    if (big * 128 < 524 * small || big * 128 >= 845 * small) return 0;
    return d > n ? 1 : -1;
}

}  // namespace vistrel
