// Row-by-row reading of a symbol whose last line returned a partial result (-9): the rows
// read are tracked on the region's centre line and lines are laid beyond them.
#pragma once

namespace vistrel {

struct EngineContext;

// Whether a -9 of the last line asks for a row scan (a stacked GS1 DataBar under way, a
// composite whose linear component was read).
bool RowScanWanted(const EngineContext& ctx);
// Reads further rows; the result of LinearAreaResult.
int StackedRowScan(EngineContext& ctx, int dir, int linePosition);
// Records the current symbol's traced bar edge as the next tracked row (1 to 12).
int TrackRow(EngineContext& ctx, int dir, int updateSpan);
// 0-based index of the tracked row whose band holds the point, or -1.
int RowOfPoint(const EngineContext& ctx, int dir, int y, int x);
// First line position beyond a row band.
int RowStartOffset(int sense, int fixedMode, int offset, int low, int high);
// The point moved along the scan direction onto the region's centre line.
void ProjectToCentreLine(const EngineContext& ctx, int dir, int y, int x, int& outY, int& outX);

}  // namespace vistrel
