// The module grid laid between two border point lists in the proportions of measured
// timing positions.
#include <gtest/gtest.h>

#include "engine/context.h"
#include "engine/primitives/module_grid_curved.h"

namespace vistrel {
namespace {

// Module (row, column) lies at the reference's proportions along each line; the half unit
// is added before the truncating division, also for negative offsets.
TEST(TimingModuleCoords, ProportionsOfTheReferenceAndRounding) {
    EngineContext ctx;
    constexpr int n = 21;
    ctx.Symbol.SymbolSize = n;
    ImagePoint first[n], last[n], reference[n];
    for (int i = 0; i < n; ++i) {
        reference[i] = {10 * i + (i > 10 ? 5 : 0), 7};  // an irregular spacing, 205 units in all
        first[i] = {1000, 3000 + 100 * i};
        last[i] = {1000 - 14 - 18 * i, 5050 + 100 * i};
    }
    reference[n - 1].x = 200;
    ASSERT_EQ(QrTimingModuleCoords(ctx, 0, first, last, reference), 0);
    const ModuleGridTables& grid = ctx.Grid.ModuleGrid;
    // Line 0, module 1: offset -14 x 10 / 200 = -0.7 rounds to 0; line 1: -32 x 10 / 200 =
    // -1.6 rounds to -1.
    EXPECT_EQ(grid.x[0][1], 1000);
    EXPECT_EQ(grid.x[1][1], 999);
    EXPECT_EQ(grid.y[0][1], 3000 + (10 * 2050 + 100) / 200);
    EXPECT_EQ(grid.y[0][11], 3000 + (115 * 2050 + 100) / 200);
    EXPECT_EQ(grid.y[5][n - 1], last[5].y);
    // Flag 1 writes line i as module column i.
    ASSERT_EQ(QrTimingModuleCoords(ctx, 1, first, last, reference), 0);
    EXPECT_EQ(grid.x[1][0], 1000);
    EXPECT_EQ(grid.x[1][1], 999);
    EXPECT_EQ(grid.y[n - 1][5], last[5].y);
    // A reference whose ends coincide gives nothing to divide by.
    for (ImagePoint& p : reference) p = {77, 77};
    EXPECT_EQ(QrTimingModuleCoords(ctx, 0, first, last, reference), -1);
}

}  // namespace
}  // namespace vistrel
