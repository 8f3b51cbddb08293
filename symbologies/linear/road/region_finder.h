// The scan region of the linear reader: its dominant bar orientation, scan rectangle and
// centre, and the bar angle measured on a probe line.
#pragma once

namespace vistrel {

struct EngineContext;

// Accepts the blocks of area-search region `regionIndex` whose bar orientation agrees with
// the region's, builds their chains and fills the road's region state from the best one
// (dominant bin, box, centre, slope, strong thresholds, gap limit). A box x0..x1, y0..y1
// (pixels) with an index that names no region stands for all its blocks. Returns the blocks
// accepted, 0 when the region holds no usable block.
int LinearFindRegion(EngineContext& ctx, int regionIndex, int x0, int x1, int y0, int y1);
// The region's extent around the centre block for row-wise lines: the block rows whose walks
// along the lines find the symbol, and the walks' leftmost and rightmost columns. Returns
// the rows counted. While a MultiBar list is active, up to 5 (7) rows of misses are bridged
// and the rows found are marked in the extent marks.
int LinearRegionExtentH(EngineContext& ctx, int centreColumn, int centreRow, int& firstRow, int& lastRow,
                        int& leftColumn, int& rightColumn);
// The same for column-wise lines with rows and columns exchanged.
int LinearRegionExtentV(EngineContext& ctx, int centreColumn, int centreRow, int& firstColumn, int& lastColumn,
                        int& topRow, int& bottomRow);
// Traces every second bar edge crossed by a probe line through (y, x), votes their angles
// into 3-degree bins and sets the ScanDirection of `dir` across the bars from the best three
// neighbouring bins; 1 when it did, 0 when no angle was measured (the direction unchanged).
int BarAngleProbe(EngineContext& ctx, int dir, int y, int x);
// The same line, the direction from the longest of up to 6 bar edges traced from its middle
// on; for a region left unread at the angle the probe measured.
int LongestBarEdgeAngle(EngineContext& ctx, int dir, int y, int x);

}  // namespace vistrel
