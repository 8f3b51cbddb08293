#include "engine/threshold_map.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/context.h"
#include "engine/image_prep.h"
#include "engine/primitives/pixel_access.h"
#include "tests/support/prep_fixtures.h"
#include "tests/support/test_names.h"

namespace vistrel {
namespace {

using testing::ArmMemoryImage;
using testing::BeginAreaRun;
using testing::GreyImage;

struct Preparation {
    int mode = 0;
    int threshold = 128;
    int resolution = 200;
    int modSize = 2;
    int greyLevelFlag = 1;
};

// Prepares area 0 over the image (which must outlive the context) as an area run does.
std::unique_ptr<EngineContext> Prepared(const GreyImage& image, const Preparation& p) {
    auto ctx = std::make_unique<EngineContext>();
    ArmMemoryImage(*ctx, image, 4);
    ctx->Run.RunDigitizeMode = p.mode;
    ctx->Run.RunDigiThreshold = p.threshold;
    ctx->Run.GreyLevelFlag = p.greyLevelFlag;
    ctx->Run.FilterWindow = 1;
    EXPECT_TRUE(BeginAreaRun(*ctx, p.resolution, p.modSize));
    PrepareImage(*ctx);
    return ctx;
}

int Threshold(const EngineContext& ctx, int row, int column) {
    return ctx.Blocks.ThresholdMap[static_cast<size_t>(row) * ctx.Geometry.BlockColumns + column];
}

void ExpectOffsets(const EngineContext& ctx, int binary, int contrast, int transition, int second) {
    EXPECT_EQ(ctx.Blocks.BinaryOffset, binary);
    EXPECT_EQ(ctx.Blocks.BinaryOffset16, binary);
    EXPECT_EQ(ctx.Blocks.ContrastBinaryOffset, contrast);
    EXPECT_EQ(ctx.Blocks.TransitionOffset, transition);
    EXPECT_EQ(ctx.DataMatrix.SecondBinaryOffset, second);
}

TEST(ThresholdMap, UniformImageLocalMode) {
    const GreyImage image(200, 200, 200);
    auto ctx = Prepared(image, {});
    const int R = ctx->Geometry.BlockRows, K = ctx->Geometry.BlockColumns;
    ASSERT_EQ(R, 7);
    for (int r = 1; r <= R - 3; ++r)
        for (int k = 1; k <= K - 3; ++k) EXPECT_EQ(Threshold(*ctx, r, k), 197) << r << "," << k;
    EXPECT_EQ(ctx->Blocks.ContrastHistogram[0], (R - 1) * (K - 1));
    for (int b = 1; b < kContrastBins; ++b) EXPECT_EQ(ctx->Blocks.ContrastHistogram[b], 0);
    ExpectOffsets(*ctx, 0, 0, 0, 0);
}

// Every block one grey value: the local thresholds of a grid too small to smooth are the
// measured maxima, the last row and column copied from the ones before.
TEST(ThresholdMap, SmallGridIsNotSmoothed) {
    GreyImage image(640, 128, 0);
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) image.At(x, y) = static_cast<uint8_t>(20 + 10 * (x / 32) + 3 * (y / 32));
    auto ctx = Prepared(image, {});
    ASSERT_EQ(ctx->Geometry.BlockRows, 4);
    ASSERT_EQ(ctx->Geometry.BlockColumns, 20);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 20; ++k)
            EXPECT_EQ(Threshold(*ctx, r, k), 20 + 10 * std::min(k, 18) + 3 * std::min(r, 2)) << r << "," << k;
}

TEST(ThresholdMap, FixedThresholdMode) {
    GreyImage image(100, 100, 255);
    image.At(5, 5) = 100;
    image.At(6, 5) = 101;
    auto ctx = Prepared(image, {2, 100});
    for (int c = 0; c < ctx->Blocks.BlockCount; ++c) EXPECT_EQ(ctx->Blocks.ThresholdMap[c], 100);
    ExpectOffsets(*ctx, 0, ctx->Blocks.ContrastBinaryOffset, 0, 0);
    EXPECT_EQ(BinaryAt(*ctx, 5, 5), 0);
    EXPECT_EQ(BinaryAt(*ctx, 6, 5), 255);
}

