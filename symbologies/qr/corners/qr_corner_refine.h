// Corner point refinement: moves a constructed fourth corner (QrFinderCornerSets) onto the
// symbol's dark corner module by move codes from the 3 x 3 pixel neighbourhood, checks that
// the module positions beyond it are light and centres it on the dark blob it reached.
// A pixel is dark when its grey value is at or below QrWorkArea::QrRefineThreshold.
#pragma once

#include "engine/primitives/lines.h"

namespace vistrel {

struct EngineContext;

// Move codes of QrDarkMoveCode.
constexpr int kMoveDarkArea = 0;   // the point is in a dark area
constexpr int kMoveLightArea = 9;  // the point is in a light area
// 1..8: one pixel north, north-east, east, south-east, south, south-west, west, north-west.

// Module vectors of a refinement (about one module each, into the symbol): u1 up the right
// edge, u2 leftwards along the bottom edge; and the nine grid points of the walks.
struct CornerRefineGrid {
    float U1x = 0, U1y = 0, U2x = 0, U2y = 0;
    ImagePoint Behind[9];  // offsets (r - 2) u1 + (k - 2) u2 at index 3 r + k
    ImagePoint Points[9];
};

// Refines the fourth corner. source 1: module vectors from finder 0's corners, 0: from its
// side midpoints. -1 when the point lies too near the image border, else 0; a point that
// cannot be settled raises QrRefineUnsettled.
int QrRefinePoint(EngineContext& ctx, int source);

// Dark pixels among the nine around the pixel of (x, y) (1/32 px); -1 near the border.
int QrDarkCount3x3(const EngineContext& ctx, int x, int y);
// Move code 0..9 at (x, y) (1/32 px); -1 near the border.
int QrDarkMoveCode(const EngineContext& ctx, int x, int y);

void QrBehindGridOffsets(CornerRefineGrid& grid);
void QrPlaceBehindGrid(CornerRefineGrid& grid, int x, int y);
void QrInwardGrid(CornerRefineGrid& grid, int x, int y);
void QrOutwardGrid(CornerRefineGrid& grid, int x, int y);
// 0 with the settled point in out, or -1 with out = (x, y) after the fifth re-base.
int QrTestGridNeighbours(const EngineContext& ctx, CornerRefineGrid& grid, int x, int y,
                         ImagePoint& out);
// Centre of the dark blob around (x, y) (1/32 px) from whole-pixel walks to the first light
// pixels; 0, or -1 when a walk leaves the image or goes beyond 21 pixels.
int QrWalkToBlobCentre(const EngineContext& ctx, int x, int y, ImagePoint& out);

}  // namespace vistrel
