// The Data Matrix search over one scan region: scan lines from the widened region's centre
// outwards, then four from the image borders in, each walked for light-to-dark transitions
// that are handed to the candidate reader.
#pragma once

namespace vistrel {

struct EngineContext;

// The decoded data length (> 0) or -1.
int DmFindSymbols(EngineContext& ctx, int x0, int x1, int y0, int y1);
// Walks one line (orientation 1 a row, -1 a column; direction +1 or -1) from the whole pixel
// (x, y) for `budget` pixels; the data length when a candidate decoded, else -1.
int DmScanLine(EngineContext& ctx, int orientation, int direction, int x, int y, int budget);
// The four lines from the image borders towards the widened region.
int DmScanFromBorders(EngineContext& ctx, int left, int right, int top, int bottom);

}  // namespace vistrel
