// Work on an element width list against its grey profile: merging weak elements,
// compaction, restoring weak extremes and the mean element contrast.
#include <algorithm>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/scan_line.h"

namespace vistrel {

namespace {

// One element of a width list: its entries, colour and the extreme sample inside it.
struct Element {
    int entry = 0;      // first entry of the element
    int entries = 1;    // entries it spans (3 for a margin of width 1 taken with the next two)
    bool light = true;
    int extreme = 0;    // maximum grey (light) or minimum grey (dark)
    int index = 0;      // sample of the extreme (the first of equal ones); -1 when not asked for
    int first = 0, last = 0;  // samples covered
};

// Visits the elements of a list in order: the leading margin is light; a first or last width
// of 1 is taken with the next two entries (the two before it, for the last) as one element.
// Each walk is compiled with its visitor, so that the per-element work stays in one loop.
// The sample of each extreme is found only `withIndex` (-1 otherwise).
template <bool withIndex = false, typename Visit>
void ForEachElement(const uint8_t* s, int length, const int* widths, int count, Visit visit) {
    if (length <= 0) return;
    int64_t pos = 0;
    bool light = true;
    Element e;
    for (int i = 0; i < count;) {
        if (widths[i] <= 0) {
            ++i;
            continue;
        }
        int span = 1;
        if (widths[i] == 1 && i == 0 && count >= 3) span = 3;
        if (i + 3 == count && widths[count - 1] == 1 && i > 0) span = 3;
        int64_t width = 0;
        for (int j = 0; j < span; ++j) width += std::max(0, widths[i + j]);
        e.entry = i;
        e.entries = span;
        e.light = light;
        // pos and width are sums of positive widths: the samples covered follow by shifts.
        e.first = static_cast<int>(std::min<int64_t>(pos >> 4, length - 1));
        e.last = static_cast<int>(std::min<int64_t>((pos + std::max<int64_t>(width, 1) - 1) >> 4, length - 1));
        int extreme = s[e.first], index = e.first;
        if (withIndex && light) {
            for (int k = e.first + 1; k <= e.last; ++k)
                if (s[k] > extreme) extreme = s[k], index = k;
        } else if (withIndex) {
            for (int k = e.first + 1; k <= e.last; ++k)
                if (s[k] < extreme) extreme = s[k], index = k;
        } else if (light) {
            for (int k = e.first + 1; k <= e.last; ++k) extreme = std::max<int>(extreme, s[k]);
        } else {
            for (int k = e.first + 1; k <= e.last; ++k) extreme = std::min<int>(extreme, s[k]);
        }
        e.extreme = extreme;
        e.index = withIndex ? index : -1;
        pos += width;
        i += span;
        light = !light;
        visit(e);
    }
}

// The last three elements of one colour.
struct Recent {
    Element e[3];
    int n = 0;
    void Push(const Element& x) {
        if (n == 3) {
            e[0] = e[1];
            e[1] = e[2];
            e[2] = x;
        } else {
            e[n++] = x;
        }
    }
    void DropOldest() {
        if (n > 1) e[0] = e[1];
        if (n > 2) e[1] = e[2];
        --n;
    }
    void RemoveAt(int i) {
        for (int j = i + 1; j < n; ++j) e[j - 1] = e[j];
        --n;
    }
};

// The largest step between adjacent samples over an element and its flanks.
int FlankStep(const uint8_t* s, int length, const Element& e) {
    int best = 0;
    for (int k = std::max(1, e.first - 1); k <= std::min(length - 1, e.last + 1); ++k)
        best = std::max(best, std::abs(s[k] - s[k - 1]));
    return best;
}

// Merges neighbour, weak element and neighbour into the first neighbour's entry.
void MergeThree(int* widths, const Element& before, const Element& weak, const Element& after) {
    int64_t sum = 0;
    for (const Element* x : {&before, &weak, &after})
        for (int j = 0; j < x->entries; ++j) {
            sum += std::max(0, widths[x->entry + j]);
            widths[x->entry + j] = 0;
        }
    widths[before.entry] = static_cast<int>(std::min<int64_t>(sum, 0x7fffffff));
}

// Merges the middle of the last three elements of one colour (own) with the last two of the
// other colour around it into one element of the other colour, in the list and in `other`.
void JoinAcross(int* widths, Recent& own, Recent& other) {
    const Element na = other.e[other.n - 2], nb = other.e[other.n - 1];
    MergeThree(widths, na, own.e[1], nb);
    Element joined = na;
    joined.entries = nb.entry + nb.entries - na.entry;
    if (na.light ? nb.extreme > na.extreme : nb.extreme < na.extreme) joined.extreme = nb.extreme;
    joined.last = nb.last;
    other.e[other.n - 2] = joined;
    other.RemoveAt(other.n - 1);
    own.RemoveAt(1);
}

// Width of an element, 1/16 sample.
int64_t WidthOf(const int* widths, const Element& e) {
    int64_t sum = 0;
    for (int j = 0; j < e.entries; ++j) sum += std::max(0, widths[e.entry + j]);
    return sum;
}

}  // namespace

int DropEmptyWidths(int* widths, int count) {
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (widths[i] > 0) widths[n++] = widths[i];
    return n;
}

int RefineLineEdges(EngineContext& ctx, const uint8_t* s, int length, int* widths, int count) {
    if (!s || !widths || count < 5 || length <= 0) return count;
    const LinearWorkArea& lin = ctx.Linear;
    const bool judgeLight = lin.LinearLineKind == 2;
    Recent darks, lights;
    bool firstExamination = true;
    int keptDepth = -1;
    int firstDarkMinimum = -1;
    ForEachElement(s, length, widths, count, [&](const Element& e) {
        Recent& own = e.light ? lights : darks;
        Recent& other = e.light ? darks : lights;
        own.Push(e);
        if (!e.light && firstDarkMinimum < 0) firstDarkMinimum = e.extreme;
        if (own.n < 3 || other.n < 2 || (e.light && !judgeLight)) return;
        const Element& o1 = own.e[0];
        const Element& mid = own.e[1];
        const Element& o3 = own.e[2];
        const Element& na = other.e[other.n - 2];
        const Element& nb = other.e[other.n - 1];
        // Contrast of the two neighbours against the two outer elements of mid's colour.
        const int spread = e.light ? ((o1.extreme + o3.extreme) - (na.extreme + nb.extreme)) / 2
                                   : ((na.extreme + nb.extreme) - (o1.extreme + o3.extreme)) / 2;
        bool examine = spread > 31;
        if (!examine && firstExamination) {
            const int divisor = std::abs(na.extreme - o1.extreme);
            examine = divisor == 0 || 16 * std::abs(na.extreme - mid.extreme) / divisor > 56;
        }
        if (!examine) {
            own.DropOldest();
            return;
        }
        firstExamination = false;
        const int neighbourMean = (na.extreme + nb.extreme) / 2;
        const int outer = std::max(std::abs(na.extreme - o1.extreme), std::abs(nb.extreme - o3.extreme));
        bool merge;
        int depth = 0;
        if (!mid.light) {
            if (mid.extreme >= neighbourMean) {
                merge = true;
            } else {
                depth = neighbourMean - mid.extreme;
                const int R = 10 * outer / depth;
                const int reach = std::max(na.extreme, nb.extreme) - mid.extreme;
                const int widthOf = widths[mid.entry];
                // The contrast floor and narrow dark width measured at the candidate's end.
                const int floor = lin.Road.EdgeContrastFloor, reference = lin.Road.EdgeNarrowDark;
                merge = !(R < 45 && (floor == 256 || reference < 1 || reach >= floor ||
                                     (R <= 40 && (R < 38 || 2 * widthOf >= reference))));
            }
        } else {
            if (mid.extreme <= neighbourMean) {
                merge = true;
            } else {
                depth = mid.extreme - neighbourMean;
                const int R = 10 * outer / depth;
                // The flanks are read only where the depth leaves the decision to them.
                if (depth > 14) merge = false;
                else if (R > 44) merge = !(depth > 9 && FlankStep(s, length, mid) > 9);
                else
                    merge = !(keptDepth < 0 || keptDepth <= 2 * depth ||
                              (depth > 12 && FlankStep(s, length, mid) > 14));
            }
        }
        if (merge) {
            JoinAcross(widths, own, other);
        } else {
            keptDepth = depth;
            own.DropOldest();
        }
    });
    // A last dark element far weaker than the first is merged into the light around it.
    if (darks.n == 2 && lights.n >= 2 && firstDarkMinimum >= 0) {
        const Element& lastDark = darks.e[1];
        const Element& lastLight = lights.e[lights.n - 1];
        const Element& lightBefore = lights.e[lights.n - 2];
        const int divisor = lastLight.extreme - lastDark.extreme;
        if (lastLight.entry > lastDark.entry && lightBefore.entry < lastDark.entry &&
            (divisor <= 0 || 16 * (lastLight.extreme - firstDarkMinimum) / divisor > 56))
            MergeThree(widths, lightBefore, lastDark, lastLight);
    }
    return DropEmptyWidths(widths, count);
}

int MergeInkGaps(const uint8_t* s, int length, int* widths, int count) {
    if (!s || !widths || count < 5 || length <= 0) return count;
    Recent darks, lights;
    bool merged = false;
    ForEachElement(s, length, widths, count, [&](const Element& e) {
        (e.light ? lights : darks).Push(e);
        if (!e.light || lights.n < 3 || darks.n < 2) return;
        const Element &o1 = lights.e[0], &mid = lights.e[1], &o3 = lights.e[2];
        const Element &na = darks.e[darks.n - 2], &nb = darks.e[darks.n - 1];
        const int darkMean = (na.extreme + nb.extreme) / 2;
        const int rise = (o1.extreme + o3.extreme) / 2 - darkMean;
        const int64_t gap = WidthOf(widths, mid);
        if (na.entry < mid.entry && mid.entry < nb.entry && rise > 31 && 3 * (mid.extreme - darkMean) < rise &&
            2 * gap < WidthOf(widths, na) + WidthOf(widths, nb)) {
            JoinAcross(widths, lights, darks);
            merged = true;
        }
    });
    return merged ? DropEmptyWidths(widths, count) : count;
}

void RestoreWeakElements(uint8_t* s, int length, const int* widths, int count, int darkLevel,
                         int lightLevel) {
    if (!s || !widths || length <= 0) return;
    const bool windowed = darkLevel == kRestoreLocalLevels;
    // Extremes of the first window widen those of every later one.
    int firstMax = 0, firstMin = 255;
    for (int k = 0; k < std::min(30, length); ++k) {
        firstMax = std::max<int>(firstMax, s[k]);
        firstMin = std::min<int>(firstMin, s[k]);
    }
    int windowStart = -1, windowLight = lightLevel, windowDark = darkLevel;
    auto levelsAt = [&](int k) {
        if (!windowed) return;
        if (windowStart >= 0 && k < windowStart + 30) return;
        windowStart = windowStart < 0 ? 0 : windowStart + 30 * ((k - windowStart) / 30);
        int hi = firstMax, lo = firstMin;
        for (int j = windowStart; j < std::min(windowStart + 30, length); ++j) {
            hi = std::max<int>(hi, s[j]);
            lo = std::min<int>(lo, s[j]);
        }
        windowLight = hi - (hi - lo) / 10;
        windowDark = lo + (hi - lo) / 10;
    };
    ForEachElement<true>(s, length, widths, count, [&](const Element& e) {
        levelsAt(e.index);
        if (e.light && e.extreme < windowLight) s[e.index] = static_cast<uint8_t>(std::clamp(windowLight, 0, 255));
        if (!e.light && e.extreme > windowDark) s[e.index] = static_cast<uint8_t>(std::clamp(windowDark, 0, 255));
    });
}

int ElementContrast(const uint8_t* s, int length, const int* widths, int count) {
    if (!s || !widths || length <= 0) return 0;
    int64_t sum = 0;
    int elements = 0, latestMax = 0, latestMin = 255;
    ForEachElement(s, length, widths, count, [&](const Element& e) {
        if (e.light) latestMax = e.extreme;
        else latestMin = e.extreme;
        sum += latestMax - latestMin;
        ++elements;
    });
    return elements == 0 ? 0 : static_cast<int>(sum / elements);
}

}  // namespace vistrel
