// Module grid building: the table of module-centre coordinates (1/32 px) that the module
// sampler reads, and the builders that fill it from a few reliable points: a perspective
// mesh from four corners, an area grid chosen by the outline's distortion class, and a
// mesh along curved edges (module_grid_curved.h). Also the point generators the builders
// and the finder code share.
#pragma once
#include <cstdint>

#include "engine/primitives/lines.h"
#include "engine/primitives/quad_curve.h"

namespace vistrel {

struct EngineContext;

constexpr int kGridSide = 177;  // largest QR symbol: 177 x 177 modules

// Four corners in 1/32 px. Top runs TopLeft -> TopRight, bottom BottomLeft -> BottomRight,
// left TopLeft -> BottomLeft, right TopRight -> BottomRight.
struct CornerQuad {
    ImagePoint TopLeft;
    ImagePoint TopRight;
    ImagePoint BottomRight;
    ImagePoint BottomLeft;
};

// Entry [r][c] of each table is the centre of the module in row r, column c; -1 where
// no builder has written since the area started.
struct ModuleGridTables {
    int32_t x[kGridSide][kGridSide]{};
    int32_t y[kGridSide][kGridSide]{};
    // Rows and columns from 0 that may hold written entries: all that the next clear resets.
    int usedRows = kGridSide, usedColumns = kGridSide;
};

// Records that a builder wrote entries below row `rows` and column `columns`.
inline void MarkModuleGridUsed(ModuleGridTables& g, int rows, int columns) {
    const int r = rows < kGridSide ? rows : kGridSide, c = columns < kGridSide ? columns : kGridSide;
    if (r > g.usedRows) g.usedRows = r;
    if (c > g.usedColumns) g.usedColumns = c;
}

// Edge curves of the area CurvedEdgeMesh grids: across (top, bottom) and down (right, left).
struct AreaCurveSet {
    QuadCurve Top, Bottom, Right, Left;
};

// Grid state held in the engine context.
struct ModuleGridState {
    ModuleGridTables ModuleGrid;
    CornerQuad AreaCorners{};         // the area BuildGridByDistortion grids next
    uint8_t AreaDistortionClass = 0;  // class (0..3) the last BuildGridByDistortion used
    // Module rows along a line down the symbol and module columns along a line across it
    // (written by the curvature models); only their spacing is used here.
    ImagePoint ModuleRowPositions[kGridSide]{};
    ImagePoint ModuleColumnPositions[kGridSide]{};
    AreaCurveSet AreaCurves;
};

constexpr int kMeshKindQr = 1;
constexpr int kMeshKindDataMatrix = 16;

// Sets every entry of both tables to -1.
void ClearModuleGrid(EngineContext& ctx);

// Perspective mesh over a whole symbol (QR: corners are the four corner-module centres) or
// one Data Matrix region (corners are its corner grid points). 1 built, 0 failed.
int BuildMesh(EngineContext& ctx, const CornerQuad& quad, int across, int down, int column,
              int row, int kind);
// 0 when the sides agree within 1 %, then one class per 10 %, 7 from 161 %; -1 for a side <= 0.
int SideRatioClass(int p, int q);
// Evenly spaced points, both ends included: n points (inclusive 0) or n + 1 (inclusive 1).
// Returns 0, or -1 (nothing written) for n < 0, or n = 0 with inclusive 0.
int InterpolatePoints(int x1, int y1, int x2, int y2, int n, int* xs, int* ys, int inclusive);

// Distortion class of AreaCorners: +1 when bottom and top differ by 2 % or more, +2 when
// right and left do. Writes the side lengths; -1 when a side is 0.
int OutlineDistortion(EngineContext& ctx, int& bottom, int& top, int& right, int& left);
// The same test on the reference cell of the QR alignment grid for the current area.
int AlignCellDistortion(EngineContext& ctx, int& bottom, int& top, int& right, int& left);
// Grids AreaCorners (cols x rows points, both edges counted) into the grid from
// (row0, column0). 0 built, -1 failed.
int BuildGridByDistortion(EngineContext& ctx, int cols, int rows, int row0, int column0);
// n evenly spaced grid points from (x1, y1) to (x2, y2) into grid row `row` from `column`
// (negative row or column count as 0). 0, or -1 (nothing written) when n < 2 or the line
// leaves the grid.
int FillModuleGridLine(EngineContext& ctx, int x1, int y1, int x2, int y2, int n, int row,
                       int column);

// c + 1 values of one coordinate from a to b (axis 0 x, 1 y): a value whose pixel lies
// outside the image on that axis is written as 0. -1 (nothing written) when c < 1.
int LineSamplePoints(EngineContext& ctx, int a, int b, int c, int* out, int axis);

}  // namespace vistrel
