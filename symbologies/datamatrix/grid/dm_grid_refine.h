// Moving the region corner nodes of a sized Data Matrix candidate whose blocks do not correct
// until the finder and clock modules of every region sample as they must.
#pragma once

namespace vistrel {

struct EngineContext;

// Moves the nodes of DmRegionCorners (1, 1/2 and 1/4 pixel steps, one node at a time) while
// fewer modules of the fixed pattern (each region's finder L and clock tracks) sample wrongly,
// then sets the corners of DmCorners from the nodes and rebuilds and samples the grid. Does
// nothing on a grid whose fixed pattern is mostly wrong. True when some node moved and the grid
// is rebuilt and sampled.
bool DmRefineGridNodes(EngineContext& ctx);

}  // namespace vistrel
