/*
 * Follows lines over small images in coordinates of 32 units a pixel. LineStepSetup turns two
 * points into a LineStep, and the stepping, walking and profile functions then apply that step
 * from a start of their own, so one LineStep serves many starts. StepLine, the walks and
 * LineGreyProfile move x and y in place, so the start has to be set again before another call.
 * Failure is -1, and where the point is then left depends on the cause.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "engine/primitives/line_trace.h"
#include "tests/primitives/test_image.h"

namespace vistrel {
namespace {

using testing_support::TestImage;

// Pixel p covers 32p to 32p + 31, so Centre(5) is 175, and (175 - 15) / 32 gives 5 back.
constexpr int Centre(int p) { return 32 * p + 15; }

TEST(LineStepSetup, Parameters) {
    struct Case { int x1, y1, x2, y2, result, step, remainder, length, yMajor, direction; };
    // The remainder is that of start minus end on the minor axis: (0, 0) to (320, 160) is 10 by 5
    // pixels, giving -5, and the reverse gives 5. The step is minor pixels per major pixel, so
    // (320, 0) to (0, 320) has -1 although y grows.
    const Case cases[] = {
        {100, 100, 100, 100, -1, 0, 0, 0, 0, 0},
        {69, 69, 64, 64, -1, 0, 0, 0, 0, 0},   // 5 units right of and below: same pixel step
        {63, 64, 64, 64, 0, 0, 0, 1, 0, 1},    // 1 unit left: a one-pixel line
        {0, 0, 320, 160, 0, 0, -5, 10, 0, 1},
        {320, 160, 0, 0, 0, 0, 5, 10, 0, -1},
        {0, 0, 320, 320, 0, 1, 0, 10, 0, 1},   // |dx| = |dy|: x-major diagonal
        {320, 0, 0, 320, 0, -1, 0, 10, 0, -1},
        {0, 0, 96, 320, 0, 0, -3, 10, 1, 1},
        {96, 320, 0, 0, 0, 0, 3, 10, 1, -1},
    };
    for (const Case& c : cases) {
        LineStep s;
        ASSERT_EQ(LineStepSetup(c.x1, c.y1, c.x2, c.y2, s), c.result) << c.x1 << "," << c.y1;
        // A refused line has no parameters to compare; the zeros in those rows are fillers.
        if (c.result != 0) continue;
        EXPECT_EQ(s.step, c.step) << c.x1 << "," << c.y1;
        EXPECT_EQ(s.remainder, c.remainder) << c.x1 << "," << c.y1;
        EXPECT_EQ(s.length, c.length) << c.x1 << "," << c.y1;
        EXPECT_EQ(s.yMajor, c.yMajor) << c.x1 << "," << c.y1;
        EXPECT_EQ(s.direction, c.direction) << c.x1 << "," << c.y1;
    }
}

TEST(StepLine, FollowsTheLineToTheSecondPoint) {
    TestImage img(8, 8);
    EngineContext& ctx = img.ctx();
    std::mt19937 rng(7);
    // Points reach pixel 64 on an 8 x 8 image, so StepLine has to succeed outside the image too.
    std::uniform_int_distribution<int> coord(0, 64 * 32);
    for (int i = 0; i < 2000; ++i) {
        const int x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
        LineStep s;
        // Refused pairs must go before the division by s.length below.
        if (LineStepSetup(x1, y1, x2, y2, s) != 0) continue;
        // The end pixel comes from the floored difference, not from x2 >> 5: from 32 to 33 the
        // difference -1 shifts to -1, so X2 is 1 + 1 = 2, while 33 >> 5 is 1.
        const int X1 = x1 >> 5, Y1 = y1 >> 5, X2 = X1 - ((x1 - x2) >> 5), Y2 = Y1 - ((y1 - y2) >> 5);
        // Every pixel on the way stays within one pixel of the ideal line.
        for (int k = 0; k <= s.length; ++k) {
            int x = x1, y = y1;
            // Each k is one jump from the start, not a sum of steps. The distance counts along the
            // major axis, so a diagonal of 10 pixels takes 320 units.
            ASSERT_EQ(StepLine(ctx, x, y, s, 32 * k), 0);
            const double t = static_cast<double>(k) / s.length;
            EXPECT_NEAR((x - 15) / 32, X1 + t * (X2 - X1), 1.0) << i << " k " << k;
            EXPECT_NEAR((y - 15) / 32, Y1 + t * (Y2 - Y1), 1.0) << i << " k " << k;
            // Only the end has to match exactly; on the way the minor axis may round either way.
            if (k == s.length) {
                EXPECT_EQ((x - 15) / 32, X2) << i;
                EXPECT_EQ((y - 15) / 32, Y2) << i;
            }
        }
    }
}

TEST(StepLine, OnePixelLinesDoNotStepSideways) {
    TestImage img(8, 8);
    EngineContext& ctx = img.ctx();
    LineStep down, right;
    ASSERT_EQ(LineStepSetup(15, 15, 15, 47, down), 0);
    ASSERT_EQ(LineStepSetup(15, 15, 47, 15, right), 0);
    int x = 15, y = 15;
    // Five times the line's own length: the step continues past the second point, and x must not
    // drift.
    StepLine(ctx, x, y, down, 5 * 32);
    EXPECT_EQ(x, 15);
    EXPECT_EQ(y, Centre(5));
    x = y = 15;
    StepLine(ctx, x, y, right, 5 * 32);
    EXPECT_EQ(x, Centre(5));
    EXPECT_EQ(y, 15);
    x = y = 15;
    StepLine(ctx, x, y, right, 31);  // below one pixel: no step
    EXPECT_EQ(x, 15);
}

// A light 40 x 20 image with dark columns 10..14 and 35..39 (to the right border).
class WalkImage : public ::testing::Test {
protected:
    WalkImage() : img_(40, 20) {
        img_.Fill(10, 0, 15, 20, 0);
        img_.Fill(35, 0, 40, 20, 0);
        // Both ends lie on row 5, so the walks never change row. Only the direction differs
        // between the two steps, and walks may start at any column.
        LineStepSetup(0, Centre(5), 32 * 39, Centre(5), right_);
        LineStepSetup(32 * 39, Centre(5), 0, Centre(5), left_);
        // The grey walks take a level equal to this as dark.
        ctx().Lines.FinderThreshold = 128;
    }
    EngineContext& ctx() { return img_.ctx(); }

    // The start is a column, maxLength is in 32nds of a pixel, and x and y are the expected point,
    // also checked when the walk fails.
    struct Walk {
        int (*fn)(EngineContext&, int&, int&, const LineStep&, int);
        int startColumn, maxLength, result, x, y;
    };
    void Check(const Walk& w, const LineStep& line) {
        int x = Centre(w.startColumn), y = Centre(5);
        EXPECT_EQ(w.fn(ctx(), x, y, line, w.maxLength), w.result) << w.startColumn;
        EXPECT_EQ(x, w.x) << w.startColumn;
        EXPECT_EQ(y, w.y) << w.startColumn;
    }

    TestImage img_;
    LineStep right_, left_;
};

TEST_F(WalkImage, BinaryWalks) {
    // Longer than the image is wide, so these walks end at a pixel or at the border, not by
    // length.
    const int far = 32 * 40;
    // A length of 7 * 32 from column 2 tests the start and 7 more pixels, 2 to 9, and runs out at
    // column 10, reported as 10 * 32 without the centre offset. One pixel more sees the dark
    // column 10 and succeeds at column 9.
    const Walk walks[] = {
        {WalkLineToLastLight, 2, far, 0, Centre(9), Centre(5)},
        {WalkLineToLastLight, 11, far, 0, Centre(11), Centre(5)},  // start already dark
        {WalkLineToFirstLight, 11, far, 0, Centre(15), Centre(5)},
        {WalkLineToFirstLight, 3, far, 0, Centre(3), Centre(5)},   // start already light
        {WalkLineToLastDark, 11, far, 0, Centre(14), Centre(5)},
        {WalkLineToLastDark, 3, far, 0, Centre(3), Centre(5)},
        {WalkLineToLastDark, 36, far, 0, Centre(39), Centre(5)},   // the border reads light
        {WalkLineToLastLight, 2, 31, -1, 3 * 32, 5 * 32},          // one pixel tested, run out
        {WalkLineToLastLight, 2, 7 * 32, -1, 10 * 32, 5 * 32},     // pixels 2..9 tested
        {WalkLineToLastLight, 2, 8 * 32, 0, Centre(9), Centre(5)},
        // A stop or run-out outside the image fails and leaves the point.
        {WalkLineToFirstLight, 36, far, -1, Centre(36), Centre(5)},
        {WalkLineToLastLight, 16, far, 0, Centre(34), Centre(5)},
    };
    for (const Walk& w : walks) Check(w, right_);
    // Going left, the bar at 10..14 is met from its other side: the last light pixel is 15 and the
    // last dark one is 10.
    const Walk leftWalks[] = {
        {WalkLineToLastLight, 30, far, 0, Centre(15), Centre(5)},
        {WalkLineToLastLight, 5, far, -1, Centre(5), Centre(5)},  // runs out past column 0
        {WalkLineToLastDark, 12, far, 0, Centre(10), Centre(5)},
    };
    for (const Walk& w : leftWalks) Check(w, left_);
}

TEST_F(WalkImage, GreyWalks) {
    const int far = 32 * 40;
    img_.Set(6, 5, 128);  // equal to the threshold: dark
    img_.Set(7, 5, 129);
    // Two things differ from the binary walks. A run-out leaves plain pixel numbers: 2 * 32 from
    // column 2 tests columns 2 to 4 and gives (5, 5). The border does not count as light, so the
    // last dark walk from column 36 fails instead of stopping at 39.
    const Walk walks[] = {
        {WalkGreyLineToFirstDark, 2, far, 0, Centre(6), Centre(5)},
        {WalkGreyLineToFirstDark, 7, far, 0, Centre(10), Centre(5)},
        {WalkGreyLineToFirstLight, 11, far, 0, Centre(15), Centre(5)},
        {WalkGreyLineToLastDark, 11, far, 0, Centre(14), Centre(5)},
        {WalkGreyLineToLastDark, 2, far, 0, Centre(2), Centre(5)},  // start light
        {WalkGreyLineToFirstDark, 2, 2 * 32, -1, 5, 5},             // run out: whole pixels
        // Leaving the image fails at once and leaves the point.
        {WalkGreyLineToFirstLight, 36, far, -1, Centre(36), Centre(5)},
        {WalkGreyLineToLastDark, 36, far, -1, Centre(36), Centre(5)},
    };
    for (const Walk& w : walks) Check(w, right_);
}

TEST(LineGreyProfile, LengthLimitAndImageBounds) {
    TestImage img(1100, 4);
    // Each pixel holds its column modulo 256, so a sample tells where it was read.
    for (int x = 0; x < 1100; ++x) img.Set(x, 1, static_cast<uint8_t>(x & 0xFF));
    EngineContext& ctx = img.ctx();
    LineStep s;
    ASSERT_EQ(LineStepSetup(Centre(0), Centre(1), Centre(1090), Centre(1), s), 0);
    // No grey level is -7, so it marks entries that were not written.
    std::vector<int> values(kLineProfileCapacity + 1, -7);
    int x = Centre(0), y = Centre(1);
    // 32767 / 32 is 1023 steps, which with the start makes 1024 samples, the longest run accepted.
    // The point ends one pixel past the last sample. A length of 32768 would need one sample more
    // and is refused with the point unmoved.
    ASSERT_EQ(LineGreyProfile(ctx, x, y, s, 32767, values.data()), 0);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1023], 1023 & 0xFF);
    EXPECT_EQ(values[1024], -7);
    EXPECT_EQ(x, 1024 * 32);
    EXPECT_EQ(y, 32);
    x = Centre(0);
    y = Centre(1);
    EXPECT_EQ(LineGreyProfile(ctx, x, y, s, 32768, values.data()), -1);
    EXPECT_EQ(x, Centre(0));
    x = Centre(1090);
    // Columns 1090 to 1099 are stored before the run leaves the image, so a failed call still
    // overwrites values: entry 9 changes from 9 to 75.
    EXPECT_EQ(LineGreyProfile(ctx, x, y, s, 32 * 20, values.data()), -1);  // runs off the right
    EXPECT_EQ(x, Centre(1090));
    EXPECT_EQ(values[9], 1099 & 0xFF);
}

TEST(LineMidGrey, StoredLinesByType) {
    TestImage img(40, 30);
    img.Fill(10, 0, 15, 30, 30);
    EngineContext& ctx = img.ctx();
    LineTraceState& s = ctx.Lines;
    LineStepSetup(0, 0, 32 * 30, 0, s.StoredLineSteps[2]);
    LineStepSetup(0, 0, 32 * 30, 0, s.StoredLineSteps[4]);
    LineStepSetup(0, 0, 0, 32 * 29, s.StoredLineSteps[5]);
    // From column 2 these lengths reach column 22, past the bar, then column 7, short of it, then
    // column 42, off the image.
    s.FinderSideExtent = 32 * 20;
    s.StoredLength1 = 32 * 5;
    s.StoredLength2 = 32 * 40;
    // The result is halfway between the darkest and lightest sample, here 142; without the bar
    // both are 255.
    EXPECT_EQ(LineMidGrey(ctx, Centre(2), Centre(3), 0), (255 + 30) / 2);
    EXPECT_EQ(LineMidGrey(ctx, Centre(2), Centre(3), 1), 255);  // down a light column
    EXPECT_EQ(LineMidGrey(ctx, Centre(2), Centre(3), 2), 255);  // too short to reach the bar
    EXPECT_EQ(LineMidGrey(ctx, Centre(2), Centre(3), 3), -1);   // runs off the image
    EXPECT_EQ(LineMidGrey(ctx, Centre(2), Centre(3), 4), -1);
    EXPECT_EQ(LineMidGrey(ctx, -1, Centre(3), 0), -1);
    EXPECT_EQ(LineMidGrey(ctx, 39 * 32 + 1, Centre(3), 0), -1);
    // A profile that cannot be taken gives -1, which no mid grey can equal.
    s.FinderSideExtent = 32768;
    EXPECT_EQ(LineMidGrey(ctx, Centre(2), Centre(3), 0), -1);
}

}  // namespace
}  // namespace vistrel
