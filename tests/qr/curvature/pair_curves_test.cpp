// The pair route's curve operations at their edges: the extrapolation and its refusals, and
// the calls that must leave the grid as it is.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/context.h"
#include "symbologies/qr/curvature/qr_pair_curves.h"
#include "symbologies/qr/grid/qr_alignment_grid.h"
#include "tests/support/qr_fixtures.h"

namespace vistrel {
namespace {

using testing::GreyImage;

TEST(PairCurves, ExtrapolateBeyondStaysInsideTheImage) {
    testing::PreparedQrArea area(GreyImage(100, 80, 255));
    ASSERT_TRUE(area.Ready());
    const EngineContext& ctx = area.Ctx();
    const ImagePoint a{640, 640}, b{320, 480};
    struct Case {
        int e, f;
        ImagePoint expected;
    } cases[] = {
        {1, 2, {800, 720}},  // half the step from b to a, beyond a
        {3, 1, {1600, 1120}},
        {-1, 1, {320, 480}},  // back onto b
        {1, 0, {0, 0}},       // no divisor
        {20, 1, {0, 0}},      // past the right edge: (99 x 32) is the last column
    };
    for (const Case& c : cases) {
        const ImagePoint p = ExtrapolateBeyond(ctx, a, b, c.e, c.f);
        EXPECT_EQ(p.x, c.expected.x) << c.e << "/" << c.f;
        EXPECT_EQ(p.y, c.expected.y) << c.e << "/" << c.f;
    }
}

// An undecided pair, an edge type outside 0..3 and two complete lines change nothing.
TEST(PairCurves, CallsWithNothingToDoLeaveTheGrid) {
    testing::PreparedQrArea area(GreyImage(300, 300, 255));
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    QrAlignmentSpacings(ctx, 45);
    for (int r = 0; r < kQrGridLines; ++r)
        for (int c = 0; c < kQrGridLines; ++c) ctx.Qr.QrAlignmentPoints[r][c] = {320 * (c + 1), 320 * (r + 1), 0};
    QrGridPoint before[kQrGridLines][kQrGridLines];
    std::memcpy(before, ctx.Qr.QrAlignmentPoints, sizeof before);
    QuadCurve curve;
    curve.c0 = 640;

    EXPECT_EQ(QrAltCurveModel(ctx, -1, curve, curve), 0);
    EXPECT_EQ(QrEdgeModel(ctx, curve, 4), -2);
    EXPECT_EQ(QrEdgeModel(ctx, curve, -1), -2);
    QrEdgeModel3(ctx, 0, 0, 0, curve, curve);
    QrEdgeModel3(ctx, 1, 0, 0, curve, curve);
    EXPECT_EQ(std::memcmp(before, ctx.Qr.QrAlignmentPoints, sizeof before), 0);
}

}  // namespace
}  // namespace vistrel
