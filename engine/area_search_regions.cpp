/*
 * Groups the blocks of the grid into regions, scores them by edge energy and sorts them by falling
 * score. ScanGrid finds an unvisited start block, a trace writes the outline into the shared
 * RegionFillX and RegionFillY buffers, and the outline is copied to the boundary lists of slot j
 * before the region is recorded. Once the region limit is reached, slot j serves as the spare that
 * competes with the weakest held region. BlockEdgeEnergy must have run first, and SegmentBlockMap
 * also needs the binary block map.
 */
#include "engine/area_search_regions.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "engine/area_search.h"
#include "engine/area_search_orientation.h"
#include "engine/area_search_sort.h"
#include "engine/context.h"

namespace vistrel {

namespace {

// Directions of the boundary walk: 0 up, 1 right, 2 down, 3 left.
constexpr int kStepX[4] = {0, 1, 0, -1};
constexpr int kStepY[4] = {-1, 0, 1, 0};

// Left-hand walk round the region holding (x, y), starting at the leftmost cell of its run.
// At most limit entries are stored, the last overwritten by -1; returns the points before it.
template <typename Inside>
int TraceBoundary(const Inside& inside, int x, int y, int16_t* xs, int16_t* ys, int limit) {
    if (limit < 1) return 0;
    while (inside(x - 1, y)) --x;
    int d = 0;
    // The start has an outside cell on its left, so the walk begins on the region's edge; trying
    // left, ahead, right and back in that order keeps it there. A cell without neighbours leaves
    // position and direction unchanged.
    auto step = [&]() {
        for (int turn : {3, 0, 1, 2}) {
            const int nd = (d + turn) % 4;
            if (inside(x + kStepX[nd], y + kStepY[nd])) {
                x += kStepX[nd];
                y += kStepY[nd];
                d = nd;
                return;
            }
        }
    };
    xs[0] = static_cast<int16_t>(x);
    ys[0] = static_cast<int16_t>(y);
    int stored = 1;
    step();
    // The walk has closed when the first step's cell and direction both recur. The cell alone
    // would not do, since a part one block wide is walked out and back: three blocks in a row, A B
    // C, give the points A B C B.
    const int x1 = x, y1 = y, d1 = d;
    while (stored < limit) {
        xs[stored] = static_cast<int16_t>(x);
        ys[stored] = static_cast<int16_t>(y);
        ++stored;
        step();
        if (x == x1 && y == y1 && d == d1) break;
    }
    // A closed walk ends with the start block stored again, so the terminator costs no point. A
    // lone block is stored twice and returns 1; a walk cut off by the limit gives up its last
    // point.
    xs[stored - 1] = ys[stored - 1] = -1;
    return stored - 1;
}

// A trace never stores more than its list holds nor more than the boundary limit.
int TraceLimit(const EngineContext& ctx, int capacity) {
    return std::min(capacity, ctx.Geometry.RegionBoundaryLimit);
}

int ClampScore(int64_t sum) { return static_cast<int>(std::min<int64_t>(sum, INT_MAX)); }

// Copies a traced boundary of n points into region j's lists, ended by -1.
void StoreBoundary(BlockMaps& b, int j, int n) {
    std::copy(b.RegionFillX.get(), b.RegionFillX.get() + n, b.BoundaryXList[j]);
    std::copy(b.RegionFillY.get(), b.RegionFillY.get() + n, b.BoundaryYList[j]);
    b.BoundaryXList[j][n] = b.BoundaryYList[j][n] = -1;
}

void MarkVisited(BlockMaps& b, int K, int n) {
    for (int p = 0; p < n; ++p)
        b.LabelVisits[static_cast<size_t>(b.RegionFillY[p]) * K + b.RegionFillX[p]] = 1;
}

// Records region j with its score; j advances while fewer than the best-region limit are held,
// else the new region competes with the weakest.
void RecordRegion(EngineContext& ctx, int& j, int score, int label) {
    BlockMaps& b = ctx.Blocks;
    b.Regions[j] = RegionRecord{score, label, 0, 0};
    // At the limit j stays put. With a limit of 3, regions 0 to 2 are held and every later one is
    // first written to slot 3, then swapped in or overwritten by the next.
    if (j < std::clamp(b.BestRegionLimit, 0, kMaxRegions))
        ++j;
    else
        KeepBestRegion(ctx, j);
}

// Scans the grid for unvisited start cells. sameRun(a, b) tells whether cell b continues the
// run of cell a; startCell(c) whether a region may start at c; region(x, y) traces and records.
template <typename SameRun, typename StartCell, typename Region>
void ScanGrid(EngineContext& ctx, const SameRun& sameRun, const StartCell& startCell, const Region& region) {
    BlockMaps& b = ctx.Blocks;
    const int R = ctx.Geometry.BlockRows, K = ctx.Geometry.BlockColumns;
    std::memset(b.LabelVisits.get(), 0, static_cast<size_t>(R) * K);
    for (int y = 0; y + 1 < R; ++y) {
        for (int x = 0; x + 1 < K; ++x) {
            size_t c = static_cast<size_t>(y) * K + x;
            if (b.LabelVisits[c]) {
                // The rest of a visited run belongs to the same region.
                while (x + 2 < K && sameRun(c, c + 1)) {
                    // The trace marked only the outline; carrying the mark along the run keeps
                    // interior blocks from starting a region of their own.
                    ++x;
                    ++c;
                    b.LabelVisits[c] = 1;
                }
            } else if (startCell(c)) {
                region(x, y);
            }
        }
    }
}

}  // namespace

int TraceRegionBoundary(EngineContext& ctx, int x, int y, int16_t* xs, int16_t* ys, int capacity) {
    const BlockMaps& b = ctx.Blocks;
    const int R = ctx.Geometry.BlockRows, K = ctx.Geometry.BlockColumns;
    auto inside = [&](int cx, int cy) {
        // The last block column and row count as outside, as BlockTransitions does not count them.
        return cx >= 0 && cy >= 0 && cx < K - 1 && cy < R - 1 &&
               b.BinaryBlockMap[static_cast<size_t>(cy) * K + cx] != 0;
    };
    return TraceBoundary(inside, x, y, xs, ys, TraceLimit(ctx, capacity));
}

int TraceLabelBoundary(EngineContext& ctx, int x, int y, int label, int16_t* xs, int16_t* ys,
                       int capacity) {
    const BlockMaps& b = ctx.Blocks;
    const int R = ctx.Geometry.BlockRows, K = ctx.Geometry.BlockColumns;
    auto inside = [&](int cx, int cy) {
        return cx >= 0 && cy >= 0 && cx < K - 1 && cy < R - 1 &&
               b.OrientationLabels[static_cast<size_t>(cy) * K + cx] == label;
    };
    return TraceBoundary(inside, x, y, xs, ys, TraceLimit(ctx, capacity));
}

void SegmentBlockMap(EngineContext& ctx) {
    BlockMaps& b = ctx.Blocks;
    b.RegionCount = 0;
    if (!AreaSearchMapsReady(ctx)) return;
    const int K = ctx.Geometry.BlockColumns;
    const int capacity = b.BlockCount;
    int j = 0;
    ScanGrid(
        ctx, [&](size_t, size_t next) { return b.BinaryBlockMap[next] != 0; },
        [&](size_t c) { return b.BinaryBlockMap[c] != 0; },
        [&](int x, int y) {
            const int n = TraceRegionBoundary(ctx, x, y, b.RegionFillX.get(), b.RegionFillY.get(), capacity);
            StoreBoundary(b, j, n);
            int64_t score = 0;
            for (int p = 0; p < n; ++p)
                score += b.EdgeEnergy[static_cast<size_t>(b.RegionFillY[p]) * K + b.RegionFillX[p]];
            MarkVisited(b, K, n);
            // A region of one block is dropped: j does not move, so the next trace reuses its
            // lists, but the block stays marked as visited.
            if (n > 1) RecordRegion(ctx, j, ClampScore(score), 0);
        });
    b.RegionCount = j;
    SortRegions(ctx);
}

void SegmentByOrientation(EngineContext& ctx) {
    BlockMaps& b = ctx.Blocks;
    b.RegionCount = 0;
    if (!AreaSearchMapsReady(ctx)) return;
    const int R = ctx.Geometry.BlockRows, K = ctx.Geometry.BlockColumns;
    const int capacity = b.BlockCount;
    const int threshold = b.EnergyThreshold;

    // A block keeps its label only when the direction that gives it is energetic enough.
    const SmoothedBlocks smoothed(ctx);
    for (int i = 0; i < R; ++i) {
        for (int k = 0; k < K; ++k) {
            const size_t c = static_cast<size_t>(i) * K + k;
            int label = OrientationOfValues(smoothed.Value(i, k, 1), smoothed.Value(i, k, 2));
            // The label comes from the smoothed values, this test from the block's own
            // contrast-weighted count. Labels 0 to 3 need horizontal energy, 13 to 16 vertical,
            // and 4 to 12 either of the two.
            const bool weakH = b.HorizontalTransitions[c] < threshold;
            const bool weakV = b.VerticalTransitions[c] < threshold;
            if ((label <= 3 && weakH) || (label >= 13 && label <= 16 && weakV) ||
                (label >= 4 && label <= 12 && weakH && weakV))
                label = kExcludedLabel;
            b.OrientationLabels[c] = static_cast<uint8_t>(label);
        }
    }

    int j = 0;
    ScanGrid(
        ctx, [&](size_t c, size_t next) { return b.OrientationLabels[next] == b.OrientationLabels[c]; },
        [&](size_t c) { return b.OrientationLabels[c] != kExcludedLabel; },
        [&](int x, int y) {
            const int label = b.OrientationLabels[static_cast<size_t>(y) * K + x];
            const int n =
                TraceLabelBoundary(ctx, x, y, label, b.RegionFillX.get(), b.RegionFillY.get(), capacity);
            StoreBoundary(b, j, n);
            MarkVisited(b, K, n);
            if (n > 1) {
                const int score = FillLabelRegion(ctx, label, b.BoundaryXList[j], b.BoundaryYList[j], n);
                RecordRegion(ctx, j, score, label);
            }
        });
    b.RegionCount = j;
    SortRegions(ctx);
}

int FillLabelRegion(EngineContext& ctx, int label, int16_t* xs, int16_t* ys, int count) {
    if (count <= 0) return 0;
    BlockMaps& b = ctx.Blocks;
    const int R = ctx.Geometry.BlockRows, K = ctx.Geometry.BlockColumns;
    // Reorders the region's stored lists in place, so they no longer follow the walk;
    // RegionBoundingBox needs only their extremes. Duplicates have to go, or a block the walk
    // passed twice would score twice.
    SortPointPairs(ys, xs, 0, count - 1);
    SortEqualKeyRuns(ys, xs, count);
    const int n = RemoveDuplicatePairs(ys, xs, count);
    auto cell = [&](int y, int x) { return static_cast<size_t>(y) * K + x; };
    auto onGrid = [&](int y, int x) { return y >= 0 && x >= 0 && y < R && x < K; };
    auto energy = [&](int y, int x) -> int64_t { return onGrid(y, x) ? b.EdgeEnergy[cell(y, x)] : 0; };

    int64_t sum = 0;
    for (int i = 0; i < n;) {
        int last = i;
        while (last + 1 < n && ys[last + 1] == ys[i]) ++last;
        const int row = ys[i];
        // A single point, or one at the edge of the grid, adds only its own energy, and the rest
        // of the row is then tested anew. xs[i + 1] is read only when last > i, which keeps it
        // within the list.
        if (last == i || row == 0 || row >= R - 2 || xs[i] <= 0 || xs[i + 1] >= K - 2) {
            sum += energy(row, xs[i]);
            ++i;
            continue;
        }
        // Fill the row between consecutive boundary points where the label continues.
        for (int p = i; p < last; ++p) {
            sum += energy(row, xs[p]);
            bool labelled = false;
            for (int x = xs[p] + 1; x < xs[p + 1] && !labelled; ++x)
                labelled = onGrid(row, x) && b.OrientationLabels[cell(row, x)] == label;
            // One labelled block lets in the whole gap: between points at 3 and 7, if only block 5
            // has the label, the energies of 4, 5 and 6 are added and all three are marked, so
            // ScanGrid starts no region there.
            if (!labelled) continue;
            for (int x = xs[p] + 1; x < xs[p + 1]; ++x) {
                if (!onGrid(row, x)) continue;
                sum += b.EdgeEnergy[cell(row, x)];
                b.LabelVisits[cell(row, x)] = 1;
            }
        }
        // The row's last point is not yet counted; the next pass meets it as a single point and
        // adds it.
        i = last;
    }
    return ClampScore(sum);
}

void KeepBestRegion(EngineContext& ctx, int j) {
    BlockMaps& b = ctx.Blocks;
    if (j < 0 || j >= kBoundaryLists) return;
    // The strict comparison lets a held region win a tie with the new one. With 50, 20, 20 held
    // and a new 30 in slot 3, slot 2 is replaced, the first 20 met from the top.
    int weakest = j;
    for (int q = j - 1; q >= 0; --q)
        if (b.Regions[q].Score < b.Regions[weakest].Score) weakest = q;
    if (weakest == j) return;
    RegionRecord& held = b.Regions[weakest];
    held.Score = b.Regions[j].Score;
    held.Orientation = b.Regions[j].Orientation;
    held.Share = b.Regions[j].Share;
    // The new boundary lists take the weakest region's place; its old lists become the spare.
    std::swap(b.BoundaryXList[weakest], b.BoundaryXList[j]);
    std::swap(b.BoundaryYList[weakest], b.BoundaryYList[j]);
}

void SortRegions(EngineContext& ctx) {
    BlockMaps& b = ctx.Blocks;
    const int count = std::clamp(b.RegionCount, 0, kMaxRegions);
    // The number ties a record to its boundary lists, which stay in their slots while the records
    // are sorted, so it has to be set before the sort.
    for (int p = 0; p < count; ++p) b.Regions[p].RegionNumber = p;
    for (int p = 0; p + 1 < count; ++p) {
        int best = p;
        for (int q = p + 1; q < count; ++q)
            if (b.Regions[q].Score > b.Regions[best].Score) best = q;
        std::swap(b.Regions[p], b.Regions[best]);
    }
    for (int p = 0; p < count; ++p) {
        b.SortedRegions[p][0] = static_cast<int16_t>(b.Regions[p].RegionNumber);
        b.SortedRegions[p][1] = static_cast<int16_t>(b.Regions[p].Score & 0xFFFF);
    }
}

}  // namespace vistrel
