// The walkers that find and follow the two solid sides of a Data Matrix finder, on whole
// pixels with the binarisation of RunToColour. o is the scan line's orientation (1 a row,
// -1 a column) and d its direction; the first side is followed across the scan line, the
// second one along it. Every pixel a walker accepts marks its fine visited cell.
#pragma once

#include "engine/primitives/lines.h"

namespace vistrel {

struct EngineContext;

constexpr int kDmEdgePoints = 10;

// 1 when the edge through the pixel can be followed for 20 pixels.
int DmScreenEdge(EngineContext& ctx, int o, int d, int x, int y);

// Follows the first side both ways in steps of 2 pixels: its two ends (negative along end
// first), its slope (across per along x 1024) and ten points on it. 1 or 0.
int DmTraceFirstEdge(EngineContext& ctx, int o, int d, int x, int y, ImagePoint& negativeEnd,
                     ImagePoint& positiveEnd, int& slope, ImagePoint* points);

// Follows the second side from the end of the first (end sign -1 the negative end, +1 the
// positive one): its far end and ten points. steps and lean describe the first edge, slope1 is
// its slope. 1 or 0.
int DmTraceSecondEdge(EngineContext& ctx, int o, int d, int endSign, ImagePoint end, ImagePoint& farEnd,
                      int steps, int lean, int slope1, ImagePoint* points);

// 1 when a second side leaves the corner start cleanly for 21 pixels and the dark does not go
// on straight past the corner.
int DmCheckCornerStart(EngineContext& ctx, int o, int d, int endSign, ImagePoint start, int lean, int slope1);

// 1 when the second side's line continues dark beyond the corner, on the far side of the first.
int DmDarkBeyondCorner(EngineContext& ctx, int o, int d, int endSign, int slope1, ImagePoint start,
                       ImagePoint end);

}  // namespace vistrel
