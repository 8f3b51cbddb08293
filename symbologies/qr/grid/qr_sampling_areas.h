// Module centres of a QR Model 2 symbol area by area (each area the cell between two
// neighbouring alignment-grid rows and columns), then the sampled module matrix.
#pragma once

namespace vistrel {

struct EngineContext;

// Grids every area of the alignment grid (variant 0 or 2 may follow a curvature model;
// curvedModel := 1 when one was built) and samples the symbol. 0, or -1 when an area
// cannot be gridded or a module centre lies outside the image.
int QrSampleAreas(EngineContext& ctx, int variant, int& curvedModel);
// Version 1: grid from the finder corners and the fourth corner of the 4 x 4 grid, sampled.
int QrVersion1Grid(EngineContext& ctx);

}  // namespace vistrel
