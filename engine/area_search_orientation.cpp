/*
 * Turns the horizontal and vertical transition values of a block into an orientation bin from 0 to
 * 16, and gathers such bins over a region. A region is weighed by clearing the context's
 * histogram, passing the boundary to FillRegionHistogram, which adds blocks one by one, and then
 * evaluating. The bins live in ctx.Blocks until the next clear, so without one two regions would
 * mix. Filling also writes marks into the binary block map.
 */
#include "engine/area_search_orientation.h"

#include <algorithm>
#include <climits>

#include "engine/area_search.h"
#include "engine/area_search_regions.h"
#include "engine/area_search_sort.h"
#include "engine/context.h"

namespace vistrel {

namespace {

// Nonzero, so later fills and boundary traces take a marked block as set.
constexpr int kMarkedGap = 3;  // a gap block of the binary block map taken into a region

bool OnGrid(const EngineContext& ctx, int row, int column) {
    return row >= 0 && column >= 0 && row < ctx.Geometry.BlockRows && column < ctx.Geometry.BlockColumns;
}

// Best three-bin window: stores the dominant bin and returns the window's share in percent.
int EvaluateHistogram(BlockMaps& b) {
    const int32_t* bins = b.OrientationHistogramBins;
    int64_t total = 0;
    for (int i = 0; i < kOrientationBinCount; ++i) total += bins[i];
    int m = 1;
    int64_t best = static_cast<int64_t>(bins[0]) + bins[1] + bins[2];
    // On a tie the lower window stays. Bins 5, 6 and 7 holding 10, 40 and 30 of a total of 100
    // give 80 percent with bin 6 dominant.
    for (int c = 2; c <= kOrientationBinCount - 2; ++c) {
        const int64_t window = static_cast<int64_t>(bins[c - 1]) + bins[c] + bins[c + 1];
        if (window > best) {
            best = window;
            m = c;
        }
    }
    int dominant = m;
    if (bins[m - 1] > bins[m]) dominant = m - 1;
    if (bins[m + 1] > bins[dominant]) dominant = m + 1;
    b.DominantOrientationBin = dominant;
    return total == 0 ? 0 : static_cast<int>(best * 100 / total);
}

}  // namespace

int BlockOrientation(const EngineContext& ctx, int row, int column) {
    if (!OnGrid(ctx, row, column)) return kExcludedLabel;
    return OrientationOfValues(SmoothedBlockValue(ctx, row, column, 1), SmoothedBlockValue(ctx, row, column, 2));
}

int OrientationOfValues(int h, int v) {
    // For h = 10 and v = 3 the ratio is 80 / 10 = 8 and the bin 4; with the values swapped the
    // next line mirrors it to 16 - 4 = 12. As v < h, the index stays within 25.
    if (h > v) return OrientationBins[(25 * v + h / 2) / h];
    if (v > 0) return 16 - OrientationBins[(25 * h + v / 2) / v];
    return kExcludedLabel;
}

int OrientationHistogram(EngineContext& ctx, int row, int column) {
    BlockMaps& b = ctx.Blocks;
    if (row == kHistogramClear) {
        std::fill(std::begin(b.OrientationHistogramBins), std::end(b.OrientationHistogramBins), 0);
        return 0;
    }
    if (row == kHistogramEvaluate) return EvaluateHistogram(b);
    if (!OnGrid(ctx, row, column)) return 0;
    const int h = SmoothedBlockValue(ctx, row, column, 1);
    const int v = SmoothedBlockValue(ctx, row, column, 2);
    int bin, weight;
    if (h > v) {
        // Truncation can give another bin than OrientationOfValues: h = 10 and v = 3 make index 7
        // and bin 3 here, bin 4 there.
        bin = OrientationBins[25 * v / h];
        weight = h;
    } else if (v > 0) {
        bin = 16 - OrientationBins[25 * h / v];
        weight = v;
    } else {
        return 0;
    }
    int32_t& count = b.OrientationHistogramBins[bin];
    count = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(count) + weight, INT32_MAX));
    return bin;
}

int FillRegionHistogram(EngineContext& ctx, int16_t* xs, int16_t* ys, int n, int16_t* outX,
                        int16_t* outY, int capacity) {
    if (n <= 0 || capacity <= 0) return 0;
    BlockMaps& b = ctx.Blocks;
    const int K = ctx.Geometry.BlockColumns;
    const bool haveMap = b.BinaryBlockMap.size >= static_cast<size_t>(ctx.Geometry.BlockRows) * K;
    int written = 0;
    // Adds a block to the histogram and the output; false once the output is full.
    auto emit = [&](int x, int y) {
        if (written >= capacity) return false;
        OrientationHistogram(ctx, y, x);
        outX[written] = static_cast<int16_t>(x);
        outY[written] = static_cast<int16_t>(y);
        ++written;
        return true;
    };
    auto emitOnce = [&](int x, int y) {
        // Sorting has put equal points side by side, so comparing with the last one written is
        // enough.
        if (written > 0 && outX[written - 1] == x && outY[written - 1] == y) return true;
        return emit(x, y);
    };

    SortPointPairs(ys, xs, 0, n - 1);
    for (int i = 0; i < n;) {
        int last = i;
        while (last + 1 < n && ys[last + 1] == ys[i]) ++last;
        const int row = ys[i];
        if (last > i) {
            SortPointPairs(xs, ys, i, last);
            for (int p = i; p < last; ++p) {
                if (!emitOnce(xs[p], row)) return written;
                if (!haveMap || !OnGrid(ctx, row, 0)) continue;
                const int from = std::max(xs[p] + 1, 0), to = std::min<int>(xs[p + 1], K);
                uint8_t* line = b.BinaryBlockMap.get() + static_cast<size_t>(row) * K;
                // One nonzero block admits the whole gap: between points at 2 and 6, the values 0,
                // 1, 0 become 3, 1, 3 and blocks 3 to 5 are emitted. A repeated point puts from
                // past to, and the min then makes the range empty.
                if (std::none_of(line + std::min(from, to), line + to, [](uint8_t v) { return v != 0; }))
                    continue;
                for (int x = from; x < to; ++x) {
                    if (line[x] == 0) line[x] = kMarkedGap;
                    if (!emit(x, row)) return written;
                }
            }
        }
        if (!emitOnce(xs[last], row)) return written;
        i = last + 1;
    }
    return written;
}

}  // namespace vistrel
