// The block maps of image preparation and the area search against plain per-block
// references, on image sizes that are not multiples of the block size and on thresholds
// outside the grey range.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/area_search.h"
#include "engine/area_search_orientation.h"
#include "engine/area_search_regions.h"
#include "engine/context.h"
#include "engine/threshold_map.h"
#include "tests/support/prep_fixtures.h"
#include "tests/support/test_names.h"

namespace vistrel {
namespace {

using testing::ArmMemoryImage;
using testing::BeginAreaRun;
using testing::GreyImage;

// Noise with runs of one grey, so both long runs and dense changes occur.
GreyImage Noise(int w, int h, uint32_t seed) {
    // The seed alone fixes the picture, since the 32-bit state wraps by unsigned overflow and
    // nothing else feeds it. A failing size can be rerun with the same pixels.
    GreyImage image(w, h, 0);
    uint32_t s = seed;
    int value = 128;
    for (auto& p : image.Pixels) {
        s = s * 1664525u + 1013904223u;
        // The top four bits are below 6 in 6 of their 16 values, so a pixel draws a new grey about
        // three times in eight and otherwise repeats the last one, also across row ends.
        if ((s >> 28) < 6) value = static_cast<int>(s >> 8) & 255;
        p = static_cast<uint8_t>(value);
    }
    return image;
}

struct Grid {
    int width, height, resolution, modSize;
};

class BlockMapsAgainstReference : public ::testing::TestWithParam<Grid> {};

// The stages share one context and run in order: the transitions use the thresholds set here, and
// the energy and orientation checks work on the counts left by BlockTransitions. A new stage must
// not disturb maps that a later check still reads.
TEST_P(BlockMapsAgainstReference, ExtremesAndTransitions) {
    const Grid p = GetParam();
    const GreyImage image = Noise(p.width, p.height, static_cast<uint32_t>(p.width * 977 + p.height));
    EngineContext ctx;
    ArmMemoryImage(ctx, image, 4);
    ctx.Run.FilterWindow = 1;
    ASSERT_TRUE(BeginAreaRun(ctx, p.resolution, p.modSize));
    const ImageGeometry& g = ctx.Geometry;
    // A reference, not a copy, so b shows what each later call writes into ctx.Blocks.
    const BlockMaps& b = ctx.Blocks;
    const int R = g.BlockRows, K = g.BlockColumns, e = g.BlockSize;
    auto px = [&](int x, int y) { return static_cast<int>(image.At(x, y)); };

    BlockExtremes(ctx);
    // The last row and column of blocks are not compared, except where the map has only one;
    // max(..., 1) keeps that single block in the test.
    for (int i = 0; i < std::max(R - 1, 1); ++i)
        for (int j = 0; j < std::max(K - 1, 1); ++j) {
            const size_t c = static_cast<size_t>(i) * K + j;
            // The extremes come from one row and one column through the block's middle, not from
            // its whole area. The clamp matters for tiny images: with blocks of 8, a 1 x 1 image
            // would ask for row 4 and gets row 0.
            const int y = std::min(e * i + e / 2, p.height - 1), x = std::min(e * j + e / 2, p.width - 1);
            int hh = 0, hl = 255, vh = 0, vl = 255;
            for (int u = e * j; u <= std::min(e * j + e - 1, p.width - 1); ++u)
                hh = std::max(hh, px(u, y)), hl = std::min(hl, px(u, y));
            for (int v = e * i; v <= std::min(e * i + e - 1, p.height - 1); ++v)
                vh = std::max(vh, px(x, v)), vl = std::min(vl, px(x, v));
            EXPECT_EQ(b.HorizontalMax[c], hh) << i << "," << j;
            EXPECT_EQ(b.HorizontalMin[c], hl) << i << "," << j;
            EXPECT_EQ(b.VerticalMax[c], vh) << i << "," << j;
            EXPECT_EQ(b.VerticalMin[c], vl) << i << "," << j;
        }

    // Thresholds spread over -3..258 with an offset, so some blocks take one colour only.
    uint32_t s = 7;
    for (size_t c = 0; c < static_cast<size_t>(R) * K; ++c) {
        s = s * 1664525u + 1013904223u;
        ctx.Blocks.ThresholdMap[c] = static_cast<int32_t>((s >> 8) % 262) - 3;
    }
    // The lambda t below subtracts the same 2, so both must change together. Effective thresholds
    // run from -5 to 256: below 0 every pixel counts as above, from 255 on none does.
    ctx.Blocks.TransitionOffset = -2;
    // The 77s are stale counts. The reference keeps 0 in the last row and column, so
    // BlockTransitions has to write those blocks too, not just skip them.
    std::fill(ctx.Blocks.HorizontalTransitions.get(), ctx.Blocks.HorizontalTransitions.get() + R * K, 77);
    std::fill(ctx.Blocks.VerticalTransitions.get(), ctx.Blocks.VerticalTransitions.get() + R * K, 77);
    BlockTransitions(ctx);
    std::vector<int> h(static_cast<size_t>(R) * K, 0), v(h.size(), 0);
    auto t = [&](int i, int j) { return b.ThresholdMap[static_cast<size_t>(i) * K + j] - 2; };
    for (int i = 0; i + 1 < R; ++i)
        for (int l = 0; l < 2; ++l) {
            // No colour equals -1, so the first pixel of each scanned line counts as a change. A
            // line of one colour gives 1 to block 0 and 0 to the rest; with two lines per block
            // row, block 0 gets 2.
            int previous = -1;
            for (int j = 0; j + 1 < K; ++j)
                for (int x = e * j; x < e * j + e; ++x) {
                    const int colour = px(x, e * i + l * (e / 2)) > t(i, j);
                    // The previous colour carries over block borders, so a change there belongs to
                    // the block being entered. It may come from the new block's threshold alone,
                    // with equal greys on both sides.
                    h[static_cast<size_t>(i) * K + j] += colour != previous;
                    previous = colour;
                }
        }
    for (int j = 0; j + 1 < K; ++j)
        for (int l = 0; l < 2; ++l) {
            int previous = -1;
            // Here the block row is the inner loop, so the colour carries down a block column
            // instead of along a row.
            for (int i = 0; i + 1 < R; ++i)
                for (int y = e * i; y < e * i + e; ++y) {
                    const int colour = px(e * j + l * (e / 2), y) > t(i, j);
                    v[static_cast<size_t>(i) * K + j] += colour != previous;
                    previous = colour;
                }
        }
    for (size_t c = 0; c < h.size(); ++c) {
        EXPECT_EQ(b.HorizontalTransitions[c], h[c]) << c;
        EXPECT_EQ(b.VerticalTransitions[c], v[c]) << c;
        // The byte maps are expected to hold the low eight bits of the counts.
        EXPECT_EQ(ctx.Linear.TransitionBytesH[c], static_cast<uint8_t>(h[c])) << c;
        EXPECT_EQ(ctx.Linear.TransitionBytesV[c], static_cast<uint8_t>(v[c])) << c;
    }

    // The energy of a counted block is the smoothed sum of both weighted counts, saturated.
    ctx.Run.SymbologyMask = 0x0004;
    // The expected value calls SmoothedBlockValue itself, so this checks the clamp and the
    // placing, not the smoothing: 70000 must be stored as 65535.
    BlockEdgeEnergy(ctx);
    for (int i = 0; i + 1 < R; ++i)
        for (int j = 0; j + 1 < K; ++j)
            EXPECT_EQ(b.EdgeEnergy[static_cast<size_t>(i) * K + j],
                      std::clamp(SmoothedBlockValue(ctx, i, j, 3), 0, 65535)) << i << "," << j;

    // Orientation labels of every block: BlockOrientation, or excluded where too weak.
    SegmentByOrientation(ctx);
    for (int i = 0; i < R; ++i)
        for (int j = 0; j < K; ++j) {
            const size_t c = static_cast<size_t>(i) * K + j;
            const int label = BlockOrientation(ctx, i, j);
            const bool weakH = b.HorizontalTransitions[c] < b.EnergyThreshold;
            const bool weakV = b.VerticalTransitions[c] < b.EnergyThreshold;
            // Labels up to 3 need enough horizontal transitions, 13 to 16 enough vertical ones, 4
            // to 12 either, and higher labels are not excluded. With threshold 6 and counts 4 and
            // 9, label 2 is excluded while 8 and 14 stay.
            const bool weak = label <= 3 ? weakH : label <= 12 ? weakH && weakV : label <= 16 ? weakV : false;
            EXPECT_EQ(b.OrientationLabels[c], weak ? kExcludedLabel : label) << i << "," << j;
        }
}

INSTANTIATE_TEST_SUITE_P(OddSizes, BlockMapsAgainstReference,
                         ::testing::Values(Grid{1, 1, 200, 0}, Grid{31, 33, 200, 0}, Grid{100, 1, 200, 0},
                                           Grid{1, 100, 200, 0}, Grid{47, 95, 200, 0}, Grid{129, 67, 200, 2},
                                           Grid{250, 170, 400, 2}, Grid{240, 240, 200, 0},
                                           Grid{300, 17, 200, 0}, Grid{17, 300, 400, 4}, Grid{600, 40, 200, 0},
                                           Grid{1100, 50, 200, 0}, Grid{2100, 20, 200, 0}),
    [](const auto& info) { return fixtures::TestName(std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "_dpi" + std::to_string(info.param.resolution) + "_mod" + std::to_string(info.param.modSize)); });

// Otsu over every second pixel against the plain search of the largest between-class variance.
TEST(OtsuAgainstReference, WindowsOfOddSizes) {
    for (const auto& [w, hgt] : {std::pair{1, 1}, {31, 33}, {129, 67}, {9, 200}, {240, 240}}) {
        const GreyImage image = Noise(w, hgt, static_cast<uint32_t>(w + 31 * hgt));
        EngineContext ctx;
        ArmMemoryImage(ctx, image, 4);
        ASSERT_TRUE(BeginAreaRun(ctx));
        for (const auto& [x0, y0, x1, y1] : {std::tuple{1, 1, w - 1, hgt - 1}, {0, 0, w, hgt}, {3, 2, w / 2, hgt - 2}}) {
            std::vector<int64_t> counts(256, 0);
            // Both ends are inclusive and the step is 2 each way. In the 9 x 200 image the third
            // window covers columns 3 to 4 and rows 2 to 198, which leaves column 3 and 99
            // samples.
            for (int y = std::max(y0, 0); y <= std::min(y1, hgt - 1); y += 2)
                for (int x = std::max(x0, 0); x <= std::min(x1, w - 1); x += 2) ++counts[image.At(x, y)];
            int64_t n = 0, total = 0;
            for (int k = 0; k < 256; ++k) n += counts[k], total += k * counts[k];
            int best = -1;
            double bestSigma = 0;
            int64_t c = 0, sum = 0;
            for (int k = 0; k < 256 && n > 0; ++k) {
                c += counts[k];
                sum += k * counts[k];
                // With all samples on one side omega is 0 or 1, and the division below would be by
                // zero.
                if (c == 0 || c == n) continue;
                const double omega = static_cast<double>(c) / n, mu = static_cast<double>(sum) / n;
                const double diff = static_cast<double>(total) / n * omega - mu;
                const double sigma = diff * diff / (omega * (1.0 - omega));
                // Strictly greater keeps the lowest grey of a tie. For samples 10 and 20, every k
                // from 10 to 19 gives 2.5 * 2.5 / 0.25 = 25, and the result is 10.
                if (best < 0 || sigma > bestSigma) best = k, bestSigma = sigma;
            }
            // best stays -1 for an empty window or one single grey, as in the 1 x 1 image; the
            // fixed threshold is expected then.
            EXPECT_EQ(OtsuThreshold(ctx, x0, y0, x1, y1), best < 0 ? kFixedThreshold : best)
                << w << "x" << hgt << " " << x0 << "," << y0 << "," << x1 << "," << y1;
        }
    }
}

}  // namespace
}  // namespace vistrel
