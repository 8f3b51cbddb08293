// Sorting of block-coordinate point lists (int16 keys with companions) for the area search
// and the linear region finder.
#pragma once
#include <cstdint>

namespace vistrel {

// Quicksort of keys[first..last] ascending; every swap is applied to the companions too.
void SortPointPairs(int16_t* keys, int16_t* companions, int first, int last);
// Sorts each run of equal keys by companion.
void SortEqualKeyRuns(int16_t* keys, int16_t* companions, int count);
// Drops consecutive repeated (key, companion) pairs, writes -1 after the last kept pair in
// both lists and returns the number kept. The lists must hold count + 1 entries.
int RemoveDuplicatePairs(int16_t* keys, int16_t* companions, int count);

}  // namespace vistrel
