// Bar orientation of blocks from their horizontal and vertical transition values, and the
// orientation histogram of a region (held in the context), shared with the linear reader.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;

// Clears the histogram (row -1) or evaluates it (row -2), see OrientationHistogram.
constexpr int kHistogramClear = -1;
constexpr int kHistogramEvaluate = -2;

// Orientation bin (steps of 5.625 degrees) by the ratio 25 x smaller / larger value, 0..25.
constexpr uint8_t OrientationBins[26] = {0, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4, 5, 5,
                                         5, 6, 6, 6, 6, 7, 7, 7, 7, 8, 8, 8, 8};

// Bin 0..16 of block (row, column), the ratio rounded; 99 when it has no transitions.
int BlockOrientation(const EngineContext& ctx, int row, int column);
// The same bin from the block's smoothed horizontal and vertical values.
int OrientationOfValues(int h, int v);
// Row -1: clears the bins, returns 0. Row -2: stores the dominant bin of the best three-bin
// window and returns the window's share of all bins in percent (0 when empty). Row >= 0:
// adds the block's larger value to its bin (ratio truncated) and returns the bin.
int OrientationHistogram(EngineContext& ctx, int row, int column);
// Sorts the n boundary points of a region by row and column, writes them and the blocks
// between boundary points on a row that hold energetic blocks (gaps marked 3 in the binary
// block map), each once and each added to the histogram. Returns the points written, at most
// capacity.
int FillRegionHistogram(EngineContext& ctx, int16_t* xs, int16_t* ys, int n, int16_t* outX,
                        int16_t* outY, int capacity);

}  // namespace vistrel
