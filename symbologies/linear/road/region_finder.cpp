#include "symbologies/linear/road/region_finder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/area_search_orientation.h"
#include "engine/block_maps.h"
#include "engine/context.h"
#include "engine/primitives/bar_edge.h"
#include "engine/primitives/fixed_trig.h"
#include "engine/primitives/saturate.h"
#include "engine/primitives/scan_line.h"
#include "symbologies/linear/road/linear_driver.h"
#include "symbologies/linear/road/region_chains.h"
#include "symbologies/linear/road/swept_lines.h"

namespace vistrel {

namespace {

// round(tan(k x 5.625 degrees) x 1024) for the orientation bins 0 to 8.
constexpr int OrientationSlopes[9] = {0, 101, 204, 311, 424, 547, 684, 840, 1024};
constexpr uint8_t kNoLabel = 99;

// The end of a walk from a block along a block row (or column) and its lengths.
struct RegionWalk {
    int end = 0;    // the column (row) where it ended
    int total = 0;  // blocks walked, both ends included
    int core = 0;   // without the weak blocks at its end
};

// Walks the block row (vertical: the block column) `across` from block `along` in
// `direction`, following the region's slope, until the weak blocks reach the gap limit or
// the grid ends.
RegionWalk WalkRegion(const EngineContext& ctx, bool vertical, int direction, int along, int across) {
    const ImageGeometry& g = ctx.Geometry;
    const LinearRegionState& region = ctx.Linear.Road.Region;
    const int columns = g.BlockColumns;
    const int alongCount = vertical ? g.BlockRows : g.BlockColumns, acrossCount = vertical ? g.BlockColumns : g.BlockRows;
    const uint8_t* bytes = vertical ? ctx.Linear.TransitionBytesV.get() : ctx.Linear.TransitionBytesH.get();
    const uint16_t* counts = vertical ? ctx.Blocks.VerticalTransitions.get() : ctx.Blocks.HorizontalTransitions.get();
    const int start = along;
    int fraction = 0, weak = 0;
    for (;;) {
        const size_t cell = vertical ? static_cast<size_t>(along) * columns + across
                                     : static_cast<size_t>(across) * columns + along;
        const bool strong = bytes[cell] >= region.StrongByte || counts[cell] >= region.Strong16;
        weak = strong ? 0 : weak + 1;
        if (weak >= region.GapLimit) break;
        if (direction < 0 ? along == 0 : along == alongCount - 1) break;
        along += direction;
        fraction += direction > 0 ? region.Slope : -region.Slope;
        if (fraction >= 1024) ++across, fraction -= 1024;
        else if (fraction < -1023) --across, fraction += 1024;
        if (across < 0 || across >= acrossCount) {
            across = std::clamp(across, 0, acrossCount - 1);
            break;
        }
    }
    RegionWalk w;
    w.end = along;
    w.total = std::abs(along - start) + 1;
    w.core = w.total - weak;
    return w;
}

// The extent across the scan lines from the centre block: block rows (vertical: columns)
// first..last whose walks along the lines hold the symbol, and the walks' furthest ends.
int RegionExtent(EngineContext& ctx, bool vertical, int centreAlong, int centreAcross, int& first, int& last,
                 int& low, int& high) {
    LinearWorkArea& lin = ctx.Linear;
    const LinearRegionState& region = lin.Road.Region;
    const int acrossCount = vertical ? ctx.Geometry.BlockColumns : ctx.Geometry.BlockRows;
    const bool multiBar = lin.Road.MultiBarActive != 0;
    uint8_t* marks = lin.ExtentMarks.get();
    const int markCount = static_cast<int>(std::min<size_t>(lin.ExtentMarks.size, static_cast<size_t>(acrossCount)));
    if (multiBar && marks) std::fill(marks, marks + markCount, 0);
    const int allowance = region.DominantBin >= 6 && region.DominantBin <= 10 ? 7 : 5;
    low = high = centreAlong;
    // Whether the walks of one block row miss the symbol; widens the ends either way.
    auto miss = [&](int across) {
        const RegionWalk up = WalkRegion(ctx, vertical, 1, centreAlong, across);
        const RegionWalk down = WalkRegion(ctx, vertical, -1, centreAlong, across);
        low = std::min(low, down.end);
        high = std::max(high, up.end);
        const bool missed = up.total + down.total - 2 * region.GapLimit - 1 < region.MinimumRun &&
                            up.core + down.core - 1 < region.MinimumRun;
        if (!missed && marks && across < markCount) marks[across] = 1;
        return missed;
    };
    int misses = 0;
    for (int across = centreAcross;; --across) {
        if (across < 0) {
            first = misses;
            break;
        }
        if (!miss(across)) {
            misses = 0;
        } else if (across != centreAcross) {
            if (!multiBar) {
                first = across + 1;
                break;
            }
            if (++misses >= allowance) {
                first = across + misses;
                break;
            }
        }
    }
    misses = 0;
    for (int across = centreAcross + 1;; ++across) {
        if (across >= acrossCount) {
            last = acrossCount - 1 - misses;
            break;
        }
        if (!miss(across)) {
            misses = 0;
        } else if (!multiBar) {
            last = across - 1;
            break;
        } else if (++misses >= allowance) {
            last = across - misses;
            break;
        }
    }
    return last - first + 1;
}

}  // namespace

int LinearRegionExtentH(EngineContext& ctx, int centreColumn, int centreRow, int& firstRow, int& lastRow,
                        int& leftColumn, int& rightColumn) {
    return RegionExtent(ctx, false, centreColumn, centreRow, firstRow, lastRow, leftColumn, rightColumn);
}

int LinearRegionExtentV(EngineContext& ctx, int centreColumn, int centreRow, int& firstColumn, int& lastColumn,
                        int& topRow, int& bottomRow) {
    return RegionExtent(ctx, true, centreRow, centreColumn, firstColumn, lastColumn, topRow, bottomRow);
}

int LinearFindRegion(EngineContext& ctx, int regionIndex, int x0, int x1, int y0, int y1) {
    const ImageGeometry& g = ctx.Geometry;
    BlockMaps& b = ctx.Blocks;
    LinearWorkArea& lin = ctx.Linear;
    LinearRegionState& region = lin.Road.Region;
    const int columns = g.BlockColumns, rows = g.BlockRows, e = g.BlockSize;
    const size_t B = static_cast<size_t>(columns) * rows;
    if (e <= 0 || B == 0 || lin.RegionMapA.size < B || lin.RegionMapB.size < B || lin.RegionListA.size < B ||
        lin.RegionListB.size < B || lin.PointListX.size < 6 * B || lin.PointListY.size < 6 * B ||
        lin.RegionMarks.size < B || !b.HorizontalTransitions || !b.VerticalTransitions || !lin.TransitionBytesH ||
        !lin.TransitionBytesV || b.HorizontalTransitions.size < B || b.VerticalTransitions.size < B ||
        lin.TransitionBytesH.size < B || lin.TransitionBytesV.size < B || b.ThresholdMap.size < B ||
        !b.BoundaryXList[kMaxRegions] || !b.BoundaryYList[kMaxRegions])
        return 0;
    RegionLists l;
    l.marks = lin.RegionMapA.get();
    l.labels = lin.RegionMapB.get();
    // Signed views of the two filled lists (block coordinates are small and positive).
    l.filledX = reinterpret_cast<int16_t*>(lin.RegionListA.get());
    l.filledY = reinterpret_cast<int16_t*>(lin.RegionListB.get());
    l.listX = lin.PointListX.get();
    l.listY = lin.PointListY.get();
    l.used = lin.RegionMarks.get();
    l.boundaryX = b.BoundaryXList[kMaxRegions];  // the area search's spare list
    l.boundaryY = b.BoundaryYList[kMaxRegions];
    l.blocks = static_cast<int>(B);
    std::fill(l.marks, l.marks + B, 0);
    std::fill(l.labels, l.labels + B, kNoLabel);

    // The region's boundary; a box that names no region of the area search stands for all
    // of its blocks.
    int n = 0;
    const bool named = regionIndex >= 0 && regionIndex < b.RegionCount && regionIndex < kBoundaryLists;
    const int number = named ? b.SortedRegions[regionIndex][0] : -1;
    if (number >= 0 && number < kBoundaryLists && b.BoundaryXList[number] && b.BoundaryYList[number]) {
        const int16_t* xs = b.BoundaryXList[number];
        const int16_t* ys = b.BoundaryYList[number];
        for (; n + 1 < l.blocks && xs[n] >= 0 && ys[n] >= 0; ++n) l.boundaryX[n] = xs[n], l.boundaryY[n] = ys[n];
    } else if (!named) {
        const int c0 = std::clamp(x0 / e, 0, columns - 1), c1 = std::clamp((x1 - 1) / e, c0, columns - 1);
        const int r0 = std::clamp(y0 / e, 0, rows - 1), r1 = std::clamp((y1 - 1) / e, r0, rows - 1);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1 && n + 1 < l.blocks; ++c)
                l.boundaryX[n] = static_cast<int16_t>(c), l.boundaryY[n] = static_cast<int16_t>(r), ++n;
    }
    l.boundaryX[n] = l.boundaryY[n] = -1;
    if (n == 0) return 0;
    OrientationHistogram(ctx, kHistogramClear, 0);
    const int filled = FillRegionHistogram(ctx, l.boundaryX, l.boundaryY, n, l.filledX, l.filledY, l.blocks);
    if (filled == 0) return 0;
    const int share = OrientationHistogram(ctx, kHistogramEvaluate, 0);
    const int dominant = b.DominantOrientationBin;
    if (named) {
        b.Regions[regionIndex].Orientation = dominant;
        b.Regions[regionIndex].Share = share;
    }
    region.DominantBin = dominant;

