// Corners, data regions and the module grid of a Data Matrix candidate: the border lines moved
// onto the centres of the outermost modules, the corner-module centres, the separators between
// data regions and the module-centre table built region by region.
#pragma once

#include "engine/primitives/lines.h"
#include "symbologies/datamatrix/clock/dm_clock_profile.h"

namespace vistrel {

struct EngineContext;
struct DataMatrixWorkArea;

constexpr int kDmGridBuilt = 1;
constexpr int kDmGridSecondRoute = 0;    // separators or centre lines failed
constexpr int kDmGridCornerOutside = -1;
constexpr int kDmGridMeshFailed = -2;

// The data regions of a size: their count (-1 for no ECC200 size), with Q region rows and
// R region columns as the grid lays them out.
int DmRegionLayout(int rows, int columns, int& Q, int& R);

// True when the symbol's rows run along the L side AB and its columns along AD (the mirror
// setting and the L's orientation agree); false for the other way round.
bool DmRowsAlongAB(const EngineContext& ctx);
// From the L sides AB, AD, the clock lines C1 (through D) and C2 (through B) and their tracks
// K1 (DC) and K2 (BC): the corner-module centres into DmCorners and the module grid.
int DmCornersAndGrid(EngineContext& ctx, const LineEquation& AB, const LineEquation& AD, const LineEquation& C1,
                     const LineEquation& C2, DmClockProfile& K1, DmClockProfile& K2);
// Locates the region separators of the symbol with corner-module centres P0 = B, P1 = C,
// P2 = D, P3 = A and fills DmRegionCorners. 1 or 0.
int DmLocateSeparators(EngineContext& ctx, ImagePoint P0, ImagePoint P1, ImagePoint P2, ImagePoint P3,
                       const DmClockProfile& KA, const DmClockProfile& KB);
// Score of the line P1 -> P2 as the centre of an alternating module row or column: low is
// better, 99999 for a line without change along it, -1 when a sample leaves the image.
int DmSeparatorScore(EngineContext& ctx, ImagePoint P1, ImagePoint P2, int offset, int spacing);
// Fills the ModuleGrid region by region from DmRegionCorners; 1, or 0 when a mesh fails.
int DmBuildModuleGrid(EngineContext& ctx);

// Module grid rows [row0, row1] and columns [column0, column1]: the centres that depend on one
// node of DmRegionCorners.
struct DmGridBlock {
    int row0 = 0, row1 = -1, column0 = 0, column1 = -1;
};
// The block of node (i, k); false for a node outside the layout or a block outside the grid.
bool DmNodeBlock(const DataMatrixWorkArea& dm, int i, int k, DmGridBlock& block);
// Rebuilds the region quads around node (i, k) only: on a grid that DmBuildModuleGrid built
// before the node moved, the grid it would build now. 1, or 0 when a mesh fails.
int DmBuildNodeQuads(EngineContext& ctx, int i, int k);

}  // namespace vistrel
