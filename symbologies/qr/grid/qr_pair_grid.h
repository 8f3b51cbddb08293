// Sampling grid of a QR Model 2 symbol found from two finder patterns: the missing finder's
// corners, the alignment patterns and the fourth corner completed in QrAlignmentPoints,
// then the symbol sampled area by area. Points in 1/32 pixel.
#pragma once

#include "engine/primitives/lines.h"

namespace vistrel {

struct EngineContext;

// Builds the grid of an n-module symbol by its size and samples it (variant 1 or 2 of
// QrSampleAreas; curvedModel := 1 when the areas followed a curvature model). 0 or -1.
int QrBuildSamplingGrid(EngineContext& ctx, int n, int& curvedModel, int variant);
// Symbols of 45 modules and more: the alignment grid fitted by the pair's roles. 0 or -1.
int QrSetupAlignmentGrid(EngineContext& ctx, int n);
// The missing outer corner and the fourth corner from the finders and the timing patterns,
// the rest of the grid by perspective (n > 21). 0, or -1 when no corner was constructed.
int QrPairFourthCorner(EngineContext& ctx, int n);
// An alignment pattern located at least halfway along the symbol's open side: its centre and
// module position; 0 (grid line through the corner finder's inner corner) or 1 (the last
// alignment line), or -1.
int QrGridRegionSetup(EngineContext& ctx, ImagePoint& p, int& position, int n);
// Versions 2 to 6: the alignment pattern located and the rest of the 4 x 4 grid constructed.
// 0; -1 the pattern was not found; -2 no alignment threshold, or a constructed point outside
// the image.
int QrSetupSingleAlignmentGrid(EngineContext& ctx, int n);
// The point at distance `a` from A towards B.
void PointAlongLine(ImagePoint a, ImagePoint b, int distance, ImagePoint& out);

}  // namespace vistrel