    // Blocks whose own orientation agrees with the region's and that have transitions.
    const uint16_t* counts = dominant < 8 ? b.HorizontalTransitions.get() : b.VerticalTransitions.get();
    l.accepted = 0;
    for (int i = 0; i < filled; ++i) {
        const int c = l.filledX[i], r = l.filledY[i];
        if (c < 0 || r < 0 || c >= columns || r >= rows) continue;
        const size_t cell = static_cast<size_t>(r) * columns + c;
        const int t = BlockOrientation(ctx, r, c);
        if (std::abs(dominant - t) < 2 && counts[cell] != 0) {
            l.marks[cell] = 2;
            l.labels[cell] = static_cast<uint8_t>(t);
            if (l.accepted == 0 || l.listX[l.accepted - 1] != c || l.listY[l.accepted - 1] != r)
                l.listX[l.accepted] = static_cast<int16_t>(c), l.listY[l.accepted] = static_cast<int16_t>(r), ++l.accepted;
        } else {
            l.marks[cell] = 1;
        }
    }
    if (l.accepted == 0) return 0;
    if (BuildBlockChains(ctx, l, dominant) == 0) return 0;
    const int slope = OrientationSlopes[dominant <= 8 ? dominant : 16 - dominant];
    region.Slope = DiagonalBalance(ctx, l) < 0 ? -slope : slope;
    region.CentreColumn = (region.Left + region.Right) / 2;
    region.CentreRow = (region.Top + region.Bottom) / 2;
    return l.accepted;
}

