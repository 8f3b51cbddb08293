#include "symbologies/linear/road/linear_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/saturate.h"
#include "symbologies/linear/databar/databar_reader.h"
#include "symbologies/linear/ean/ean_road.h"
#include "symbologies/linear/multibar.h"
#include "symbologies/linear/road/line_checks.h"
#include "symbologies/linear/road/region_finder.h"
#include "symbologies/linear/road/row_scan.h"
#include "symbologies/linear/road/scan_dispatch.h"
#include "symbologies/stacked/composite/composite_join.h"
#include "symbologies/stacked/stacked_reader.h"

namespace vistrel {

void LinearAreaReset(EngineContext& ctx) {
    LinearWorkArea& lin = ctx.Linear;
    LinearRoadState& road = lin.Road;
    ctx.Trace.StopWord = 0;
    ctx.Symbol.CodeKindLetter = ' ';
    lin.LinearCharCount = 0;
    lin.LinearAreaActive = 1;
    road.LineMask = lin.LinearEnableMask;
    road.CompositePending = (ctx.Run.SymbologyMask & 0x80) ? lin.CompositeKinds : 0;
    road.LinearAreaDone = 0;
    StackedAreaReset(ctx);
    ctx.Stacked.Reader.StackedCandidateSeen = 0;
    lin.Found.BandCount = 0;
    DataBarAreaReset(ctx);
    EanAreaReset(ctx);
    road.CompositeLinkFlag = -1;
    road.PendingLinearKinds = road.PendingFamily = 0;
    road.ReadTableCount = 0;
    for (int& c : road.StoredCorners) c = 9999;
}

int LinearAreaResult(EngineContext& ctx, int result) {
    ctx.Linear.LinearAreaActive = 0;
    const CompositeJoinState& parked = ctx.Stacked.Composite;
    if (result <= 0 && parked.LinearKind == 5 && parked.LinearLength > 0) {
        const LinearWorkArea& lin = ctx.Linear;
        if (lin.Road.MultiBarActive && lin.Ean.KeptEanMatch == 1) return -1;
        return CompositeParkedLinearResult(ctx, result);
    }
    return EanAreaResult(ctx, result);
}

int ScanLineEnds(EngineContext& ctx, int dir, int sense, int y, int x, const int* rect, int& startY,
                 int& startX) {
    const int width = ctx.Geometry.ImageWidth;
    const int top = rect[0], bottom = rect[1], left = rect[2], right = rect[3];
    if (dir == 1) {
        const int tan = ctx.Direction.YMajor.Tan;
        int row = sense > 0 ? top : bottom;
        int column = ClampToInt(x + static_cast<int64_t>(tan) * (row - y) / 1024);
        if ((column < 1 || column > width - 1) && tan != 0) {
            column = column < 1 ? 1 : width - 2;
            row = ClampToInt(y + static_cast<int64_t>(column - x) * 1024 / tan);
        }
        startY = row;
        startX = column;
        return sense > 0 ? bottom - row : row - top;
    }
    const int tan = ctx.Direction.XMajor.Tan;
    const int firstRow = ctx.Linear.LinearScanRowLimits[0], lastRow = ctx.Linear.LinearScanRowLimits[1] - 1;
    int column = sense > 0 ? left : right;
    int row = ClampToInt(y + static_cast<int64_t>(tan) * (column - x) / 1024);
    if ((row < firstRow || row > lastRow) && tan != 0) {
        row = row < firstRow ? firstRow : lastRow;
        column = ClampToInt(x + static_cast<int64_t>(row - y) * 1024 / tan);
    }
    startY = row;
    startX = column;
    return sense > 0 ? right - column : column - left;
}

namespace {

DirectionSet RegionDirection(int slope) {
    const double t = slope / 1024.0, q = std::sqrt(1.0 + t * t);
    return {slope, SaturatingTrunc(1024.0 * t / q), SaturatingTrunc(1024.0 / q)};
}

DirectionSet& DirectionOf(EngineContext& ctx, int dir) {
    return dir == 1 ? ctx.Direction.YMajor : ctx.Direction.XMajor;
}

// The scan rectangle and centre of the region from its extents in blocks, and its
// orientation and slope.
void PlaceScanRect(EngineContext& ctx) {
    LinearRoadState& road = ctx.Linear.Road;
    const LinearRegionState& region = road.Region;
    const ImageGeometry& g = ctx.Geometry;
    const int e = g.BlockSize, ox = ctx.Blocks.AreaOriginX, oy = ctx.Blocks.AreaOriginY;
    road.RegionOrientationBin = region.DominantBin;
    road.RegionSlope = region.Slope;
    int firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
    if (region.DominantBin > 8)
        LinearRegionExtentV(ctx, region.CentreColumn, region.CentreRow, firstColumn, lastColumn, firstRow, lastRow);
    else
        LinearRegionExtentH(ctx, region.CentreColumn, region.CentreRow, firstRow, lastRow, firstColumn, lastColumn);
    // Along the lines the rectangle reaches the image border: a walk ends at a stretch of
    // weak blocks inside a symbol as readily as at its quiet zone, and the area search may
    // have split a long symbol into several regions. Across them it takes one block more on
    // either side: a block only partly covered by the bars misses the strong threshold,
    // though lines through it read. A value that reaches the last row or column is pulled
    // back by one more.
    const bool columns = region.DominantBin > 8;
    if (columns) firstColumn -= 1, lastColumn += 1;
    else firstRow -= 1, lastRow += 1;
    road.ScanRect[0] = columns ? 1 : std::max(1, e * firstRow + oy);
    road.ScanRect[1] = columns ? g.ImageHeight - 2 : std::min(e * (lastRow + 1) + oy, g.ImageHeight - 2);
    road.ScanRect[2] = columns ? std::max(1, e * firstColumn + ox) : 1;
    road.ScanRect[3] = columns ? std::min(e * (lastColumn + 1) + ox, g.ImageWidth - 2) : g.ImageWidth - 2;
    road.ScanCentreX = ox + e * (region.Left + region.Right + 1) / 2;
    road.ScanCentreY = oy + e * (region.Top + region.Bottom + 1) / 2;
}

// Whether the block row (dir 0) or column (dir 1) of a line position is in the extent marks.
bool ExtentMarked(const EngineContext& ctx, int dir, int position) {
    const int e = ctx.Geometry.BlockSize;
    const int block = (position - (dir == 1 ? ctx.Blocks.AreaOriginX : ctx.Blocks.AreaOriginY)) / std::max(1, e);
    const WorkBuffer<uint8_t>& marks = ctx.Linear.ExtentMarks;
    return block >= 0 && static_cast<size_t>(block) < marks.size && marks[block] != 0;
}

// The whole image as one region, for an area whose search found none (region index -1):
// lines along the longer side, from the image centre outwards.
int WholeAreaRegion(EngineContext& ctx) {
    const ImageGeometry& g = ctx.Geometry;
    LinearRoadState& road = ctx.Linear.Road;
    if (g.ImageWidth < 8 || g.ImageHeight < 8) return 0;
    const bool columns = g.ImageHeight > g.ImageWidth;
    road.RegionOrientationBin = columns ? 16 : 0;
    road.RegionSlope = 0;
    road.ScanRect[0] = 1;
    road.ScanRect[1] = g.ImageHeight - 2;
    road.ScanRect[2] = 1;
    road.ScanRect[3] = g.ImageWidth - 2;
    road.ScanCentreX = g.ImageWidth / 2;
    road.ScanCentreY = g.ImageHeight / 2;
    return 1;
}

// Whether a linear or a stacked candidate reached decoding in this area.
bool CandidateSeen(const EngineContext& ctx) {
    return ctx.Linear.Road.LinearCandidateSeen || ctx.Stacked.Reader.StackedCandidateSeen;
}

// The placement of a region's lines: their kind, the line limit (0 none) and their spacing.
struct RegionLines {
    int dir, limit, step;
    bool wholeArea;
    bool blankLineEnds;  // the lines end at the first one that sees no candidate (a stacked
                         // candidate once seen counts for the lines after it)
};

// The lines of one region at the direction set before the call, from the centre outwards.
// true with the area's result in `result` when the region ends there; false when the lines
// are used up.
bool ScanRegionLines(EngineContext& ctx, const RegionLines& plan, int& result) {
    LinearWorkArea& lin = ctx.Linear;
    LinearRoadState& road = lin.Road;
    const int dir = plan.dir, limit = plan.limit, step = plan.step;
    const bool wholeArea = plan.wholeArea;
    const int* rect = road.ScanRect;
    auto ends = [&](int r) {
        result = r;
        return true;
    };
    const DirectionSet probed = DirectionOf(ctx, dir);

    const int centre = dir == 0 ? road.ScanCentreY : road.ScanCentreX;
    const int low = dir == 0 ? rect[0] : rect[2], high = dir == 0 ? rect[1] : rect[3];
    bool lowDone = false, highDone = false;
    int lines = 0;
    for (int k = 0; !(lowDone && highDone); ++k) {
        for (int side = (k == 0 ? 1 : -1); side <= 1; side += 2) {
            bool& done = side < 0 ? lowDone : highDone;
            if (done) continue;
            const int position = centre + side * k * step;
            if (position < low || (dir == 0 ? position > high : position >= high)) {
                done = true;
                if (k == 0) lowDone = true;
                continue;
            }
            ++lines;
            if (limit > 0 && lines > limit) return false;
            if (dir == 1 && lines > 11 && !CandidateSeen(ctx) && !road.MultiBarActive) return false;
            // (Not while a stacked GS1 DataBar has pairs placed: its rows keep their direction.)
            if (road.RowScanActive == 0 && ctx.Linear.DataBar.DataBarPlacedCount <= 0)
                DirectionOf(ctx, dir) = road.HitDirection.Valid ? road.HitDirection.Set : probed;
            // Under a MultiBar list only the block rows (columns) where the region's walks
            // found the symbol are scanned.
            if (road.MultiBarActive && !wholeArea && !ExtentMarked(ctx, dir, position)) {
                if (k == 0) break;
                continue;
            }
            int sy = 0, sx = 0;
            const int extent = dir == 1 ? ScanLineEnds(ctx, 1, 1, road.ScanCentreY, position, rect, sy, sx)
                                        : ScanLineEnds(ctx, 0, 1, position, road.ScanCentreX, rect, sy, sx);
            if (lin.Found.BandCount > 0 && MultiBarLineSkipped(ctx, dir, sy, sx, rect)) {
                if (k == 0) break;
                continue;
            }
            const int seen = road.LinearCandidateSeen;
            if (plan.blankLineEnds) road.LinearCandidateSeen = 0;
            const int r = ScanLineDispatch(ctx, dir, 1, sy, sx, extent);
            const bool blank = !CandidateSeen(ctx);
            road.LinearCandidateSeen |= seen;
            if (r > 0) return ends(LinearAreaResult(ctx, r));
            if (r == -9 && road.MultiBarActive) MultiBarNoteBand(ctx, dir, rect);
            if (road.LinearAreaDone == 9) road.LinearAreaDone = 0;
            else if (road.LinearAreaDone != 0) return ends(LinearAreaResult(ctx, -1));
            if (r == -9 && RowScanWanted(ctx)) return ends(StackedRowScan(ctx, dir, position));
            if (ctx.Trace.StopWord) return ends(LinearAreaResult(ctx, -1));
            if (plan.blankLineEnds && blank) return false;
            if (k == 0) break;
        }
    }
    return false;
}

}  // namespace

int LinearReadArea(EngineContext& ctx, int regionIndex, int x0, int x1, int y0, int y1) {
    LinearWorkArea& lin = ctx.Linear;
    LinearRoadState& road = lin.Road;
    const ImageGeometry& g = ctx.Geometry;
    lin.LinearScanRowLimits[0] = 1;
    lin.LinearScanRowLimits[1] = g.ImageHeight - 1;
    LinearAreaReset(ctx);
    if (!lin.ScanGrey || !lin.Elements || !lin.ScanDerivative) return LinearAreaResult(ctx, -1);
    const bool wholeArea = regionIndex < 0;
    const int blocks = wholeArea ? WholeAreaRegion(ctx) : LinearFindRegion(ctx, regionIndex, x0, x1, y0, y1);
    if (blocks <= 0) return LinearAreaResult(ctx, -1);
    if (road.TriedMapStale) {
        ClearTriedCells(ctx);
        road.TriedMapStale = 0;
    }
    road.MultiBarActive = (ctx.Run.RunCodeKind & 0x10) && lin.MultiBarCount > 0 ? 1 : 0;
    road.MultiBarKinds = road.MultiBarActive ? MultiBarKindsMask(ctx) : 0;
    if (!wholeArea) PlaceScanRect(ctx);
    const int dir = road.RegionOrientationBin > 8 ? 1 : 0;
    const int* rect = road.ScanRect;
    if (rect[1] <= rect[0] || rect[3] <= rect[2]) return LinearAreaResult(ctx, -1);
    road.RegionDirection = RegionDirection(road.RegionSlope);
    DirectionOf(ctx, dir) = road.RegionDirection;
    road.HitDirection.Valid = 0;
    road.HitDirection.Set.Tan = 9999;
    road.RowScanActive = 0;

    int limit = lin.ScanLinesPerRegion, step;
    if (dir == 0) {
        step = std::max(2, (rect[1] - rect[0]) / std::max(1, limit));
        if (step > 30) {
            step = 30;
            limit = (rect[1] - rect[0]) / 30;
        }
        if (road.MultiBarActive) limit = 0;
    } else {
        step = std::max(2, (rect[3] - rect[2]) / 7);
        if (lin.MultiBarCount >= 2) limit = 0;
    }
    const int measured = BarAngleProbe(ctx, dir, road.ScanCentreY, road.ScanCentreX);
    const DirectionSet probed = DirectionOf(ctx, dir);
    int placed[4];
    std::copy(rect, rect + 4, placed);
    const DataBarSegmentStore rows = lin.DataBar.Store;
    const RegionLines plan{dir, limit, step, wholeArea, false};
    int r = 0;
    bool ended = ScanRegionLines(ctx, plan, r);
    if (ended && r > 0) return r;
    // The probe's angle comes from 20-pixel traces voted in 3-degree bins: a region left
    // unread at the angle it measured is read once more from the start at the angle of the
    // longest bar edge traced across its centre (the region's own slope when no edge is long
    // enough), when that angle differs. That holds too when a stacked reader gave the area
    // up: it judged the symbol on lines laid at the probe's angle, and the reset clears its
    // verdict for the second reading. Read again, its lines go on only while each sees a
    // candidate, so a region with nothing in it pays for one line more.
    if (measured && !ctx.Trace.StopWord) {
        DirectionOf(ctx, dir) = road.RegionDirection;
        std::copy(placed, placed + 4, road.ScanRect);
        lin.LinearScanRowLimits[0] = 1;
        lin.LinearScanRowLimits[1] = g.ImageHeight - 1;
        const int active = lin.LinearAreaActive;
        lin.LinearAreaActive = 1;
        LongestBarEdgeAngle(ctx, dir, road.ScanCentreY, road.ScanCentreX);
        lin.LinearAreaActive = active;
        if (DirectionOf(ctx, dir).Tan != probed.Tan) {
            LinearAreaReset(ctx);
            ctx.Stacked.Pdf.ResetPending = 1;
            lin.DataBar.Store = rows;
            road.HitDirection.Valid = 0;
            road.HitDirection.Set.Tan = 9999;
            road.RowScanActive = 0;
            ClearTriedCells(ctx);
            ended = ScanRegionLines(ctx, {dir, limit, step, wholeArea, true}, r);
        }
    }
    if (ended) return r;
    if (!CandidateSeen(ctx)) {
        r = CentreLineScans(ctx, regionIndex);
        if (r > 0) return LinearAreaResult(ctx, r);
    }
    return LinearAreaResult(ctx, -1);
}

int CentreLineScans(EngineContext& ctx, int regionIndex) {
    LinearRoadState& road = ctx.Linear.Road;
    const ImageGeometry& g = ctx.Geometry;
    road.ScanRect[2] = 1;
    road.ScanRect[3] = g.ImageWidth - 2;
    ctx.Direction.XMajor = {0, 0, 1024};
    const int rows[4] = {road.ScanCentreY, road.ImageCentreRow, road.ImageCentreRow - road.CentreRowOffset,
                         road.ImageCentreRow + road.CentreRowOffset};
    const int count = regionIndex + 1 >= ctx.Blocks.RegionCount ? 4 : 1;
    for (int i = 0; i < count; ++i) {
        const int r = ScanLineDispatch(ctx, 0, 1, rows[i], 1, g.ImageWidth - 2);
        if (r > 0) return r;
        if (ctx.Trace.StopWord) return -1;
        if (r == -9 && RowScanWanted(ctx)) return StackedRowScan(ctx, 0, rows[i]);
        if (r != -9 && CandidateSeen(ctx)) return -1;
        if (road.LinearAreaDone != 0 || regionIndex > 0) return -1;
    }
    return -1;
}

}  // namespace vistrel
