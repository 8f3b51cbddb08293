/*
 * Orders parallel int16 lists in place, moving each companion with its key so that index i stays
 * one point. Called in the order of definition, the three functions give points sorted by key,
 * then companion, without repeats. SortEqualKeyRuns calls SortPointPairs with the lists exchanged,
 * and RemoveDuplicatePairs needs equal points to be adjacent.
 */
#include "engine/area_search_sort.h"

#include <utility>

namespace vistrel {

void SortPointPairs(int16_t* keys, int16_t* companions, int first, int last) {
    while (first < last) {
        const int16_t pivot = keys[(first + last) / 2];
        int i = first, k = last;
        for (;;) {
            while (keys[i] < pivot) ++i;
            while (pivot < keys[k]) --k;
            // When i equals k, that key equals the pivot and is already in place, so both parts
            // leave it out.
            if (i >= k) break;
            std::swap(keys[i], keys[k]);
            std::swap(companions[i], companions[k]);
            // Without these steps, two keys equal to the pivot would be swapped forever.
            ++i;
            --k;
        }
        // The two parts are sorted independently; recursing into the smaller one keeps the
        // stack depth logarithmic, and the order of the two sorts does not change the result.
        if (i - 1 - first < last - (k + 1)) {
            if (first < i - 1) SortPointPairs(keys, companions, first, i - 1);
            first = k + 1;
        } else {
            if (k + 1 < last) SortPointPairs(keys, companions, k + 1, last);
            last = i - 1;
        }
    }
}

void SortEqualKeyRuns(int16_t* keys, int16_t* companions, int count) {
    for (int start = 0; start < count;) {
        int end = start;
        while (end + 1 < count && keys[end + 1] == keys[start]) ++end;
        if (end > start) SortPointPairs(companions, keys, start, end);
        start = end + 1;
    }
}

int RemoveDuplicatePairs(int16_t* keys, int16_t* companions, int count) {
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        // (3,5), (3,5), (4,1) keeps two pairs, with -1 at index 2.
        if (kept > 0 && keys[i] == keys[kept - 1] && companions[i] == companions[kept - 1]) continue;
        keys[kept] = keys[i];
        companions[kept] = companions[i];
        ++kept;
    }
    keys[kept] = companions[kept] = -1;
    return kept;
}

}  // namespace vistrel