namespace {

constexpr int kAngleBins = 41;        // 3-degree bins of the bar angle, bin 20 centred on 0
constexpr int kProbeTraceLength = 20;
constexpr int kProbeMaxSlope = 1220;  // about 50 degrees
constexpr int kProbeMaxTurn = 450;    // 45 degrees off the line's present direction

// The 3-degree bin of a bar angle in tenths of a degree.
int AngleBin(int e) {
    if (e >= -15 && e <= 15) return 20;
    return e < 0 ? (e + 15) / 30 + 19 : (e - 15) / 30 + 21;
}

// The probe line through (y, x) across the scan rectangle, from (sy, sx): its n samples in
// ScanGrey and its edges (both quiet zones, else none) in Elements. Returns the element
// count, 0 for a line of fewer than 50 samples. Both probes of a region read the same line:
// the second takes it from the area's kept lines.
int ProbeLineEdges(EngineContext& ctx, int dir, int y, int x, int& sy, int& sx, int& n) {
    LinearWorkArea& lin = ctx.Linear;
    const int extent = ScanLineEnds(ctx, dir, 1, y, x, lin.Road.ScanRect, sy, sx);
    int* widths = lin.Elements.get();
    const int capacity = static_cast<int>(lin.Elements.size / 2);
    const SweptLineKey key = SweptLineKeyOf(ctx, dir, 1, sy, sx, extent, kKeptProbeLine, capacity);
    int count = 0;
    n = FindSweptLine(ctx, key, lin.ScanGrey, widths, capacity, count);
    if (n >= 0) return count;
    uint8_t* greys = lin.ScanGrey.get();
    n = SampleScanLine(ctx, dir, 1, sy, sx, extent, greys, lin.ScanGrey.size);
    if (n < 50) return 0;
    count = ExtractLineEdges(ctx, kEdgesQuietZonesElseNone, greys, n, widths, capacity);
    KeepSweptLine(ctx, key, lin.ScanGrey, n, widths, count);
    return count;
}

}  // namespace

