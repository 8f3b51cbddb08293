// The visited-cell maps of the Data Matrix search: a fine map of 6 x 6-pixel cells marked by
// the edge walkers, a coarse map of 32 x 32-pixel cells marked over a candidate's box.
#pragma once

namespace vistrel {

struct EngineContext;

// Zeroes both maps.
void DmClearVisitedMaps(EngineContext& ctx);
// Marks the fine cell of pixel (x, y); pixels outside the map are ignored.
void DmMarkFine(EngineContext& ctx, int x, int y);
// True when pixel (x, y) lies in a marked fine or coarse cell.
bool DmVisited(const EngineContext& ctx, int x, int y);
// Marks the coarse cells covered by the four corners of DmCorners (nothing when the box
// leaves the map).
void DmMarkVisited(EngineContext& ctx);

}  // namespace vistrel