TEST(ThresholdMap, BilevelImageIgnoresTheModeAndEveryOffset) {
    GreyImage image(300, 300, 255);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) image.At(x, y) = ((x / 3 + y / 5) % 2) ? 0 : 255;
    for (int mode : {0, 1, 2}) {
        auto ctx = std::make_unique<EngineContext>();
        ArmMemoryImage(*ctx, image, 4);
        ctx->Run.RunDigitizeMode = mode;
        ctx->Run.RunDigiThreshold = 30;
        ctx->Run.GreyLevelFlag = 0;
        ctx->Blocks.ContrastBinaryOffset = -50;  // from an earlier grey image
        ASSERT_TRUE(BeginAreaRun(*ctx));
        PrepareImage(*ctx);
        for (int c = 0; c < ctx->Blocks.BlockCount; ++c) EXPECT_EQ(ctx->Blocks.ThresholdMap[c], 128);
        ExpectOffsets(*ctx, 0, 0, 0, 0);
    }
}

// Columns alternating 200 and 160: every block has contrast 40, so t = 40. The large image
// puts more blocks into one contrast bin than a 16-bit count holds.
struct StripeCase {
    int size, resolution;
};
class ContrastOffsetsOfStripes : public ::testing::TestWithParam<StripeCase> {};

TEST_P(ContrastOffsetsOfStripes, MeanContrastFortyGivesTheStatedOffsets) {
    const StripeCase c = GetParam();
    GreyImage image(c.size, c.size, 200);
    for (int y = 0; y < c.size; ++y)
        for (int x = 1; x < c.size; x += 2) image.At(x, y) = 160;
    auto local = Prepared(image, {0, 128, c.resolution});
    EXPECT_EQ(local->Blocks.ContrastHistogram[10], (local->Geometry.BlockRows - 1) * (local->Geometry.BlockColumns - 1));
    ExpectOffsets(*local, -24, -24, -30, -16);
    auto otsu = Prepared(image, {1, 128, c.resolution});
    ExpectOffsets(*otsu, 0, -24, 0, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ContrastOffsetsOfStripes,
                         ::testing::Values(StripeCase{320, 200}, StripeCase{3000, 100}),
    [](const auto& info) { return fixtures::TestName(std::to_string(info.param.size) + "px_dpi" + std::to_string(info.param.resolution)); });

TEST(ThresholdMap, OtsuFirstBestSplitAndFixedAnswerWithoutOne) {
    GreyImage halves(40, 30, 200);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 20; ++x) halves.At(x, y) = 10;
    auto ctx = Prepared(halves, {1});
    EXPECT_EQ(OtsuThreshold(*ctx, 1, 1, 39, 29), 10);
    EXPECT_EQ(Threshold(*ctx, 0, 0), 10);

    const GreyImage uniform(40, 30, 77);
    EXPECT_EQ(OtsuThreshold(*Prepared(uniform, {1}), 1, 1, 39, 29), kFixedThreshold);
    const GreyImage column(1, 30, 50);  // x from 1 to 0: no sample
    auto thin = Prepared(column, {1});
    EXPECT_EQ(OtsuThreshold(*thin, 1, 1, 0, 29), kFixedThreshold);
    EXPECT_EQ(Threshold(*thin, 0, 0), kFixedThreshold);
}

// 640 x 480 at Resolution 4800, ModSize 4 has a 2 x 1 block grid (and its transpose 1 x 2):
// the only block row or column is measured, not read past.
TEST(ThresholdMap, SingleBlockRowOrColumn) {
    for (bool transposed : {false, true}) {
        GreyImage image(transposed ? 480 : 640, transposed ? 640 : 480, 0);
        for (int y = 0; y < image.Height; ++y)
            for (int x = 0; x < image.Width; ++x)
                image.At(x, y) = static_cast<uint8_t>((transposed ? y : x) * 200 / 639);
        auto ctx = Prepared(image, {0, 128, 4800, 4});
        ASSERT_EQ(ctx->Geometry.BlockSize, 512);
        ASSERT_EQ(ctx->Blocks.BlockCount, 2);
        // The brightest pixel on the centre lines of the first block: x (or y) = 511.
        EXPECT_EQ(ctx->Blocks.ThresholdMap[0], 511 * 200 / 639) << transposed;
        EXPECT_EQ(ctx->Blocks.ThresholdMap[1], 511 * 200 / 639) << transposed;
        EXPECT_LE(ctx->Blocks.BinaryOffset, 0);
    }
}

TEST(ThresholdMap, OnePixelWideImage) {
    GreyImage image(1, 50, 0);
    for (int y = 0; y < 50; ++y) image.At(0, y) = static_cast<uint8_t>(100 + y);
    auto ctx = Prepared(image, {0});
    ASSERT_EQ(ctx->Geometry.BlockColumns, 1);
    // Block 0 is rows 0..31 (the block size is 32): its brightest pixel is 131; block 1 copies it.
    EXPECT_EQ(ctx->Blocks.ThresholdMap[0], 131);
    EXPECT_EQ(ctx->Blocks.ThresholdMap[1], 131);
}

}  // namespace
}  // namespace vistrel