int BarAngleProbe(EngineContext& ctx, int dir, int y, int x) {
    LinearWorkArea& lin = ctx.Linear;
    int sy = 0, sx = 0, n = 0;
    int count = ProbeLineEdges(ctx, dir, y, x, sy, sx, n);
    if (count == 0) return 0;
    int* widths = lin.Elements.get();
    if (lin.LinearLineKind != 0) count = RefineLineEdges(ctx, lin.ScanGrey.get(), n, widths, count);

    DirectionSet& set = dir == 1 ? ctx.Direction.YMajor : ctx.Direction.XMajor;
    const int a0 = FixedTrig(ctx, 3, set.Tan);
    int binCount[kAngleBins] = {}, binSum[kAngleBins] = {};
    int previous = -1, run = 0, accepted = 0, tried = 0;
    // Every second edge (edge i follows width i): the bar edge is traced there and its angle
    // voted into the bins.
    int64_t position = widths[0];
    for (int i = 0; i < count - 1; i += 2) {
        const int64_t here = position;
        if (i + 2 < count) position += widths[i + 1] + widths[i + 2];
        ++tried;
        const int along = static_cast<int>(set.Cos * here / 16384);
        const int across = static_cast<int>(set.Sin * here / 16384);
        const int py = dir == 1 ? sy + along : sy + across;
        const int px = dir == 1 ? sx + across : sx + along;
        if (TraceBarEdge(ctx, dir, 1, py, px, kProbeTraceLength) < 0) continue;
        const BarEdgeTrace& t = ctx.BarEdge;
        const int span = dir == 1 ? t.SecondEndColumn - t.FirstEndColumn : t.SecondEndRow - t.FirstEndRow;
        const int change = dir == 1 ? t.SecondEndRow - t.FirstEndRow : t.SecondEndColumn - t.FirstEndColumn;
        // The slope over the rows (columns) between the two ends.
        if (span <= 0) continue;
        const int d = change * 1024 / span;
        if (std::abs(d) > kProbeMaxSlope) continue;
        const int e = FixedTrig(ctx, 3, d);
        if (std::abs(a0 + e) > kProbeMaxTurn) continue;
        ++accepted;
        const int f = AngleBin(e);
        ++binCount[f];
        binSum[f] += e;
        const int near = binCount[f] + (f > 0 ? binCount[f - 1] : 0) + (f + 1 < kAngleBins ? binCount[f + 1] : 0);
        if (near > 14 && 2 * binCount[f] >= accepted) break;
        if (std::abs(f - previous) <= 1) {
            if (++run == 5) break;
        } else {
            run = 0;
        }
        previous = f;
    }
    if (tried == 0 || accepted * 128 / tried < 64) return 0;
    int best = 0, bestCount = 0;
    for (int b = 0; b + 2 < kAngleBins; ++b) {
        const int c = binCount[b] + binCount[b + 1] + binCount[b + 2];
        if (c > bestCount) best = b, bestCount = c;
    }
    if (bestCount == 0) return 0;
    const int angle = (binSum[best] + binSum[best + 1] + binSum[best + 2]) / bestCount;
    set = {FixedTrig(ctx, 0, -angle), FixedTrig(ctx, 1, -angle), FixedTrig(ctx, 2, -angle)};
    return 1;
}

int LongestBarEdgeAngle(EngineContext& ctx, int dir, int y, int x) {
    int sy = 0, sx = 0, n = 0;
    const int count = ProbeLineEdges(ctx, dir, y, x, sy, sx, n);
    if (count < 6) return 0;
    const int* widths = ctx.Linear.Elements.get();
    // Trace a few bar edges from the middle of the line on and take the longest.
    const DirectionSet set = dir == 1 ? ctx.Direction.YMajor : ctx.Direction.XMajor;
    int middle = 0;
    for (int64_t position = 0; middle + 1 < count && (position + widths[middle]) / 16 < n / 2; ++middle)
        position += widths[middle];
    middle &= ~1;
    int64_t position = 0;
    for (int i = 0; i < middle; ++i) position += widths[i];
    int bestLength = 0, bestSlope = 0;
    for (int i = middle, traced = 0; i + 1 < count && traced < 6; i += 2, ++traced) {
        position += widths[i];
        const int s = static_cast<int>(position / 16);
        position += widths[i + 1];
        const int64_t along = static_cast<int64_t>(s) * set.Cos / 1024, across = static_cast<int64_t>(s) * set.Sin / 1024;
        const int py = dir == 1 ? sy + static_cast<int>(along) : sy + static_cast<int>(across);
        const int px = dir == 1 ? sx + static_cast<int>(across) : sx + static_cast<int>(along);
        const int length = TraceBarEdge(ctx, dir, 1, py, px, 160);
        if (length <= bestLength) continue;
        const BarEdgeTrace& t = ctx.BarEdge;
        const int alongSpan = dir == 1 ? t.SecondEndColumn - t.FirstEndColumn : t.SecondEndRow - t.FirstEndRow;
        const int crossSpan = dir == 1 ? t.SecondEndRow - t.FirstEndRow : t.SecondEndColumn - t.FirstEndColumn;
        if (alongSpan <= 0) continue;
        bestLength = length;
        bestSlope = -crossSpan * 1024 / alongSpan;
    }
    if (bestLength < 16 || bestSlope < -1220 || bestSlope > 1220) return 0;
    const double t = bestSlope / 1024.0, q = std::sqrt(1.0 + t * t);
    DirectionSet& out = dir == 1 ? ctx.Direction.YMajor : ctx.Direction.XMajor;
    out = {bestSlope, SaturatingTrunc(t / q * 1024.0), SaturatingTrunc(1024.0 / q)};
    return 1;
}

}  // namespace vistrel
