#include "symbologies/linear/road/region_finder.h"

#include <algorithm>
#include <cmath>

#include "engine/area_search_orientation.h"
#include "engine/context.h"
#include "engine/primitives/bar_edge.h"
#include "engine/primitives/saturate.h"
#include "engine/primitives/scan_line.h"
#include "symbologies/linear/road/linear_driver.h"

namespace vistrel {

namespace {

// round(tan(k x 5.625 degrees) x 1024) for the orientation bins 0 to 8.
constexpr int OrientationSlopes[9] = {0, 101, 204, 311, 424, 547, 684, 840, 1024};

}  // namespace

int LinearFindRegion(EngineContext& ctx, int x0, int x1, int y0, int y1) {
    const ImageGeometry& g = ctx.Geometry;
    LinearRoadState& road = ctx.Linear.Road;
    const int e = g.BlockSize;
    if (e <= 0 || g.BlockColumns <= 0 || g.BlockRows <= 0) return 0;
    const int c0 = std::clamp(x0 / e, 0, g.BlockColumns - 1), c1 = std::clamp((x1 - 1) / e, c0, g.BlockColumns - 1);
    const int r0 = std::clamp(y0 / e, 0, g.BlockRows - 1), r1 = std::clamp((y1 - 1) / e, r0, g.BlockRows - 1);
    int bins[kOrientationBinCount] = {};
    int blocks = 0;
    const bool maps = ctx.Blocks.HorizontalTransitions && ctx.Blocks.VerticalTransitions;
    for (int r = r0; r <= r1 && maps; ++r)
        for (int c = c0; c <= c1; ++c) {
            const int t = BlockOrientation(ctx, r, c);
            if (t < 0 || t >= kOrientationBinCount) continue;
            const size_t i = static_cast<size_t>(r) * g.BlockColumns + c;
            bins[t] += std::max(ctx.Blocks.HorizontalTransitions[i], ctx.Blocks.VerticalTransitions[i]);
            ++blocks;
        }
    if (blocks == 0) return 0;
    // The dominant bin: the middle of the best three-bin window.
    int best = 0, bestSum = -1;
    for (int k = 0; k < kOrientationBinCount; ++k) {
        const int sum = bins[k] + (k > 0 ? bins[k - 1] : 0) + (k + 1 < kOrientationBinCount ? bins[k + 1] : 0);
        if (sum > bestSum) best = k, bestSum = sum;
    }
    if (bestSum <= 0) return 0;
    road.RegionOrientationBin = best;
    road.RegionSlope = OrientationSlopes[best <= 8 ? best : 16 - best];
    // The lines run to the image border along the scan direction: the area search may have
    // found only a part of a long symbol, and its quiet zones lie beyond the region.
    const bool columns = best > 8;
    road.ScanRect[0] = columns ? 1 : std::max(1, y0 - e);
    road.ScanRect[1] = columns ? g.ImageHeight - 2 : std::min(y1 + e, g.ImageHeight - 2);
    road.ScanRect[2] = columns ? std::max(1, x0 - e) : 1;
    road.ScanRect[3] = columns ? std::min(x1 + e, g.ImageWidth - 2) : g.ImageWidth - 2;
    road.ScanCentreX = (x0 + x1) / 2;
    road.ScanCentreY = (y0 + y1) / 2;
    return blocks;
}

int BarAngleProbe(EngineContext& ctx, int dir, int y, int x) {
    LinearRoadState& road = ctx.Linear.Road;
    LinearWorkArea& lin = ctx.Linear;
    int sy = 0, sx = 0;
    const int extent = ScanLineEnds(ctx, dir, 1, y, x, road.ScanRect, sy, sx);
    const int n = SampleScanLine(ctx, dir, 1, sy, sx, extent, lin.ScanGrey.get(), lin.ScanGrey.size);
    if (n < 50) return 0;
    int* widths = lin.Elements.get();
    const int capacity = static_cast<int>(lin.Elements.size / 2);
    int count = ExtractLineEdges(ctx, kEdgesBothQuietZones, lin.ScanGrey.get(), n, widths, capacity);
    if (count == 0) count = ExtractLineEdges(ctx, kEdgesNoQuietZone, lin.ScanGrey.get(), n, widths, capacity);
    if (count < 6) return 0;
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
