// Rebuilding the region quads around one moved node gives the grid a full rebuild gives.
#include <gtest/gtest.h>

#include <memory>

#include "engine/context.h"
#include "symbologies/datamatrix/grid/dm_grid.h"

namespace vistrel {
namespace {

void ExpectNodeRebuildMatchesFull(int rows, int columns) {
    auto ctx = std::make_unique<EngineContext>();
    DataMatrixWorkArea& dm = ctx->DataMatrix;
    dm.rows = rows, dm.columns = columns;
    int Q = 0, R = 0;
    ASSERT_GT(DmRegionLayout(rows, columns, Q, R), 0);
    // A skewed lattice of nodes, 1/32 px, some 12 px per region.
    for (int i = 0; i <= Q; ++i)
        for (int k = 0; k <= R; ++k)
            dm.DmRegionCorners[i][k] = ImagePoint{32 * (20 + 12 * k * columns / R / 10 + 3 * i) + 5 * i * k,
                                                  32 * (20 + 12 * i * rows / Q / 10 + k) - 7 * k};
    ASSERT_EQ(DmBuildModuleGrid(*ctx), 1);
    auto full = std::make_unique<ModuleGridTables>();
    for (int i = 0; i <= Q; ++i)
        for (int k = 0; k <= R; ++k) {
            dm.DmRegionCorners[i][k].x += 37 + 11 * i;
            dm.DmRegionCorners[i][k].y -= 21 + 5 * k;
            ASSERT_EQ(DmBuildNodeQuads(*ctx, i, k), 1);
            const ModuleGridTables part = ctx->Grid.ModuleGrid;
            ASSERT_EQ(DmBuildModuleGrid(*ctx), 1);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c) {
                    ASSERT_EQ(part.x[r][c], ctx->Grid.ModuleGrid.x[r][c]) << i << k << " " << r << "," << c;
                    ASSERT_EQ(part.y[r][c], ctx->Grid.ModuleGrid.y[r][c]) << i << k << " " << r << "," << c;
                }
        }
}

TEST(DmNodeQuads, MatchTheFullRebuild) {
    ExpectNodeRebuildMatchesFull(88, 88);  // 4 x 4 regions
    ExpectNodeRebuildMatchesFull(32, 32);  // 2 x 2
    ExpectNodeRebuildMatchesFull(16, 48);  // two regions side by side
}

}  // namespace
}  // namespace vistrel
