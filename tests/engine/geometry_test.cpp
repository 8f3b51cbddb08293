/*
 * Checks the block grid worked out from resolution, module size and image size, and the life of
 * the work buffers built on it. SetupDecodeGeometry has to run before AllocateWorkBuffers, because
 * the block counts it stores set the spacing of the row tables. Allocation reports kSrcBuffers on
 * success and 0 otherwise, and freeing must return the context to its earlier source state.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/context.h"
#include "engine/geometry.h"
#include "tests/support/test_names.h"

namespace vistrel {
namespace {

// The first line holds the inputs, the second the geometry expected from them.
struct GeometryCase {
    int resolution, modSize, width, height;
    int blockSize, blockShift, blockColumns, blockRows, lineStep;
};

class GeometryTable : public ::testing::TestWithParam<GeometryCase> {};

// The block size is a power of two with BlockShift as its exponent, and partly filled blocks
// count: 480 rows in blocks of 128 give 3.75, so 4 block rows.
TEST_P(GeometryTable, BlockGridAndLineStep) {
    const GeometryCase& c = GetParam();
    auto ctx = std::make_unique<EngineContext>();
    ctx->Settings.Resolution = c.resolution;
    ctx->Run.RunModSize = c.modSize;
    ctx->Settings.MemSizeX[0] = c.width;
    ctx->Settings.MemSizeY[0] = c.height;
    SetupDecodeGeometry(*ctx);
    const ImageGeometry& g = ctx->Geometry;
    EXPECT_EQ(g.BlockSize, c.blockSize);
    EXPECT_EQ(g.BlockShift, c.blockShift);
    EXPECT_EQ(g.BlockColumns, c.blockColumns);
    EXPECT_EQ(g.BlockRows, c.blockRows);
    EXPECT_EQ(ctx->Run.QrLineStep, c.lineStep);
    // The last column is kept in 32nds of a pixel: width 640 gives 639 x 32 = 20448. The last row
    // is in whole pixels.
    EXPECT_EQ(g.LastColumn32, (c.width - 1) * 32);
    EXPECT_EQ(g.LastRow, c.height - 1);
}

// The four entries with 4800 and module size 4 share line step 66 from 1 x 1 up to 8192 x 10240,
// so the step does not depend on the image size.
INSTANTIATE_TEST_SUITE_P(
    Resolutions, GeometryTable,
    ::testing::Values(
        GeometryCase{200, 2, 640, 480, 32, 5, 20, 15, 1},
        GeometryCase{4800, 4, 640, 480, 512, 9, 2, 1, 66},      // one block would cover it all
        GeometryCase{600, 4, 20, 20, 16, 4, 2, 2, 8},           // tiny image: 16 whatever the table
        GeometryCase{4800, 4, 4100, 100, 1024, 10, 5, 1, 66},   // table value kept when below m
        GeometryCase{199, 4, 640, 480, 16, 4, 40, 30, 1},       // class 0
        GeometryCase{4799, 0, 640, 480, 128, 7, 5, 4, 4},       // class 10
        GeometryCase{1000, 4, 5000, 9000, 256, 8, 20, 36, 13},
        GeometryCase{4800, 4, 8192, 10240, 1024, 10, 8, 10, 66},
        GeometryCase{4800, 4, 1, 1, 16, 4, 1, 1, 66}),
    [](const auto& info) { return fixtures::TestName(info.index, "dpi" + std::to_string(info.param.resolution) + "_mod" + std::to_string(info.param.modSize) + "_" + std::to_string(info.param.width) + "x" + std::to_string(info.param.height)); });

// The caller owns the pixels and must keep them alive and unresized while the context is in use.
// AreaImage is set by hand because no Start runs here.
std::unique_ptr<EngineContext> ContextWithImage(std::vector<uint8_t>& pixels, int w, int h) {
    auto ctx = std::make_unique<EngineContext>();
    pixels.assign(static_cast<size_t>(w) * h, 255);
    ctx->Source.Image = ctx->Source.AreaImage = pixels.data();
    ctx->Settings.MemSizeX[0] = w;
    ctx->Settings.MemSizeY[0] = h;
    ctx->Status.SourceWord[0] = kSrcComplete;
    SetupDecodeGeometry(*ctx);
    return ctx;
}

TEST(WorkBuffers, AllocateFillsRowTablesAndFreeReleasesOnce) {
    std::vector<uint8_t> pixels;
    auto ctx = ContextWithImage(pixels, 100, 60);
    ASSERT_EQ(AllocateWorkBuffers(*ctx), kSrcBuffers);
    const ImageGeometry& g = ctx->Geometry;
    ASSERT_TRUE(g.ImageRows);
    EXPECT_EQ(g.ImageRows[0], pixels.data());
    EXPECT_EQ(g.ImageRows[59], pixels.data() + 59 * 100);
    EXPECT_EQ(ctx->Blocks.BlockCount, g.BlockColumns * g.BlockRows);
    EXPECT_EQ(ctx->Blocks.ThresholdRows[1], ctx->Blocks.ThresholdMap.get() + g.BlockColumns);
    // Each boundary list has room for BlockCount entries, so list 20 starts at 20 times that
    // count.
    EXPECT_EQ(ctx->Blocks.BoundaryXList[20], ctx->Blocks.BoundaryX.get() + 20 * ctx->Blocks.BlockCount);
    EXPECT_EQ(g.RegionBoundaryLimit, (g.BlockRows + g.BlockColumns) * 16);
    FreeWorkBuffers(*ctx);
    EXPECT_FALSE(g.ImageRows);
    EXPECT_FALSE(ctx->Blocks.ThresholdMap);
    EXPECT_EQ(ctx->Status.SourceWord[0] & kSrcBuffers, 0u);
    FreeWorkBuffers(*ctx);  // a second call releases nothing and does not fault
    // The exact value shows that freeing takes away the buffer bit and leaves the image bits
    // alone.
    EXPECT_EQ(ctx->Status.SourceWord[0], kSrcComplete);
}

TEST(WorkBuffers, MissingHeightAllocatesNothing) {
    std::vector<uint8_t> pixels;
    auto ctx = ContextWithImage(pixels, 100, 60);
    // MemSizeY still holds 60, so it is the missing height bit and not the size that stops the
    // allocation.
    ctx->Status.SourceWord[0] = kSrcWidth | kSrcImage;
    EXPECT_EQ(AllocateWorkBuffers(*ctx), 0u);
    EXPECT_FALSE(ctx->Geometry.ImageRows);
    EXPECT_FALSE(ctx->Blocks.ThresholdMap);
}

TEST(WorkBuffers, RefusedAllocationReleasesEverything) {
    std::vector<uint8_t> pixels;
    auto ctx = ContextWithImage(pixels, 100, 60);
    // Being static, the counter needs no capture in the hook, but it keeps its value if the test
    // is repeated and so is reset below.
    static int calls;
    calls = 0;
    ctx->AllocationHook = [](size_t) { return ++calls < 10; };  // the tenth array fails
    EXPECT_EQ(AllocateWorkBuffers(*ctx), 0u);
    // Arrays from different groups are checked, since the nine already granted must be released
    // too.
    EXPECT_FALSE(ctx->Geometry.ImageRows);
    EXPECT_FALSE(ctx->Geometry.WorkingRows);
    EXPECT_FALSE(ctx->Linear.ScanGrey);
    EXPECT_EQ(ctx->Status.SourceWord[0] & kSrcBuffers, 0u);
}

}  // namespace
}  // namespace vistrel
