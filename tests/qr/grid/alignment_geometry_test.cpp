/*
 * Checks the plane geometry used to place alignment patterns and corners: table sines, line
 * angles, extrapolation, line crossings, a local threshold and the filling of missing grid points.
 * Apart from one generated perspective symbol, the cases use flat or hand-painted images or bare
 * numbers, so results can be worked out by hand. Outputs are often preset to an odd value, which
 * shows whether a failing call writes them. Image coordinates are in 1/32 pixel.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/context.h"
#include "symbologies/qr/grid/qr_alignment.h"
#include "symbologies/qr/grid/qr_alignment_outer.h"
#include "symbologies/qr/corners/qr_fourth_corner.h"
#include "symbologies/qr/timing/qr_timing_lines.h"
#include "tests/support/qr_grid_fixtures.h"

namespace vistrel {
namespace {

using testing::GreyImage;
using testing::PreparedQrArea;

// Angles anywhere, not only within one turn, read the table after reduction.
TEST(HalfDegreeTable, SineAndCosineOfAnyAngle) {
    const float angles[] = {0.0f, 0.3f, 1.5708f, 2.0f, 3.1415f, 4.0f, 4.72f, 6.0f, 6.283f,
                            7.85f, 9.4f, -0.7f, -1.58f, -4.0f, -12.5f, 40.0f};
    for (float a : angles) {
        // The table steps by half a degree, about 0.0087 radian, so reading the nearest or the
        // lower entry stays within 0.01.
        EXPECT_NEAR(HalfDegreeSin(a), std::sin(a), 0.01) << a;
        EXPECT_NEAR(HalfDegreeCos(a), std::cos(a), 0.01) << a;
    }
    EXPECT_FLOAT_EQ(HalfDegreeSin(0.008727f * 2), 0.01745f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Angles that are not finite read as angle 0, giving sine 0 and cosine 1, so they never turn
    // into a table index of their own.
    EXPECT_EQ(HalfDegreeSin(nan), 0.0f);
    EXPECT_EQ(HalfDegreeCos(std::numeric_limits<float>::infinity()), 1.0f);
}

TEST(QrLineAngle, VerticalAndSlopedLines) {
    EXPECT_FLOAT_EQ(QrLineAngle(5, 0, 5, 100), 1.57075f);
    EXPECT_NEAR(QrLineAngle(0, 0, 100, 100), 0.7854, 1e-4);
    // Points mirrored about x = 0 are an ordinary, nearly horizontal line.
    EXPECT_NEAR(QrLineAngle(-100, 50, 100, 60), std::atan(10.0 / 200), 1e-5);
    // The direction (300, 400) has length 500: 1024 x 300 / 500 = 614.4 and 1024 x 400 / 500 =
    // 819.2, both cut to whole numbers.
    EXPECT_EQ(DirectionCos1024(0, 0, 300, 400), 614);
    EXPECT_EQ(DirectionSin1024(0, 0, 300, 400), 819);
}

TEST(QrExtrapolatePoint, BoundsAndZeroDivisor) {
    PreparedQrArea area(testing::Blank(100, 100, 255));
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    ImagePoint out{7, 7};
    EXPECT_EQ(QrExtrapolatePoint(ctx, out, {200, 200}, {100, 100}, 3, 0), -1);
    EXPECT_EQ(out.x, 7);
    // The result starts at the second point and scales the step to the first by 3 / 2: 100 + (200
    // - 100) x 3 / 2 = 250.
    EXPECT_EQ(QrExtrapolatePoint(ctx, out, {200, 200}, {100, 100}, 3, 2), 0);
    EXPECT_EQ(out.x, 250);
    // Here 100 + 2900 x 3 / 2 = 4450 is past the image limit of 100 x 32 = 3200, so a caller that
    // gets -1 may still find its point changed.
    EXPECT_EQ(QrExtrapolatePoint(ctx, out, {3000, 200}, {100, 100}, 3, 2), -1);  // written anyway
    EXPECT_EQ(out.x, 4450);
    // Distances times coordinates pass 32 bits.
    EXPECT_EQ(QrExtrapolatePoint(ctx, out, {300000, 0}, {0, 0}, 300000, 300000), -1);
    EXPECT_EQ(out.x, 300000);
}

TEST(QrLocateAlignment, ThresholdAreaOffTheImageLeavesTheOutputs) {
    PreparedQrArea area(testing::Blank(100, 100, 200));
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    int x = 11, y = 12;
    // The centre is only 5 pixels from the left edge. The two failures differ: -2 leaves x and y
    // as they were, while -1 further down overwrites them with the predicted position.
    EXPECT_EQ(QrLocateAlignment(ctx, {5 * 32, 50 * 32}, 6 * 32, 0.0f, 1.0f, x, y, 1), -2);
    EXPECT_EQ(x, 11);
    EXPECT_EQ(y, 12);
    // Inside, a flat image has no pattern: the prediction comes back.
    EXPECT_EQ(QrLocateAlignment(ctx, {50 * 32, 50 * 32}, 6 * 32, 0.0f, 1.0f, x, y, 1), -1);
    EXPECT_EQ(x, 50 * 32);
    EXPECT_EQ(y, 50 * 32);
}

TEST(QrLocateAlignmentBetween, TooFewModulesFail) {
    PreparedQrArea area(testing::Blank(100, 100, 200));
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    // The 13 shows that the limit is more than a test for a positive count. Status starts at 0, so
    // the -1 is seen to be written, while the position is kept.
    for (int n : {13, 0, -5}) {
        QrGridPoint record{1600, 1600, 0};
        EXPECT_EQ(QrLocateAlignmentBetween(ctx, record, 0, 0, 3200, 0, n), -1) << n;
        EXPECT_EQ(record.Status, -1);
        EXPECT_EQ(record.x, 1600);
    }
}

TEST(QrLocalThreshold, IgnoresSaturatedLightAndTheBorder) {
    GreyImage image = testing::Blank(60, 60, 255);
    for (int y = 20; y < 40; ++y)
        for (int x = 20; x < 30; ++x) image.At(x, y) = 40;
    for (int y = 20; y < 40; ++y)
        for (int x = 30; x < 40; ++x) image.At(x, y) = 180;
    PreparedQrArea area(image);
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    const ImagePoint square[4] = {{480, 640}, {1248, 640}, {1248, 1248}, {480, 1248}};
    // The square covers x 15 to 39, so five white columns lie in it beside the 40 and the 180. The
    // result, 110, is midway between those two; counting the 255 would raise it.
    EXPECT_EQ(QrLocalThreshold(ctx, square, 7), (40 + 180) / 2);
    const ImagePoint leaving[4] = {{640, 640}, {59 * 32, 640}, {59 * 32, 1248}, {640, 1248}};
    EXPECT_EQ(QrLocalThreshold(ctx, leaving, 7), -1);
}

TEST(QrIntersectLines, ParallelLinesHaveNoPoint) {
    ImagePoint out{5, 5};
    EXPECT_EQ(QrIntersectLines({0, 0}, {100, 100}, {0, 50}, {100, 150}, out), -1);
    EXPECT_EQ(QrIntersectLines({0, 0}, {0, 100}, {10, 0}, {10, 100}, out), -1);
    EXPECT_EQ(out.x, 5);
    EXPECT_EQ(QrIntersectLines({0, 0}, {100, 0}, {40, -50}, {40, 50}, out), 0);
    EXPECT_EQ(out.x, 40);
    EXPECT_EQ(out.y, 0);
}

// The meeting point may lie up to width x 32 (one pixel beyond the last pixel's start).
TEST(QrIntersectFinderLines, BoundAndStoredCorner) {
    PreparedQrArea area(testing::Blank(100, 100, 255));
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    EXPECT_EQ(QrIntersectFinderLines(ctx, {0, 3200}, {100, 3200}, {3200, 0}, {3200, 100}), 0);
    EXPECT_EQ(ctx.Qr.QrFinderCornerSets.FinderLineCorner.x, 3200);
    EXPECT_EQ(QrIntersectFinderLines(ctx, {0, 100}, {100, 100}, {3201, 0}, {3201, 100}), -1);
    EXPECT_EQ(ctx.Qr.QrFinderCornerSets.FinderLineCorner.x, 3201);
    EXPECT_EQ(QrIntersectFinderLines(ctx, {0, 100}, {100, 100}, {0, 200}, {100, 200}), -1);
    EXPECT_EQ(ctx.Qr.QrFinderCornerSets.FinderLineCorner.x, 3201);
}

// From the side midpoints and the bottom-right alignment pattern the six inner and outer
// corners of the side finders come out on their module centres again.
TEST(QrFinderOuterLines, RebuildsTheSideFinderCorners) {
    const testing::GridFixture f =
        testing::MakeGridFixture("outer-lines-v7", 7, "OUTER LINES", testing::Warp::kPerspective);
    ASSERT_GT(f.Image.Width, 0);
    PreparedQrArea area(f.Image);
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    testing::SetTrueCornerSets(ctx, f);
    // This copy has to be made before the corners are cleared, because sets points into the live
    // list. The midpoints stay in place, and each side finder keeps one corner.
    QrFinderCornerSetList truth = ctx.Qr.QrFinderCornerSets;
    QrFinderCornerSet* sets = ctx.Qr.QrFinderCornerSets.Sets;
    for (int k : {0, 1, 2}) sets[1].Corners[k] = {0, 0};
    for (int k : {0, 2, 3}) sets[2].Corners[k] = {0, 0};
    const testing::PixelPoint v = f.Centre(38, 38);
    QrFinderOuterLines(ctx, QrGridPoint{static_cast<int>(v.x * 32), static_cast<int>(v.y * 32), 0});
    for (int s : {1, 2})
        for (int k = 0; k < 4; ++k) {
            const ImagePoint got = sets[s].Corners[k], want = truth.Sets[s].Corners[k];
            EXPECT_LE(std::hypot(got.x - want.x, got.y - want.y), 32.0) << "finder " << s << " corner " << k;
        }
}

// Rows and columns extended to the edges by the first row's and column's proportions; a
// zero divisor leaves its points alone.
TEST(QrInterpolateMissingAlignment, ExtendsLinesToTheEdges) {
    PreparedQrArea area(testing::Blank(300, 300, 255));
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    QrWorkArea& qr = ctx.Qr;
    qr.AlignmentLineCount = 5;
    // These are the edges and alignment lines of a 45-module symbol. At 160 units, or 5 pixels, a
    // module and an offset of 800, the last line lies at 44 x 160 + 800 = 7840.
    const int lines[5] = {0, 6, 22, 38, 44};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) qr.QrAlignmentPoints[r][c] = QrGridPoint{lines[c] * 160 + 800, lines[r] * 160 + 800, 0};
    for (int k = 2; k <= 3; ++k) {
        qr.QrAlignmentPoints[k][0] = qr.QrAlignmentPoints[0][k] = QrGridPoint{};
        qr.QrAlignmentPoints[k][4] = qr.QrAlignmentPoints[4][k] = QrGridPoint{};
    }
    qr.QrAlignmentPoints[4][4] = QrGridPoint{};
    QrInterpolateMissingAlignment(ctx);
    for (int k = 2; k <= 3; ++k) {
        if (k <= 2) {
            // Row 2 has x = 1760 at module 6 and 4320 at module 22. The row above it gives the
            // proportion 6 to 16, so the edge is 1760 - 2560 x 6 / 16 = 800.
            EXPECT_NEAR(qr.QrAlignmentPoints[k][0].x, 800, 2) << k;
            EXPECT_NEAR(qr.QrAlignmentPoints[0][k].y, 800, 2) << k;
        }
        EXPECT_NEAR(qr.QrAlignmentPoints[k][4].x, 44 * 160 + 800, 2) << k;
        EXPECT_NEAR(qr.QrAlignmentPoints[4][k].y, 44 * 160 + 800, 2) << k;
    }
    EXPECT_EQ(qr.QrAlignmentPoints[4][4].x, 44 * 160 + 800);
    EXPECT_EQ(qr.QrAlignmentPoints[4][4].y, 44 * 160 + 800);
    // The first row collapsed onto one point: nothing to scale by.
    qr.QrAlignmentPoints[1][2] = qr.QrAlignmentPoints[1][1];
    // With points 1 and 2 of row 1 equal, the divisor for the left edge is zero, and the preset 9
    // must survive the call.
    qr.QrAlignmentPoints[2][0] = QrGridPoint{9, 9, -1};
    QrInterpolateMissingAlignment(ctx);
    EXPECT_EQ(qr.QrAlignmentPoints[2][0].x, 9);
}

}  // namespace
}  // namespace vistrel
