/*
 * Checks quadratic curves fitted to edge points in 1/32 pixel, and what is done with them:
 * evaluating, shifting, intersecting with a line and sampling grey values along them. A curve
 * holds three coefficients and an axis that says which coordinate is the free one, so every
 * consumer has to honour that axis. Fitting picks the axis from the spread of the points.
 * Functions that return a point report failure as (0, 0), whereas fits return -1 and samplers
 * return the number of samples taken.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/primitives/quad_curve.h"
#include "tests/primitives/test_image.h"

namespace vistrel {
namespace {

using testing_support::TestImage;

TEST(FitQuadratic, ChoosesTheAxisOfTheLargerSpread) {
    QuadCurve c;
    // x spans 96 and y spans 288, so y becomes the free coordinate even though the points were
    // made as a function of x.
    const int xs1[] = {0, 32, 64, 96}, ys1[] = {0, 32, 128, 288};  // y = x² / 32
    EXPECT_EQ(FitQuadratic(xs1, ys1, 4, c), kCurveAxisY);
    EXPECT_EQ(c.axis, kCurveAxisY);
    // Here x spans 128 and y only 4. The points satisfy y = x² / 4096, which gives the expected
    // c2.
    const int xs2[] = {0, 64, 128}, ys2[] = {0, 1, 4};
    ASSERT_EQ(FitQuadratic(xs2, ys2, 3, c), kCurveAxisX);
    EXPECT_NEAR(c.c0, 0.0f, 1e-4);
    EXPECT_NEAR(c.c1, 0.0f, 1e-4);
    EXPECT_NEAR(c.c2, 1.0f / 4096.0f, 1e-7);
}

TEST(FitQuadratic, ExactThroughPointsOnAQuadratic) {
    QuadCurve c;
    std::vector<int> xs, ys;
    for (int k = -10; k <= 10; ++k) {  // x = 7 + 0.5 y + 0.001 y², y spread the larger
        // With y = 100 k, 0.5 y is 50 k and 0.001 y² is 10 k², so the integer points lie exactly
        // on the curve. x spans 1560 against 2000 for y, which keeps y the free coordinate.
        xs.push_back(7 + 50 * k + 10 * k * k);
        ys.push_back(100 * k);
    }
    ASSERT_EQ(FitQuadratic(xs.data(), ys.data(), 21, c), kCurveAxisY);
    EXPECT_NEAR(c.c0, 7.0f, 1e-3);
    EXPECT_NEAR(c.c1, 0.5f, 1e-6);
    EXPECT_NEAR(c.c2, 0.001f, 1e-9);
}

TEST(FitQuadratic, StaysAccurateAtLargeCoordinates) {
    // A gently curved 300-pixel edge near the far side of a 5000-pixel image, in 1/32 pixel:
    // power sums formed in single precision put this fit about a pixel off.
    std::vector<int> xs, ys;
    auto edge = [](double x) { return 40000.0 + 0.05 * x + 2e-7 * x * x; };
    for (int x = 150000; x <= 160000; x += 200) {
        xs.push_back(x);
        ys.push_back(static_cast<int>(std::lround(edge(x))));
    }
    QuadCurve c;
    ASSERT_EQ(FitQuadratic(xs.data(), ys.data(), static_cast<int>(xs.size()), c), kCurveAxisX);
    for (int x = 150000; x <= 160000; x += 100) {
        const float fx = static_cast<float>(x);
        // The tolerance of 2 is 1/16 pixel; rounding the inputs to integers alone accounts for up
        // to 0.5.
        EXPECT_NEAR(c.c0 + c.c1 * fx + c.c2 * fx * fx, edge(x), 2.0) << x;
    }
}

TEST(FitQuadratic, TooFewDistinctAbscissaeGiveNoCurve) {
    // Recognisable coefficients, to show below that a refused fit leaves the caller's curve alone.
    QuadCurve c{1.0f, 2.0f, 3.0f, kCurveAxisX};
    // x is the free coordinate (spread 1000 against 4) but takes just two values. Three
    // coefficients need three distinct abscissae, however many points there are.
    const int xs[] = {0, 1000, 1000, 0, 0}, ys[] = {0, 1, 2, 3, 4};  // x varies most
    EXPECT_EQ(FitQuadratic(xs, ys, 5, c), -1);
    const int xs2[] = {0, 0, 0, 64, 64}, ys2[] = {0, 1, 2, 3, 4};
    EXPECT_EQ(FitQuadratic(xs2, ys2, 5, c), -1);
    EXPECT_EQ(FitQuadratic(xs2, ys2, 2, c), -1);
    EXPECT_EQ(FitQuadratic(xs2, ys2, 0, c), -1);
    EXPECT_EQ(c.c0, 1.0f);
    EXPECT_EQ(c.c2, 3.0f);
}

TEST(FloatHelpers, PowerAndMinMax) {
    EXPECT_EQ(FloatPower(3.0f, 0), 1.0f);
    EXPECT_EQ(FloatPower(3.0f, 4), 81.0f);
    EXPECT_EQ(FloatPower(-2.0f, 11), -2048.0f);
    const float v[] = {3.5f, -1.0f, 9.25f, 0.0f};
    float hi = 0, lo = 0;
    FloatMinMax(v, 4, hi, lo);
    EXPECT_EQ(hi, 9.25f);
    EXPECT_EQ(lo, -1.0f);
    // An empty array must leave the outputs as they were, so callers have to initialise them.
    hi = lo = 42.0f;
    FloatMinMax(v, 0, hi, lo);
    EXPECT_EQ(hi, 42.0f);
}

TEST(EvalQuadratic, PointOnTheCurveOrNone) {
    TestImage img(100, 100);
    const EngineContext& ctx = img.ctx();
    const QuadCurve c{100.0f, 0.5f, 0.0f, kCurveAxisX};
    // The curve's axis is x, so the 999 passed as y is ignored: 100 + 0.5 * 64 = 132.
    ImagePoint p = EvalQuadratic(ctx, 64, 999, c);
    EXPECT_EQ(p.x, 64);
    EXPECT_EQ(p.y, 132);
    // 3169 lies beyond 99 * 32 = 3168 though still short of the image edge at 3200, so the limit
    // for curve points is stricter than the one for pixel reads.
    p = EvalQuadratic(ctx, 99 * 32 + 1, 0, c);  // x past the last column
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    const QuadCurve steep{-50.0f, 0.0f, 0.0f, kCurveAxisY};
    p = EvalQuadratic(ctx, 0, 10, steep);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    // 1e30 does not fit an int, and converting it would be undefined behaviour; the range has to
    // be tested while the value is still a float.
    const QuadCurve huge{1e30f, 0.0f, 0.0f, kCurveAxisY};
    p = EvalQuadratic(ctx, 0, 10, huge);
    EXPECT_EQ(p.x, 0);
}

TEST(QuadraticThroughPoint, MovesTheCurve) {
    QuadCurve moved;
    // The curve is translated, giving q(u - 10) + 20: c0 = 5 - 10 + 1 + 20 = 16, c1 = 1 - 2 * 0.01
    // * 10 = 0.8, and c2 stays. The old value at u = 0, here 5, reappears at u = 10 raised by 20.
    QuadraticThroughPoint({5.0f, 1.0f, 0.01f, kCurveAxisX}, moved, 10, 20);
    EXPECT_FLOAT_EQ(moved.c0, 16.0f);
    EXPECT_FLOAT_EQ(moved.c1, 0.8f);
    EXPECT_FLOAT_EQ(moved.c2, 0.01f);
    EXPECT_EQ(moved.axis, kCurveAxisX);
    QuadraticThroughPoint({0.0f, 0.0f, 1.0f, kCurveAxisY}, moved, 20, 10);  // u = y = 10, v = 20
    EXPECT_FLOAT_EQ(moved.c0, 120.0f);
    EXPECT_FLOAT_EQ(moved.c1, -20.0f);
}

TEST(LineQuadraticIntersection, Cases) {
    TestImage img(1024, 1024);
    const EngineContext& ctx = img.ctx();
    const QuadCurve axisX{100.0f, 0.5f, 0.001f, kCurveAxisX};
    // A vertical line has no slope in x, yet must work: 100 + 0.5 * 500 + 0.001 * 500² = 600.
    ImagePoint p = LineQuadraticIntersection(ctx, 500, 0, 500, 9000, axisX);
    EXPECT_EQ(p.x, 500);
    EXPECT_EQ(p.y, 600);

    const QuadCurve parabola{0.0f, 0.0f, 0.001f, kCurveAxisY};  // x = y² / 1000
    p = LineQuadraticIntersection(ctx, 500, 0, 500, 9000, parabola);
    EXPECT_EQ(p.x, 499);
    EXPECT_EQ(p.y, 707);

    p = LineQuadraticIntersection(ctx, -100, 0, -100, 9000, parabola);  // misses: D < 0
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);

    // A straight "curve" (c2 = 0) y = 1000 + 0.5 x meets the line y = 3000 - 0.5 x at x = 2000.
    const QuadCurve straight{1000.0f, 0.5f, 0.0f, kCurveAxisX};
    // With c2 = 0 the quadratic formula would divide by zero, so the crossing has to come from the
    // linear equation. In the parallel case below the linear term vanishes as well and no point is
    // left.
    p = LineQuadraticIntersection(ctx, 0, 3000, 4000, 1000, straight);
    EXPECT_EQ(p.x, 2000);
    EXPECT_EQ(p.y, 2000);
    p = LineQuadraticIntersection(ctx, 0, 3000, 4000, 5000, straight);  // parallel
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);

    // Two crossings: the one nearer the second point wins.
    const QuadCurve bowl{10000.0f, 0.0f, 1.0f / 1000.0f, kCurveAxisX};  // y = 10000 + (x²)/1000
    p = LineQuadraticIntersection(ctx, 0, 20000, 30000, 20000, bowl);
    // x = sqrt(10000 * 1000) = 3162.28 is cut to 3162 first, and y is then evaluated on the curve
    // at that integer: 10000 + 3162² / 1000 = 19998.2, not the line's 20000.
    EXPECT_EQ(p.x, 3162);
    EXPECT_EQ(p.y, 19998);
}

TEST(SampleAlongCurve, StepsOnePixelAlongTheLongerExtent) {
    TestImage img(20, 20);
    for (int x = 0; x < 20; ++x) img.Set(x, 1, static_cast<uint8_t>(x * 10));
    const EngineContext& ctx = img.ctx();
    uint8_t out[64];
    const QuadCurve row{40.0f, 0.0f, 0.0f, kCurveAxisX};
    // y = 40 falls in row 1, the row filled above. 320 / 32 gives 10 steps and the end point is
    // excluded.
    ASSERT_EQ(SampleAlongCurve(ctx, 0, 0, 320, 0, row, out, sizeof out), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i], i * 10);
    // Walking back includes the new start, pixel 10, and excludes pixel 0, so the values are not a
    // plain reversal of the forward run.
    EXPECT_EQ(SampleAlongCurve(ctx, 320, 0, 0, 0, row, out, sizeof out), 10);
    EXPECT_EQ(out[0], 100);
    EXPECT_EQ(out[9], 10);
    EXPECT_EQ(SampleAlongCurve(ctx, 0, 0, 320, 0, row, out, 4), 4);  // capacity bounds it
    // The curve leaves the image (rows) or the free coordinate does (columns): stop there.
    const QuadCurve falling{40.0f, 2.0f, 0.0f, kCurveAxisX};
    // Each step of 32 in x lowers the curve by 64: the ninth sample has y = 552, the tenth would
    // have 616, past the limit of 19 * 32 = 608.
    EXPECT_EQ(SampleAlongCurve(ctx, 0, 0, 640, 0, falling, out, sizeof out), 9);
    // Samples at 480, 512, 544, 576 and 608 are taken; 640 is out.
    EXPECT_EQ(SampleAlongCurve(ctx, 480, 0, 1600, 0, row, out, sizeof out), 5);
    EXPECT_EQ(SampleAlongCurve(ctx, -64, 0, 320, 0, row, out, sizeof out), 0);
}

TEST(SampleCurveChecked, RefusesEndsOutsideTheImage) {
    TestImage img(20, 20, 9);
    EngineContext& ctx = img.ctx();
    const QuadCurve row{40.0f, 0.0f, 0.0f, kCurveAxisX};
    // A stale count, so that the refusal below is seen to reset it and no reader takes old samples
    // for new ones.
    ctx.Profile.Count = 5;
    EXPECT_EQ(SampleCurveChecked(ctx, -1, 0, 320, 0, row), 0);
    EXPECT_EQ(ctx.Profile.Count, 0);
    EXPECT_EQ(SampleCurveChecked(ctx, 0, 0, 20 * 32, 0, row), 0);
    ASSERT_EQ(SampleCurveChecked(ctx, 0, 0, 320, 0, row), 10);
    EXPECT_EQ(ctx.Profile.Count, 10);
    EXPECT_EQ(ctx.Linear.ScanGrey[9], 9);
}

TEST(QuadraticPoints, ThreeHundredPointsAlongTheFit) {
    // x spans 3000, so 300 points lie 10 apart and the last is at 299 * 10 = 2990: the far end of
    // the span is not included.
    const int xs[] = {0, 1500, 3000}, ys[] = {100, 100 + 1500 / 2, 100 + 1500};  // y = 100 + x / 2
    ImagePoint pts[kQuadraticPointCount];
    ASSERT_EQ(QuadraticPoints(xs, ys, 3, pts), 0);
    EXPECT_EQ(pts[0].x, 0);
    EXPECT_NEAR(pts[0].y, 100, 1);
    EXPECT_EQ(pts[299].x, 2990);
    EXPECT_NEAR(pts[299].y, 100 + 1495, 1);
    const int same[] = {5, 5, 5};
    EXPECT_EQ(QuadraticPoints(same, same, 3, pts), -1);
}

}  // namespace
}  // namespace vistrel
