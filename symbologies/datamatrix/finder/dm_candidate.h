// The candidate reader at a light-to-dark transition of a scan line: the L-shaped finder, its
// corner and module thickness, then the clock tracks, size, grid, sampling and decoding, or
// the second reading route.
#pragma once

namespace vistrel {

struct EngineContext;

// o: 1 for a row, -1 for a column; d the line's direction; (x, y) the first dark pixel. The
// decoded data length, or 0 when no symbol was read here.
int DmReadCandidate(EngineContext& ctx, int o, int d, int x, int y);

}  // namespace vistrel
