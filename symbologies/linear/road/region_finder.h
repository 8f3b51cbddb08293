// The scan region of the linear reader: its dominant bar orientation, scan rectangle and
// centre, and the bar angle measured on a probe line.
#pragma once

namespace vistrel {

struct EngineContext;

// Fills the region words of the road (orientation bin, slope, ScanRect, centre) for the
// region box x0..x1, y0..y1 (pixels, right and bottom exclusive); returns the blocks counted,
// 0 when the box holds no block with transitions.
int LinearFindRegion(EngineContext& ctx, int x0, int x1, int y0, int y1);
// Traces the bars crossed by a probe line through (y, x) and sets the ScanDirection of `dir`
// across them; 1 when it did, 0 when no angle was measured.
int BarAngleProbe(EngineContext& ctx, int dir, int y, int x);

}  // namespace vistrel
