/*
 * Checks the box mean filter on its own and inside whole area runs. Filtered drives
 * UseFilteredCopy and BoxFilter directly and serves as the reference for the area runs that do
 * filter. In those, SetStart reaches CaptureImage through a reader hook, and the rows it saw are
 * compared afterwards through two shared vectors. Expected values rest on shift formulas in place
 * of a division by k * k. A pixel changes only if its window fits with one further column to the
 * right and one further row below.
 */
#include "engine/mean_filter.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/context.h"
#include "engine/driver.h"
#include "engine/image_prep.h"
#include "tests/support/prep_fixtures.h"

namespace vistrel {
namespace {

using testing::ArmMemoryImage;
using testing::BeginAreaRun;
using testing::GreyImage;

// Filters a copy of the image with window k, as PrepareImage does, and returns the result.
GreyImage Filtered(const GreyImage& image, int k) {
    auto ctx = std::make_unique<EngineContext>();
    ArmMemoryImage(*ctx, image, 4);
    ctx->Run.FilterWindow = k;
    EXPECT_TRUE(BeginAreaRun(*ctx));
    GreyImage out = image;
    // Radius 0 means the window does not filter. Returning here matters because FilteredImage has
    // not been set up on this path and must not be read.
    if (MeanFilterRadius(k) == 0) return out;
    EXPECT_EQ(UseFilteredCopy(*ctx), 0);
    BoxFilter(*ctx, 0, image.Width - 1, 0, image.Height - 1, k);
    const uint8_t* copy = ctx->MeanFilter.FilteredImage.get();
    out.Pixels.assign(copy, copy + image.Pixels.size());
    return out;
}

int ChangedPixels(const GreyImage& a, const GreyImage& b) {
    int n = 0;
    for (size_t i = 0; i < a.Pixels.size(); ++i) n += a.Pixels[i] != b.Pixels[i];
    return n;
}

// A (k + 1)-square image of grey 255 has one filtered pixel: N(255 k k), clamped to 255.
TEST(MeanFilter, NormalisationOfAFullWindowForEveryWindow) {
    // Indexed by radius, with entry 0 unused. For r = 1 the sum is 255 * 9 = 2295, and (2295 >> 3)
    // - (2295 >> 6) = 286 - 35 = 251. Entries above 255 are the values before clamping.
    const int full[51] = {0,   251, 248, 243, 241, 256, 252, 252, 252, 268, 246, 247, 234,
                          271, 235, 253, 255, 267, 255, 236, 235, 244, 252, 258, 261, 243,
                          262, 235, 252, 243, 259, 262, 263, 245, 259, 274, 249, 263, 277,
                          242, 255, 267, 252, 264, 261, 265, 269, 245, 256, 267, 238};
    for (int r = 1; r <= 50; ++r) {
        const int k = 2 * r + 1;
        const GreyImage out = Filtered(GreyImage(k + 1, k + 1, 255), k);
        EXPECT_EQ(out.At(r, r), std::min(full[r], 255)) << "k " << k;
        // A result clamped to 255 equals the source pixel, so it counts as unchanged; a smaller
        // one is the single difference.
        EXPECT_EQ(ChangedPixels(GreyImage(k + 1, k + 1, 255), out), full[r] < 255 ? 1 : 0) << "k " << k;
    }
}

TEST(MeanFilter, WindowsThatDoNotFilterLeaveTheImageUnchanged) {
    std::mt19937 rng(7);
    GreyImage noise(101, 120, 0);
    for (auto& p : noise.Pixels) p = static_cast<uint8_t>(rng());
    EXPECT_EQ(ChangedPixels(noise, Filtered(noise, 1)), 0);    // RemoveNoise 0
    EXPECT_EQ(ChangedPixels(noise, Filtered(noise, 4)), 0);    // even
    EXPECT_EQ(ChangedPixels(noise, Filtered(noise, 103)), 0);  // above 101
    EXPECT_EQ(ChangedPixels(noise, Filtered(noise, 101)), 0);  // smaller than 102 across
}

TEST(MeanFilter, OnlyInteriorPixelsChange) {
    GreyImage three(3, 3, 0);
    GreyImage four(4, 4, 0);
    for (int i = 0; i < 9; ++i) three.Pixels[i] = static_cast<uint8_t>(20 * i);
    for (int i = 0; i < 16; ++i) four.Pixels[i] = static_cast<uint8_t>(15 * i);
    EXPECT_EQ(ChangedPixels(three, Filtered(three, 3)), 0);
    const GreyImage out = Filtered(four, 3);
    EXPECT_EQ(ChangedPixels(four, out), 1);
    const int s = 0 + 15 + 30 + 60 + 75 + 90 + 120 + 135 + 150;
    // s is 675, so the result is 84 - 10 = 74. The source pixel was 75, which is why exactly one
    // pixel differs.
    EXPECT_EQ(out.At(1, 1), (s >> 3) - (s >> 6));
}

TEST(MeanFilter, DarkPixelInAGreyField) {
    GreyImage field(12, 10, 200);
    field.At(5, 4) = 0;
    const GreyImage out = Filtered(field, 3);
    for (int y = 0; y < field.Height; ++y) {
        for (int x = 0; x < field.Width; ++x) {
            int expected = field.At(x, y);  // first row and column, last two rows and columns
            // A window of nine 200s sums to 1800 and gives 225 - 28 = 197. One that holds the dark
            // pixel sums to 1600 and gives 200 - 25 = 175.
            if (x >= 1 && x < field.Width - 2 && y >= 1 && y < field.Height - 2)
                expected = (std::abs(x - 5) <= 1 && std::abs(y - 4) <= 1) ? 175 : 197;
            EXPECT_EQ(out.At(x, y), expected) << x << "," << y;
        }
    }
}

// The running sums and the ring of saved rows against a direct window sum.
TEST(MeanFilter, RunningSumsMatchDirectWindowSums) {
    struct Window {
        int k;
        int (*n)(int);
    };
    // Each shift truncates separately, so the pairs must not be merged into one multiplication.
    // They approximate 1/9 by 7/64, 1/25 by 5/128 and 1/49 by 5/256, which leaves a flat area
    // slightly darker.
    const Window windows[] = {{3, [](int s) { return (s >> 3) - (s >> 6); }},
                              {5, [](int s) { return (s >> 5) + (s >> 7); }},
                              {7, [](int s) { return (s >> 6) + (s >> 8); }}};
    std::mt19937 rng(11);
    GreyImage noise(37, 23, 0);
    for (auto& p : noise.Pixels) p = static_cast<uint8_t>(rng());
    for (const Window& w : windows) {
        const int r = w.k / 2;
        const GreyImage out = Filtered(noise, w.k);
        for (int y = 0; y < noise.Height; ++y) {
            for (int x = 0; x < noise.Width; ++x) {
                int expected = noise.At(x, y);
                if (x >= r && x < noise.Width - 1 - r && y >= r && y < noise.Height - 1 - r) {
                    int s = 0;
                    for (int dy = -r; dy <= r; ++dy)
                        for (int dx = -r; dx <= r; ++dx) s += noise.At(x + dx, y + dy);
                    expected = std::min(255, w.n(s));
                }
                ASSERT_EQ(out.At(x, y), expected) << "k " << w.k << " at " << x << "," << y;
            }
        }
    }
}

// What the readers see of the image: captured when the dispatcher starts.
std::vector<uint8_t> g_seenRows, g_seenWorkingRows;

// Runs in place of a reader during SetStart. Rows are copied through their pointers, and clearing
// first keeps an earlier run's rows out of the result.
int CaptureImage(EngineContext& ctx) {
    const ImageGeometry& g = ctx.Geometry;
    g_seenRows.clear();
    g_seenWorkingRows.clear();
    for (int y = 0; y < g.ImageHeight; ++y) {
        g_seenRows.insert(g_seenRows.end(), g.ImageRows[y], g.ImageRows[y] + g.ImageWidth);
        g_seenWorkingRows.insert(g_seenWorkingRows.end(), g.WorkingRows[y], g.WorkingRows[y] + g.ImageWidth);
    }
    return 0;
}

GreyImage Speckled() {
    GreyImage image(60, 40, 220);
    for (int y = 3; y < 37; y += 5)
        for (int x = 2; x < 58; x += 7) image.At(x, y) = 10;
    return image;
}

TEST(MeanFilter, AreaRunFiltersACopyAndLeavesTheCallersImage) {
    const GreyImage original = Speckled();
    GreyImage image = original;
    auto ctx = std::make_unique<EngineContext>();
    ArmMemoryImage(*ctx, image, 1);
    ctx->Settings.RemoveNoise[0] = 1;
    ctx->Readers.QrResetAndFindFinders = CaptureImage;
    SetStart(*ctx, 0);
    EXPECT_EQ(image.Pixels, original.Pixels);
    EXPECT_EQ(g_seenRows, Filtered(original, 3).Pixels);
    EXPECT_EQ(g_seenWorkingRows, g_seenRows);
}

TEST(MeanFilter, OwnedImageIsFilteredOnceInEveryStart) {
    const GreyImage original = Speckled();
    auto ctx = std::make_unique<EngineContext>();
    ctx->Source.OwnedImage.reset(new uint8_t[original.Pixels.size()]);
    std::copy(original.Pixels.begin(), original.Pixels.end(), ctx->Source.OwnedImage.get());
    // Image is a plain pointer into the buffer that OwnedImage holds, so OwnedImage must stay in
    // place for as long as the context is used.
    ctx->Source.Image = ctx->Source.OwnedImage.get();
    ctx->Source.ImageBytes = original.Pixels.size();
    ctx->Settings.ImageOwned = 1;
    ctx->Settings.MemSizeX[0] = original.Width;
    ctx->Settings.MemSizeY[0] = original.Height;
    ctx->Status.SourceWord[0] = kSrcComplete;
    ctx->Settings.CodeKind[0] = 1;
    ctx->Settings.RemoveNoise[0] = 2;
    ctx->Readers.QrResetAndFindFinders = CaptureImage;
    const std::vector<uint8_t> once = Filtered(original, 5).Pixels;
    // The second start has to begin from the unfiltered pixels again. Filtering the owned buffer
    // in place would smooth it twice and differ from `once`.
    for (int start = 0; start < 2; ++start) {
        SetStart(*ctx, 0);
        EXPECT_EQ(g_seenRows, once) << "Start " << start;
    }
    EXPECT_TRUE(std::equal(original.Pixels.begin(), original.Pixels.end(), ctx->Source.OwnedImage.get()));
}

// Refuses exactly 2400 bytes, the size of the Speckled image, and lets other requests through. If
// Speckled changes size, this number has to change with it.
bool RefuseImageCopy(size_t bytes) { return bytes != 60 * 40; }

TEST(MeanFilter, NoMemoryForTheCopyFailsTheArea) {
    GreyImage image = Speckled();
    auto ctx = std::make_unique<EngineContext>();
    ArmMemoryImage(*ctx, image, 1);
    ctx->Settings.RemoveNoise[0] = 1;
    ctx->AllocationHook = RefuseImageCopy;
    SetStart(*ctx, 0);
    EXPECT_EQ(ctx->Status.ErrorStatusWord[0] & kErrWorkBuffers, kErrWorkBuffers);
    // Without filtering the same area needs no copy and runs.
    ctx->Settings.RemoveNoise[0] = 0;
    SetStart(*ctx, 0);
    // The comparison is for the whole word, so the work buffer error of the first start must be
    // gone. The allocation hook is still installed here.
    EXPECT_EQ(ctx->Status.ErrorStatusWord[0], kErrNothingFound);
}

TEST(MeanFilter, AreasSmallerThanTheWindowRunWithoutFault) {
    for (int size : {1, 2, 3, 5, 50, 101}) {
        GreyImage image(size, size + 3, 90);
        const GreyImage original = image;
        auto ctx = std::make_unique<EngineContext>();
        ArmMemoryImage(*ctx, image, 1);
        // RemoveNoise n gives window 2n + 1, here 101. The widest image is 101 across, one short
        // of having a filtered pixel, so the rows must arrive unchanged.
        ctx->Settings.RemoveNoise[0] = 50;
        ctx->Readers.QrResetAndFindFinders = CaptureImage;
        SetStart(*ctx, 0);
        EXPECT_EQ(g_seenRows, original.Pixels) << size;
    }
}

}  // namespace
}  // namespace vistrel
