#include <gtest/gtest.h>

#include <vector>

#include "engine/primitives/pixel_walks.h"
#include "tests/primitives/test_image.h"

namespace vistrel {
namespace {

using testing_support::TestImage;

constexpr int C(int p) { return 32 * p + 16; }
constexpr ImagePoint P(int x, int y) { return ImagePoint{C(x), C(y)}; }

TEST(StepAlongLine, TurnsSteepSlopesOntoTheOtherAxis) {
    TestImage img(60, 60);
    struct Case {
        int axis, sx, sy, slope, distance, dx, dy;
    } cases[] = {
        {1, 1, 1, 512, 64, 64, 32},       // x-major, half a pixel down per pixel
        {1, -1, 1, 512, 64, -64, -32},    // minor direction from the slope and the major sign
        {1, 1, 1, 1024, 64, 64, 64},      // +-1024 stays on its axis
        {1, 1, 1, 2048, 64, 32, 64},      // two down per pixel: y-major, half a pixel across
        {1, 1, 1, -2048, 64, 32, -64},    // two up per pixel
        {-1, 1, -1, 2048, 64, -64, -32},  // y-major turned onto x, going up
        {1, 1, 1, 1025, 640, 639, 640},
        {1, 1, 1, 48, 32, 32, 2},         // 1.5 rounds half away from zero
        {1, -1, 1, 48, 32, -32, -2},
    };
    for (const Case& c : cases) {
        ImagePoint out{};
        ASSERT_EQ(StepAlongLine(img.ctx(), c.axis, c.sx, c.sy, P(30, 30), out, c.distance, c.slope), 1);
        EXPECT_EQ(out.x - C(30), c.dx) << c.slope << " " << c.axis;
        EXPECT_EQ(out.y - C(30), c.dy) << c.slope << " " << c.axis;
    }
}

TEST(StepAlongLine, StaysInsideTheWalkArea) {
    TestImage img(40, 30);
    const ImagePoint start{320, 320};
    struct Case {
        int axis, sy, distance, ok;
    } cases[] = {{-1, -1, 320 - 31, 0}, {-1, -1, 320 - 32, 1}, {-1, 1, 29 * 32 - 320, 0}, {-1, 1, 29 * 32 - 321, 1}};
    for (const Case& c : cases) {
        ImagePoint out{7, 7};
        EXPECT_EQ(StepAlongLine(img.ctx(), c.axis, 1, c.sy, start, out, c.distance, 0), c.ok) << c.distance;
        if (!c.ok) {
            EXPECT_EQ(out.x, 7);
        }
    }
}

TEST(DarkShareAlongLine, CountsDarkPixelsPerPixelOfLength) {
    TestImage img(60, 40);
    img.Fill(10, 10, 15, 11, 0);  // five dark pixels, then light
    EngineContext& ctx = img.ctx();
    EXPECT_EQ(DarkShareAlongLine(ctx, 1, 1, 1, P(10, 10), 320, 0), 50);
    EXPECT_EQ(DarkShareAlongLine(ctx, 1, -1, 1, P(14, 10), 320, 0), 50);
    EXPECT_EQ(DarkShareAlongLine(ctx, 1, 1, 1, P(10, 10), 20, 0), (3200 + 10) / 20);  // the start alone
    EXPECT_EQ(DarkShareAlongLine(ctx, 1, 1, 1, P(20, 10), 20, 0), 0);
    EXPECT_EQ(DarkShareAlongLine(ctx, 1, 1, 1, P(10, 10), 0, 0), -1);
    EXPECT_EQ(DarkShareAlongLine(ctx, 1, 1, 1, P(50, 10), 32 * 20, 0), -1);  // leaves the image
}

TEST(RunToColour, CountsPixelsToTheColourWithinTheImage) {
    TestImage img(40, 30);
    img.Fill(20, 5, 21, 6, 0);
    img.Fill(7, 20, 8, 21, 0);
    EngineContext& ctx = img.ctx();
    EXPECT_EQ(RunToColour(ctx, kWalkDark, 1, 1, {15, 5}, -1), 5);
    EXPECT_EQ(RunToColour(ctx, kWalkDark, 1, 1, {15, 5}, 4), -1);
    EXPECT_EQ(RunToColour(ctx, kWalkDark, 1, -1, {25, 5}, 10), 5);
    EXPECT_EQ(RunToColour(ctx, kWalkDark, 1, 1, {20, 5}, 0), 0);  // already dark
    EXPECT_EQ(RunToColour(ctx, kWalkLight, 1, 1, {20, 5}, 3), 1);
    EXPECT_EQ(RunToColour(ctx, kWalkDark, -1, -1, {7, 25}, -1), 5);
    EXPECT_EQ(RunToColour(ctx, kWalkDark, -1, 1, {7, 10}, -1), 10);
    EXPECT_EQ(RunToColour(ctx, kWalkDark, 1, 1, {25, 5}, -1), -1);  // stops at column width - 2
    const ImagePoint outside[] = {{-1, 5}, {40, 5}, {5, -1}, {5, 30}, {5, 1000}};
    for (ImagePoint p : outside) EXPECT_EQ(RunToColour(ctx, kWalkDark, 1, 1, p, -1), -1);
}

TEST(RunToColour, TakesEachBlocksThresholdAlongTheWalk) {
    TestImage img(64, 64, 100);  // grey 100 everywhere, 16-pixel blocks
    for (int b = 0; b < 4; ++b)
        for (int r = 0; r < 4; ++r) img.SetBlockThreshold(b, r, 50);  // all light
    img.SetBlockThreshold(2, 0, 128);  // block column 2 of block row 0: dark
    img.SetBlockThreshold(1, 3, 128);  // block row 3 of block column 1: dark
    EngineContext& ctx = img.ctx();
    EXPECT_EQ(RunToColour(ctx, kWalkDark, 1, 1, {3, 5}, -1), 32 - 3);
    EXPECT_EQ(RunToColour(ctx, kWalkDark, 1, -1, {60, 5}, -1), 60 - 47);
    EXPECT_EQ(RunToColour(ctx, kWalkLight, 1, 1, {40, 5}, -1), 48 - 40);
    EXPECT_EQ(RunToColour(ctx, kWalkDark, -1, 1, {20, 2}, -1), 48 - 2);
    EXPECT_EQ(RunToColour(ctx, kWalkDark, -1, -1, {20, 61}, -1), 0);
    EXPECT_EQ(RunToColour(ctx, kWalkLight, -1, -1, {20, 61}, -1), 61 - 47);
    EXPECT_EQ(RunToColour(ctx, kWalkDark, -1, 1, {5, 2}, -1), -1);  // no dark block in column 0
}

TEST(LineStepper, ForEachStepVisitsThePointsOfAtOrNone) {
    TestImage img(80, 60);
    struct Case {
        int axis, sx, sy, slope, step, count;
        bool inside;
    } cases[] = {
        {1, 1, 1, 300, 40, 20, true},    // x-major, down
        {1, -1, 1, -700, 33, 25, true},  // going left, the minor sign from the slope
        {-1, 1, -1, 1024, 32, 20, true},
        {1, 1, 1, 3000, 32, 12, true},   // steep: turned onto y
        {-1, 1, 1, -1500, 45, 10, true},
        {1, 1, 1, 512, 33, 20, true},    // every other minor offset an exact half: rounded up
        {1, 1, 1, -512, 33, 20, true},   // and, below zero, rounded down (away from zero)
        {1, 1, 1, 0, 32, 0, true},       // no point: nothing to visit
        {1, 1, 1, 0, 32, 50, false},     // the last point leaves the walk area
        {1, -1, 1, 0, 32, 50, false},    // leaves on the left
        {-1, 1, 1, 200, 64, 15, false},  // leaves at the bottom
    };
    const ImagePoint from = P(40, 30);
    for (const Case& c : cases) {
        const LineStepper line(img.ctx(), c.axis, c.sx, c.sy, c.slope);
        std::vector<ImagePoint> seen;
        const bool r = line.ForEachStep(from, c.step, c.count, [&](ImagePoint q) { seen.push_back(q); });
        ASSERT_EQ(r, c.inside) << c.slope;
        if (!c.inside) {
            EXPECT_TRUE(seen.empty());
            continue;
        }
        ASSERT_EQ(static_cast<int>(seen.size()), c.count);
        for (int k = 1; k <= c.count; ++k) {
            ImagePoint q;
            ASSERT_TRUE(line.Step(from, k * c.step, q)) << c.slope << " " << k;
            EXPECT_EQ(seen[k - 1].x, q.x) << c.slope << " " << k;
            EXPECT_EQ(seen[k - 1].y, q.y) << c.slope << " " << k;
        }
    }
}

// Row 10: light, dark [10, 13), light [13, 20), dark [20, 24), light.
TestImage RowPattern() {
    TestImage img(60, 40);
    img.Fill(10, 10, 13, 11, 0);
    img.Fill(20, 10, 24, 11, 0);
    return img;
}

TEST(WalkToTransition, CrossesBothRunsBeforeStopping) {
    TestImage img = RowPattern();
    EngineContext& ctx = img.ctx();
    ImagePoint out{};
    EXPECT_EQ(WalkToTransition(ctx, kWalkDark, 1, 1, 1, P(11, 10), out, -1, 0), 9 * 32);
    EXPECT_EQ(out.x, C(20));
    EXPECT_EQ(WalkToTransition(ctx, kWalkDark, 1, 1, 1, P(5, 10), out, -1, 0), 5 * 32);
    EXPECT_EQ(out.x, C(10));
    EXPECT_EQ(WalkToTransition(ctx, kWalkLight, 1, -1, 1, P(16, 10), out, -1, 0), 7 * 32);
    EXPECT_EQ(out.x, C(9));
    out = ImagePoint{7, 7};
    EXPECT_EQ(WalkToTransition(ctx, kWalkDark, 1, 1, 1, P(11, 10), out, 8 * 32, 0), kWalkPastLimit);
    EXPECT_EQ(WalkToTransition(ctx, kWalkDark, 1, 1, 1, P(30, 10), out, -1, 0), kWalkLeftX);
    EXPECT_EQ(WalkToTransition(ctx, kWalkDark, -1, 1, 1, P(30, 10), out, -1, 0), kWalkLeftY);
    EXPECT_EQ(out.x, 7);
}

TEST(WalkToRunEnd, StopsAfterTheRunAndReturnsItsLastPixel) {
    TestImage img = RowPattern();
    EngineContext& ctx = img.ctx();
    ImagePoint out{};
    EXPECT_EQ(WalkToRunEnd(ctx, kWalkDark, 1, 1, 1, P(5, 10), out, -1, 0), 8 * 32);
    EXPECT_EQ(out.x, C(12));
    EXPECT_EQ(WalkToRunEnd(ctx, kWalkDark, 1, 1, 1, P(12, 10), out, -1, 0), 32);
    EXPECT_EQ(out.x, C(12));
    EXPECT_EQ(WalkToRunEnd(ctx, kWalkDark, 1, -1, 1, P(22, 10), out, -1, 0), 3 * 32);
    EXPECT_EQ(out.x, C(20));
    EXPECT_EQ(WalkToRunEnd(ctx, kWalkLight, 1, 1, 1, P(11, 10), out, -1, 0), 9 * 32);
    EXPECT_EQ(out.x, C(19));
}

TEST(FixedWalks, UseTheGivenThreshold) {
    TestImage img(60, 40);
    img.Fill(10, 10, 13, 11, 100);  // dark against 128, light against 90
    img.Fill(13, 10, 20, 11, 180);
    img.Fill(20, 10, 24, 11, 60);
    EngineContext& ctx = img.ctx();
    ImagePoint out{};
    EXPECT_EQ(WalkToTransitionFixed(ctx, kWalkDark, 1, 1, 1, P(5, 10), out, -1, 0, 128), 5 * 32);
    EXPECT_EQ(WalkToTransitionFixed(ctx, kWalkDark, 1, 1, 1, P(5, 10), out, -1, 0, 90), 15 * 32);
    EXPECT_EQ(WalkToRunEndFixed(ctx, kWalkDark, 1, 1, 1, P(5, 10), out, -1, 0, 90), 19 * 32);
    EXPECT_EQ(out.x, C(23));
}

TEST(RecentreOnEdge, CentresOnTheRunAndMovesToItsOuterEdge) {
    TestImage img(60, 60);
    img.Fill(20, 40, 30, 46, 0);  // a dark module 10 px along x, 6 px down
    img.Fill(20, 34, 30, 36, 0);  // and a dark line above it
    EngineContext& ctx = img.ctx();
    ImagePoint out{};
    ASSERT_EQ(RecentreOnEdge(ctx, 1, 1, 1, P(22, 43), out, 0, 0, {320, 192}, 128), 1);
    EXPECT_EQ(out.x, (C(29) + C(20) + 1) / 2);
    EXPECT_EQ(out.y, C(45));
    // A light point just above the module finds it within half a module, walks to its far side
    // and from there back past it to the next dark pixel.
    ASSERT_EQ(RecentreOnEdge(ctx, 1, 1, 1, P(25, 38), out, 0, 0, {0, 192}, 128), 1);
    EXPECT_EQ(out.x, C(25));
    EXPECT_EQ(out.y, C(35));
    EXPECT_EQ(RecentreOnEdge(ctx, 1, 1, 1, P(25, 38), out, 0, 0, {0, 128}, 128), 0);  // out of reach
    // Nothing dark within half a module: the point stays.
    ASSERT_EQ(RecentreOnEdge(ctx, 1, 1, 1, P(25, 30), out, 0, 0, {0, 192}, 128), 1);
    EXPECT_EQ(out.y, C(30));
    // A dark run longer than three module lengths across fails.
    EXPECT_EQ(RecentreOnEdge(ctx, 1, 1, 1, P(22, 41), out, 0, 0, {320, 32}, 128), 0);
}

}  // namespace
}  // namespace vistrel
