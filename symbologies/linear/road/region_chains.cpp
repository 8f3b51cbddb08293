/*
 * Groups the accepted blocks of a linear region into connected chains, picks one and derives from
 * it the box and limits that the region walks use. Each accepted block not yet used seeds a
 * boundary trace; the boundary is sorted and filled by rows, stored behind the accepted blocks in
 * listX and listY, and the accepted blocks it covers are flagged used. The caller must have filled
 * marks, labels and the accepted list beforehand. The diagonal balance has to run after the chains
 * are built, since it reads the best chain's entries in those lists.
 */
#include "symbologies/linear/road/region_chains.h"

#include <algorithm>
#include <cstdlib>

#include "engine/area_search_sort.h"
#include "engine/context.h"
#include "engine/primitives/pixel_access.h"

namespace vistrel {

namespace {

// Must equal the mark LinearFindRegion writes for an agreeing block, or there would be nothing to
// trace.
constexpr uint8_t kAccepted = 2;
constexpr uint8_t kChosen = 3;
constexpr uint8_t kNoLabel = 99;

// Traces the boundary of the group of accepted blocks that holds (c, r), keeping the group
// on the left-hand side, into the boundary lists; returns the points written (a -1 follows).
int TraceBlockBoundary(const RegionLists& l, int columns, int rows, int c, int r) {
    const uint8_t* marks = l.marks;
    while (c > 0 && marks[static_cast<size_t>(r) * columns + c - 1] == kAccepted) --c;
    // The last block column and row count as outside, so the trace does not step into them.
    auto accepted = [&](int x, int y) {
        return x >= 0 && y >= 0 && x <= columns - 2 && y <= rows - 2 &&
               marks[static_cast<size_t>(y) * columns + x] == kAccepted;
    };
    static constexpr int kDx[4] = {0, 1, 0, -1}, kDy[4] = {-1, 0, 1, 0};  // up, right, down, left
    int16_t* X = l.boundaryX;
    int16_t* Y = l.boundaryY;
    int n = 0;
    X[n] = static_cast<int16_t>(c), Y[n] = static_cast<int16_t>(r), ++n;
    int d = 0, firstDirection = -1;
    const int maxSteps = 16 * (rows + columns) - 1;
    // Stopping at blocks - 1 points leaves a place for the closing -1; the step cap ends a trace
    // that does not close.
    for (int step = 0; step < maxSteps && n < l.blocks - 1; ++step) {
        int next = -1;
        // Turns are tried left, straight, right, then back: heading right (1) tests up, right,
        // down, left.
        for (int k = -1; k <= 2 && next < 0; ++k) {
            const int t = (d + k + 4) % 4;
            if (accepted(c + kDx[t], r + kDy[t])) next = t;
        }
        if (next < 0) break;  // a block alone: the position would stay for good
        c += kDx[next], r += kDy[next], d = next;
        // Reaching the start again is not enough, as a narrow group may pass it more than once;
        // the first step must repeat in the same direction. Two blocks at columns 3 and 4 of a row
        // give the points 3, 4, 3 and stop on the next step to 4.
        if (n >= 2 && c == X[1] && r == Y[1] && d == firstDirection) break;
        X[n] = static_cast<int16_t>(c), Y[n] = static_cast<int16_t>(r), ++n;
        if (n == 2) firstDirection = d;
    }
    X[n] = Y[n] = -1;
    return n;
}

// Fills the traced boundary row by row into the filled list; returns the blocks written.
int FillBoundaryRows(const RegionLists& l, int columns, int n) {
    int16_t* X = l.boundaryX;
    int16_t* Y = l.boundaryY;
    // The fill pairs each point with its successor, so points must be in row order and by column
    // within a row.
    SortPointPairs(Y, X, 0, n - 1);
    SortEqualKeyRuns(Y, X, n);
    int out = 0;
    auto emit = [&](int x, int y) {
        // A repeat of the last entry counts as success; false means that the list is full.
        if (out > 0 && l.filledX[out - 1] == x && l.filledY[out - 1] == y) return true;
        if (out >= l.blocks) return false;
        l.filledX[out] = static_cast<int16_t>(x), l.filledY[out] = static_cast<int16_t>(y), ++out;
        return true;
    };
    for (int i = 0; i < n; ++i) {
        const int row = Y[i];
        const bool alone = (i == 0 || Y[i - 1] != row) && (i + 1 >= n || Y[i + 1] != row);
        if (!emit(X[i], row)) return out;
        if (alone || i + 1 >= n) continue;
        // The span up to the next point of the list, always in this row.
        const int from = std::max(X[i] + 1, 0), to = std::min<int>(X[i + 1], columns);
        const uint8_t* line = l.marks + static_cast<size_t>(row) * columns;
        // One accepted block in the span is enough to fill all of it, rejected blocks included:
        // between points at columns 2 and 6 with only 4 accepted, 3 to 5 are written. The min
        // gives an empty range when both points share a column.
        if (!std::any_of(line + std::min(from, to), line + to, [](uint8_t m) { return m == kAccepted; })) continue;
        for (int x = from; x < to; ++x)
            if (!emit(x, row)) return out;
    }
    return out;
}

// Sets the used flag of every accepted block among the `filled` blocks; both lists are in
// (row, column) order. Filled blocks between the accepted ones are passed over.
void MarkChainBlocks(const RegionLists& l, int columns, int filled) {
    int f = 0, a = 0;
    while (f < filled && a < l.accepted) {
        // Row and column joined in one key allow a single merging pass; with 40 columns, row 2
        // column 5 is 85. Accepted blocks the chain does not cover stay unused and can seed later
        // chains.
        const int64_t fk = static_cast<int64_t>(l.filledY[f]) * columns + l.filledX[f];
        const int64_t ak = static_cast<int64_t>(l.listY[a]) * columns + l.listX[a];
        if (ak == fk) l.used[a] = 1, ++f, ++a;
        else if (ak < fk) ++a;
        else ++f;
    }
}

}  // namespace

int BuildBlockChains(EngineContext& ctx, RegionLists& l, int dominant) {
    LinearRegionState& region = ctx.Linear.Road.Region;
    const int columns = ctx.Geometry.BlockColumns, rows = ctx.Geometry.BlockRows;
    const int room = 6 * l.blocks;
    std::fill(l.used, l.used + l.accepted, 0);
    region.ChainCount = 0;
    region.BestChain = -1;
    int next = l.accepted + 1;
    for (int i = 0; i < l.accepted; ++i) {
        if (l.used[i]) continue;
        const int traced = TraceBlockBoundary(l, columns, rows, l.listX[i], l.listY[i]);
        const int filled = FillBoundaryRows(l, columns, traced);
        // The chain: its filled blocks, their count and the sum of their labels.
        int stored = 0, labelled = 0, labelSum = 0;
        // The extra 1 reserves the slot for the chain's closing -1.
        for (int f = 0; f < filled && next + stored + 1 < room; ++f) {
            const int x = l.filledX[f], y = l.filledY[f];
            if (stored > 0 && l.listX[next + stored - 1] == x && l.listY[next + stored - 1] == y) continue;
            l.listX[next + stored] = static_cast<int16_t>(x), l.listY[next + stored] = static_cast<int16_t>(y);
            ++stored;
            const uint8_t label = l.labels[static_cast<size_t>(y) * columns + x];
            if (label != kNoLabel) ++labelled, labelSum += label;
        }
        MarkChainBlocks(l, columns, filled);
        if (stored == 0) continue;
        l.listX[next + stored] = l.listY[next + stored] = -1;
        // Unlabelled blocks add to the size but not to the mean: labels 4, 5 and 99 give count 3
        // and mean 9 / 2 = 4.
        const RegionChain chain{next, stored, labelled > 0 ? labelSum / labelled : kNoLabel};
        if (region.ChainCount < kRegionChains) {
            region.Chains[region.ChainCount++] = chain;
            next += stored + 1;
            continue;
        }
        int smallest = 0;
        for (int k = 1; k < kRegionChains; ++k)
            if (region.Chains[k].Count < region.Chains[smallest].Count) smallest = k;
        if (region.Chains[smallest].Count >= stored) continue;  // dropped: its room is reused
        // The last chain moves into the freed slot first, since the new one then overwrites the
        // end of the table.
        region.Chains[smallest] = region.Chains[kRegionChains - 1];
        region.Chains[kRegionChains - 1] = chain;
        next += stored + 1;
    }
    if (region.ChainCount == 0) return 0;
    int best = 0;
    for (int k = 1; k < region.ChainCount; ++k) {
        const RegionChain& c = region.Chains[k];
        const RegionChain& b = region.Chains[best];
        if (c.Count > b.Count ||
            (c.Count == b.Count && std::abs(c.MeanOrientation - dominant) < std::abs(b.MeanOrientation - dominant)))
            best = k;
    }
    region.BestChain = best;
    const RegionChain& chain = region.Chains[best];
    const bool vertical = dominant > 7;
    const uint16_t* counts16 = vertical ? ctx.Blocks.VerticalTransitions.get() : ctx.Blocks.HorizontalTransitions.get();
    const uint8_t* counts8 = vertical ? ctx.Linear.TransitionBytesV.get() : ctx.Linear.TransitionBytesH.get();
    int64_t sum16 = 0, sum8 = 0;
    region.Left = region.Top = INT32_MAX;
    region.Right = region.Bottom = -1;
    for (int k = chain.Start; k < chain.Start + chain.Count; ++k) {
        const int x = l.listX[k], y = l.listY[k];
        const size_t cell = static_cast<size_t>(y) * columns + x;
        // Set after all tracing is finished, because the traces look for kAccepted; rejected
        // blocks inside the chain become 3 too.
        l.marks[cell] = kChosen;
        region.Left = std::min(region.Left, x), region.Right = std::max(region.Right, x);
        region.Top = std::min(region.Top, y), region.Bottom = std::max(region.Bottom, y);
        sum16 += counts16[cell];
        sum8 += counts8[cell];
    }
    // Three quarters of the mean in one division, which loses less to rounding: a sum of 100 over
    // 3 blocks gives 300 / 12 = 25.
    region.Strong16 = static_cast<int>(sum16 * 3 / (static_cast<int64_t>(chain.Count) * 4));
    const int m = static_cast<int>(sum8 / chain.Count);
    region.StrongByte = m - m / 4;
    // This is 50 / m rounded up, so sparse transitions tolerate longer weak stretches. For m = 8
    // the byte limit is 6, the gap limit 7 and the minimum run 3; from m = 50 on the gap limit is
    // 1, and the run needs its floor of 1.
    region.GapLimit = m == 0 ? 10 : (50 + m - 1) / m;
    region.MinimumRun = std::max(1, region.GapLimit / 2);
    return chain.Count;
}

// Bars leaning down-right change colour less often along the down-right diagonal, so they pull the
// balance below 0, and LinearFindRegion then negates the slope.
int64_t DiagonalBalance(const EngineContext& ctx, const RegionLists& l) {
    const LinearRegionState& region = ctx.Linear.Road.Region;
    if (region.BestChain < 0) return 0;
    const ImageGeometry& g = ctx.Geometry;
    const BlockMaps& b = ctx.Blocks;
    const int e = g.BlockSize, columns = g.BlockColumns, rows = g.BlockRows;
    const RegionChain& chain = region.Chains[region.BestChain];
    auto threshold = [&](int row, int column) {
        return std::max(0, b.ThresholdMap[static_cast<size_t>(row) * columns + column] + b.BinaryOffset);
    };
    int64_t balance = 0;
    for (int k = chain.Start; k < chain.Start + chain.Count; ++k) {
        const int column = l.listX[k], row = l.listY[k];
        // The lower half of the block uses the threshold of the block row below; the last row has
        // none and keeps its own.
        const int upper = threshold(row, column), lower = row + 1 < rows ? threshold(row + 1, column) : upper;
        const int x0 = b.AreaOriginX + column * e, y0 = b.AreaOriginY + row * e;
        // Colour changes along one diagonal of the block, from its corner column `xs` stepping `dx`.
        auto changes = [&](int xs, int dx) {
            int count = 0, last = -1;
            for (int i = 0; i < e; ++i) {
                const int x = xs + dx * i, y = y0 + i;
                // A diagonal that leaves the image keeps the changes counted so far.
                if (x < 0 || y < 0 || x >= g.ImageWidth || y >= g.ImageHeight) break;
                const int light = WorkingGreyAt(ctx, x, y) > (i < e / 2 ? upper : lower) ? 1 : 0;
                if (last >= 0 && light != last) ++count;
                last = light;
            }
            return count;
        };
        balance += changes(x0, 1) - changes(x0 + e - 1, -1);
    }
    return balance;
}

}  // namespace vistrel
