/*
 * Reads the grey at each module centre of the grid, classifies it as dark or light and packs the
 * data modules, without finder and clock modules, into the bit matrix. The grid must be built
 * first. The greys pass through the shared Sampling state, where the threshold routines are called
 * between the reading and the packing.
 */
#include "symbologies/datamatrix/grid/dm_sample.h"

#include <cmath>
#include <cstring>

#include "engine/context.h"
#include "engine/primitives/module_sampling.h"
#include "engine/primitives/pixel_access.h"
#include "engine/primitives/saturate.h"

namespace vistrel {

bool DmSampleModules(EngineContext& ctx) {
    DataMatrixWorkArea& dm = ctx.DataMatrix;
    ModuleSamplingState& s = ctx.Sampling;
    const ModuleGridTables& grid = ctx.Grid.ModuleGrid;
    const int rows = dm.rows, columns = dm.columns;
    if (rows < 1 || columns < 1 || rows > kGridSide || columns > kGridSide) return false;
    const int maxX = ctx.Geometry.LastColumn32, maxY = ctx.Geometry.LastRow32;
    const GreyRows grey = GreyRows::Working(ctx);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int x = grid.x[r][c], y = grid.y[r][c];
            if (x < 0 || x > maxX || y < 0 || y > maxY) return false;
            const uint8_t g = static_cast<uint8_t>(grey.Within(x >> 5, y >> 5));  // a pixel of the image
            s.ModuleGreys[r][c] = g;
            s.BorderedGreys[r + 2][c + 2] = g;
        }
    int t = 0;
    // The retry flag outlives the call: once the statistics yield no threshold, later calls go
    // straight to classifying without one, until a caller resets the flag to 0.
    if (dm.DmSampleRetry == 1) {
        t = ClassifyModulesLocal(ctx, kStatsKindDataMatrix, 0, 0, 0, columns, rows);
    } else {
        int lo = 0, hi = 0;
        const int threshold = LocalThresholdStats(ctx, kStatsKindDataMatrix, columns, rows, lo, hi);
        if (threshold < 0) {
            dm.DmSampleRetry = 1;
            t = ClassifyModulesLocal(ctx, kStatsKindDataMatrix, 0, 0, 0, columns, rows);
        } else {
            t = ClassifyModulesLocal(ctx, kStatsKindDataMatrix, threshold, lo, hi, columns, rows);
        }
    }

    // The bits below are only ORed in, so the matrix must start at zero.
    std::memset(s.MappingMatrix, 0, sizeof s.MappingMatrix);
    const int periodAcross = dm.regionSize;
    // The rectangles of 8, 12 and 16 rows are one region high.
    const int periodDown = rows == 8 || rows == 12 || rows == 16 ? rows : dm.regionSize;
    if (periodAcross < 3 || periodDown < 3) return false;
    int out = 0, bits = 0;
    // rc and cc count from 1 within a region, whose first and last lines are skipped: 32 rows with
    // a period of 16 leave 2 x 14 = 28.
    for (int r = 0, rc = 1; r < rows; ++r, rc = rc == periodDown ? 1 : rc + 1) {
        if (rc == 1 || rc == periodDown) continue;
        if (out >= kGridSide) return false;
        bits = 0;
        for (int c = 0, cc = 1; c < columns; ++c, cc = cc == periodAcross ? 1 : cc + 1) {
            if (cc == 1 || cc == periodAcross) continue;
            if (bits / 8 >= kMatrixRowBytes) return false;
            // Dark modules become 1, the highest bit first: bit 10 is 0x20 in byte 1.
            if (s.ModuleGreys[r][c] < t) s.MappingMatrix[out][bits / 8] |= static_cast<uint8_t>(0x80 >> (bits % 8));
            ++bits;
        }
        ++out;
    }
    s.MappingRows = out;
    s.MappingColumns = bits;

    if (SymbolInfo* rec = ctx.Source.WorkRecord) {
        const int corners[4][2] = {{rows - 1, 0}, {0, 0}, {rows - 1, columns - 1}, {0, columns - 1}};
        for (int k = 0; k < 4; ++k) {
            (*rec)[14 + 2 * k] = grid.x[corners[k][0]][corners[k][1]] / 32;
            (*rec)[15 + 2 * k] = grid.y[corners[k][0]][corners[k][1]] / 32;
        }
        const double dx = static_cast<double>(grid.x[rows - 1][columns - 1]) - grid.x[rows - 1][0];
        const double dy = static_cast<double>(grid.y[rows - 1][columns - 1]) - grid.y[rows - 1][0];
        const double a = std::atan2(dy, dx) * 180.0 / 3.141592654;
        // Rounds to whole degrees in 0 to 359: -90 becomes 270, while -0.3 becomes 360 and is then
        // wrapped to 0.
        int angle = a >= 0 ? SaturatingTrunc(a + 0.5) : 360 - SaturatingTrunc(0.5 - a);
        if (angle == 360) angle = 0;
        (*rec)[12] = angle;
    }
    return true;
}

}  // namespace vistrel
