// Mending the module grid of a sized Data Matrix candidate whose blocks do not correct: the
// region corner nodes moved until the finder and clock modules sample as they must, or the
// modules spaced by the centres measured along a clock track.
#pragma once

#include "symbologies/datamatrix/clock/dm_clock_profile.h"

namespace vistrel {

struct EngineContext;

// Moves the nodes of DmRegionCorners (1, 1/2 and 1/4 pixel steps, one node at a time) while
// fewer modules of the fixed pattern (each region's finder L and clock tracks) sample wrongly,
// then sets the corners of DmCorners from the nodes and rebuilds and samples the grid. Does
// nothing on a grid whose fixed pattern is mostly wrong. True when some node moved and the grid
// is rebuilt and sampled.
bool DmRefineGridNodes(EngineContext& ctx);
// Respaces the module grid of a one-region symbol by the module centres measured along a clock
// track (running positions): axis 0 moves each column to its centre's share of the way along the
// top track (`track` runs from the top-left corner), axis 1 each row by the right track (`track`
// runs from the bottom-right corner upwards). Follows a symbol whose modules narrow unevenly, as
// on a cylinder. Then samples the grid; false when the track does not reach every module or the
// sampling fails.
bool DmSpaceByClockTrack(EngineContext& ctx, const DmClockProfile& track, int axis);

}  // namespace vistrel
