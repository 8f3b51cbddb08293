/*
 * Checks how single pixels are read as grey values or as black and white, where 0 is dark and 255
 * light. Grey comes from the image rows, and the binary readers compare it with a block's map
 * entry plus an offset, or with a threshold passed in. Each test builds a small image, adjusts the
 * context behind it and reads pixels back, with emphasis on edges, equality and absent buffers.
 */
#include <gtest/gtest.h>

#include "engine/primitives/pixel_access.h"
#include "tests/primitives/test_image.h"
#include "tests/support/test_names.h"

namespace vistrel {
namespace {

using testing_support::TestImage;

TEST(PixelAccess, OutsideReadsLightExceptGreyAtOrDark) {
    TestImage img(20, 10, 7);
    EngineContext& ctx = img.ctx();
    EXPECT_EQ(GreyAt(ctx, 19, 9), 7);
    EXPECT_EQ(GreyAtOrDark(ctx, 19, 9), 7);
    EXPECT_EQ(WorkingGreyAt(ctx, 19, 9), 7);
    // One step beyond each of the four edges; the last valid pixel, (19, 9), is read above.
    for (auto [x, y] : {std::pair{20, 0}, {0, 10}, {-1, 0}, {0, -1}}) {
        EXPECT_EQ(GreyAt(ctx, x, y), 255) << x << "," << y;
        EXPECT_EQ(GreyAtOrDark(ctx, x, y), 0) << x << "," << y;
        EXPECT_EQ(WorkingGreyAt(ctx, x, y), 255);
        EXPECT_EQ(BinaryAt(ctx, x, y), 255);
        // An offset of 1000, like the threshold of 255 below, would turn any stored grey dark, so
        // 255 here shows that the bounds decide before the threshold does.
        EXPECT_EQ(BinaryAtOffset(ctx, x, y, 1000), 255);
        EXPECT_EQ(BinaryAtThreshold(ctx, x, y, 255), 255);
        EXPECT_EQ(BinaryAtNotBelow(ctx, x, y), 255);
    }
}

TEST(PixelAccess, SubpixelCoordinatesFloorToTheirPixel) {
    TestImage img(4, 4, 0);
    EngineContext& ctx = img.ctx();
    // Dividing by 32 with truncation would map -31..-1 to pixel 0, which is dark in this image.
    // Only rounding down gives pixel -1, outside, and so 255.
    for (int v = -31; v <= -1; ++v) {
        EXPECT_EQ(GreyAtSubpixel(ctx, v, 0), 255) << v;
        EXPECT_EQ(GreyAtSubpixel(ctx, 0, v), 255) << v;
        EXPECT_EQ(BinaryAtSubpixel(ctx, v, 0), 255) << v;
    }
    EXPECT_EQ(GreyAtSubpixel(ctx, 31, 31), 0);
    EXPECT_EQ(BinaryAtSubpixel(ctx, 31, 31), 0);
    img.Set(1, 2, 99);
    // Pixel (1, 2) covers x 32..63 and y 64..95 in 1/32 pixel; both extreme corners must read it.
    EXPECT_EQ(GreyAtSubpixel(ctx, 32, 64), 99);
    EXPECT_EQ(GreyAtSubpixel(ctx, 63, 95), 99);
    EXPECT_EQ(GreyAtSubpixel(ctx, 4 * 32, 0), 255);
}

// The threshold is map + offset. BinaryAt is dark for grey <= threshold, BinaryAtNotBelow only for
// grey < threshold: grey 105 with 100 + 5 is dark for the first and light for the second.
struct ThresholdCase {
    int grey, map, offset;
    int binaryAt, notBelow;  // BinaryAt / BinaryAtOffset and BinaryAtNotBelow
};

class BinaryThreshold : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(BinaryThreshold, SideOfTheThreshold) {
    const ThresholdCase c = GetParam();
    TestImage img(16, 16, static_cast<uint8_t>(c.grey));
    EngineContext& ctx = img.ctx();
    img.SetBlockThreshold(0, 0, c.map);
    // BinaryAt takes the offset from the context, BinaryAtOffset from its argument, so both get
    // the same value for one expected result.
    ctx.Blocks.BinaryOffset = c.offset;
    EXPECT_EQ(BinaryAt(ctx, 3, 3), c.binaryAt);
    EXPECT_EQ(BinaryAtSubpixel(ctx, 3 * 32 + 5, 3 * 32), c.binaryAt);
    EXPECT_EQ(BinaryAtOffset(ctx, 3, 3, c.offset), c.binaryAt);
    EXPECT_EQ(BinaryAtNotBelow(ctx, 3, 3), c.notBelow);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BinaryThreshold,
    ::testing::Values(ThresholdCase{100, 100, 0, 0, 255},    // equal: dark, but light for NotBelow
                      ThresholdCase{99, 100, 0, 0, 0},
                      ThresholdCase{101, 100, 0, 255, 255},
                      ThresholdCase{100, 100, -1, 255, 255},  // negative offset: at map reads light
                      ThresholdCase{105, 100, 5, 0, 255},
                      ThresholdCase{0, 10, -20, 255, 255},    // threshold below 0: all light
                      ThresholdCase{255, 250, 10, 0, 0}),
    [](const auto& info) { return fixtures::TestName(info.index, "grey" + std::to_string(info.param.grey) + "_map" + std::to_string(info.param.map) + "_offset" + std::to_string(info.param.offset)); });    // above 255: all dark

TEST(PixelAccess, FixedThresholdUsesNoMap) {
    TestImage img(8, 8, 50);
    EngineContext& ctx = img.ctx();
    // A map entry of 0 would make grey 50 light; reading dark at threshold 50 shows that the map
    // is not consulted.
    img.SetBlockThreshold(0, 0, 0);
    EXPECT_EQ(BinaryAtThreshold(ctx, 1, 1, 50), 0);
    EXPECT_EQ(BinaryAtThreshold(ctx, 1, 1, 49), 255);
}

TEST(PixelAccess, BlocksShareOneMapEntry) {
    TestImage img(40, 20, 100, 4);  // 16-pixel blocks: 3 x 2
    EngineContext& ctx = img.ctx();
    // Grey is 100 everywhere, so a block reads dark with entry 200 and light with entry 50.
    img.SetBlockThreshold(0, 0, 200);
    img.SetBlockThreshold(1, 0, 50);
    img.SetBlockThreshold(2, 1, 200);
    EXPECT_EQ(BinaryAt(ctx, 0, 0), 0);
    EXPECT_EQ(BinaryAt(ctx, 15, 15), 0);
    EXPECT_EQ(BinaryAt(ctx, 16, 0), 255);  // x = e is the next block column
    EXPECT_EQ(BinaryAt(ctx, 31, 15), 255);
    EXPECT_EQ(BinaryAt(ctx, 39, 19), 0);   // partial last block
    EXPECT_EQ(BinaryAt(ctx, 15, 16), 0);   // block row 1 keeps the default 128
}

TEST(PixelAccess, MissingImageOrMapReadsLight) {
    TestImage img(8, 8, 0);
    EngineContext& ctx = img.ctx();
    // The map goes first: grey reads need only the rows and still return the stored 0, while
    // binary reads already turn light. Releasing the rows afterwards then affects the grey readers
    // too.
    ctx.Blocks.ThresholdMap.Release();
    EXPECT_EQ(BinaryAt(ctx, 1, 1), 255);
    EXPECT_EQ(GreyAt(ctx, 1, 1), 0);
    ctx.Geometry.ImageRows.Release();
    EXPECT_EQ(GreyAt(ctx, 1, 1), 255);
    EXPECT_EQ(GreyAtOrDark(ctx, 1, 1), 0);
    EXPECT_EQ(BinaryAtThreshold(ctx, 1, 1, 255), 255);
}

}  // namespace
}  // namespace vistrel
