// The linear reading driver: one scan region read with lines laid from its centre outwards,
// the per-area reset, the area result and the geometry of line placement.
#pragma once

namespace vistrel {

struct EngineContext;

// Reads the region; data length > 0 or -1.
int LinearReadArea(EngineContext& ctx, int regionIndex, int x0, int x1, int y0, int y1);
void LinearAreaReset(EngineContext& ctx);
int LinearAreaResult(EngineContext& ctx, int result);
// Horizontal full-width lines when the region's lines found no candidate.
int CentreLineScans(EngineContext& ctx, int regionIndex);
// The start (startY, startX) on rect (top, bottom, left, right) of the line of `dir` through
// (y, x) in the current ScanDirection, entering on the left / top for sense > 0; returns the
// line's extent along its major axis.
int ScanLineEnds(EngineContext& ctx, int dir, int sense, int y, int x, const int* rect, int& startY,
                 int& startX);

}  // namespace vistrel
