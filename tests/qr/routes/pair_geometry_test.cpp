// Pieces of the two-finder route on constructed geometry: points along a line, the corner
// order of a pair, the distance across the symbol, the pair loop's minimum offset, the timing
// threshold and the timing regularity.
#include <gtest/gtest.h>

#include <string>

#include "engine/context.h"
#include "symbologies/qr/routes/qr_candidates.h"
#include "symbologies/qr/decode/qr_format_pair.h"
#include "symbologies/qr/routes/qr_pair_candidates.h"
#include "symbologies/qr/grid/qr_pair_grid.h"
#include "symbologies/qr/routes/qr_two_finder.h"
#include "symbologies/qr/decode/qr_version_pair.h"
#include "tests/support/qr_fixtures.h"
#include "tests/support/test_names.h"

namespace vistrel {
namespace {

using testing::PreparedQrArea;

struct AlongCase {
    ImagePoint a, b;
    int distance;
    ImagePoint expected;
};

class PointAlongLineCases : public ::testing::TestWithParam<AlongCase> {};

TEST_P(PointAlongLineCases, LiesOnTheLineAtTheDistance) {
    const AlongCase c = GetParam();
    ImagePoint out;
    PointAlongLine(c.a, c.b, c.distance, out);
    EXPECT_EQ(out.x, c.expected.x);
    EXPECT_EQ(out.y, c.expected.y);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PointAlongLineCases,
    ::testing::Values(AlongCase{{0, 0}, {0, 320}, 96, {0, 96}},       // down a vertical line
                      AlongCase{{0, 0}, {-320, 0}, 96, {-96, 0}},     // left along a horizontal one
                      AlongCase{{100, 50}, {420, 50}, 96, {196, 50}},
                      AlongCase{{0, 0}, {300, 400}, 500, {300, 400}},  // a 3-4-5 diagonal
                      // Nearly horizontal: the point still moves the full distance along x.
                      AlongCase{{0, 0}, {3200, 1}, 1600, {1600, 0}},
                      AlongCase{{0, 0}, {-3200, 20}, 1600, {-1600, 10}}),
    [](const auto& info) { return fixtures::TestName(info.index, "to" + std::to_string(info.param.b.x) + "_" + std::to_string(info.param.b.y) + "_by" + std::to_string(info.param.distance)); });

// Corner sets of an upright symbol of n modules, module m (1/32 px), top-left corner module
// centre at (x0, y0).
void UprightSets(EngineContext& ctx, int n, int m, int x0, int y0) {
    const int origin[3][2] = {{0, 0}, {0, n - 7}, {n - 7, 0}};  // column, row of each role
    for (int s = 0; s < 3; ++s) {
        ImagePoint* c = ctx.Qr.QrFinderCornerSets.Sets[s].Corners;
        const int cx = x0 + origin[s][0] * m, cy = y0 + origin[s][1] * m;
        c[0] = {cx, cy};
        c[1] = {cx + 6 * m, cy};
        c[2] = {cx + 6 * m, cy + 6 * m};
        c[3] = {cx, cy + 6 * m};
    }
}

struct OrderCase {
    int roles;
    bool swapInner;  // two corners of the shared line out of order
    int expected;
};

class PairCornerOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(PairCornerOrder, AcceptsOnlyIncreasingCorners) {
    const OrderCase c = GetParam();
    auto ctx = std::make_unique<EngineContext>();
    UprightSets(*ctx, 25, 96, 500, 500);
    QrFinderCornerSet* s = ctx->Qr.QrFinderCornerSets.Sets;
    if (c.swapInner) {
        // The second finder's outer corner moved back over the first finder's inner one.
        if (c.roles == 1) s[2].Corners[0].x = s[0].Corners[1].x - 10;
        if (c.roles == 2) s[1].Corners[0].y = s[0].Corners[3].y - 10;
        if (c.roles == 0) s[2].Corners[3].y = s[1].Corners[1].y + 10;
    }
    EXPECT_EQ(QrCheckPairCornerOrder(*ctx, c.roles), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Roles, PairCornerOrder,
                         ::testing::Values(OrderCase{1, false, 0}, OrderCase{2, false, 0}, OrderCase{0, false, 0},
                                           OrderCase{1, true, -1}, OrderCase{2, true, -1}, OrderCase{0, true, -1},
                                           OrderCase{3, false, -1}, OrderCase{-1, false, -1}),
    [](const auto& info) { return fixtures::TestName(info.index, "roles" + std::to_string(info.param.roles) + (info.param.swapInner ? "_swapped" : "")); });

TEST(PairCornerOrder, ReversedLinesAreReadTheOtherWay) {
    auto ctx = std::make_unique<EngineContext>();
    UprightSets(*ctx, 25, 96, 500, 500);
    // Turned by 180 degrees: every coordinate mirrored through the point (5000, 5000).
    for (QrFinderCornerSet& set : ctx->Qr.QrFinderCornerSets.Sets)
        for (ImagePoint& p : set.Corners) p = {10000 - p.x, 10000 - p.y};
    for (int roles : {0, 1, 2}) EXPECT_EQ(QrCheckPairCornerOrder(*ctx, roles), 0) << roles;
}

struct SizeCase {
    int roles;
    int n;
};

class SizeFromPair : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeFromPair, IsTheDistanceAcrossTheSymbol) {
    const SizeCase c = GetParam();
    auto ctx = std::make_unique<EngineContext>();
    UprightSets(*ctx, c.n, 96, 800, 800);
    ctx->Qr.QrPairRoles = c.roles;
    EXPECT_EQ(QrEstimateSizeFromPair(*ctx), c.n - 1);
}

INSTANTIATE_TEST_SUITE_P(RolesAndSizes, SizeFromPair,
                         ::testing::Values(SizeCase{0, 25}, SizeCase{1, 25}, SizeCase{2, 25}, SizeCase{0, 57},
                                           SizeCase{1, 57}, SizeCase{2, 57}, SizeCase{1, 117}),
    [](const auto& info) { return "roles" + std::to_string(info.param.roles) + "_" + std::to_string(info.param.n) + "modules"; });

TEST(SizeFromPair, DegenerateFindersGiveNoSize) {
    auto ctx = std::make_unique<EngineContext>();
    ctx->Qr.QrPairRoles = 1;  // every corner at (0, 0): no unit
    EXPECT_EQ(QrEstimateSizeFromPair(*ctx), 0);
    ctx->Qr.QrPairRoles = 0;  // parallel sides: no meeting point
    EXPECT_EQ(QrEstimateSizeFromPair(*ctx), 0);
    ctx->Qr.QrPairRoles = -1;
    UprightSets(*ctx, 25, 96, 800, 800);
    EXPECT_EQ(QrEstimateSizeFromPair(*ctx), 0);
}

// Two finder records on a blank image: a pair is tried (and rejected, its boxes not found
// again) only when the centres lie 10 pixels apart in x or in y.
struct OffsetCase {
    int dx, dy;  // 1/32 px
    bool tried;
};

class PairOffset : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(PairOffset, TooCloseNeverFormsACandidate) {
    const OffsetCase c = GetParam();
    PreparedQrArea area(testing::Blank(200, 200, 255));
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    QrWorkArea& qr = ctx.Qr;
    qr.QrFinderCount = 2;
    qr.QrFinderRecords[0] = QrFinderRecord{3200, 3200, 640};
    qr.QrFinderRecords[1] = QrFinderRecord{3200 + c.dx, 3200 + c.dy, 640};
    qr.QrCandidateFlags[0] = qr.QrCandidateFlags[1] = 1;
    ctx.Symbol.FailBits = 0;
    EXPECT_EQ(QrTryFinderPairs(ctx, 2), -1);
    EXPECT_EQ(qr.QrCandidateRoute, 1);
    EXPECT_EQ((ctx.Symbol.FailBits & kQrFailCandidateRejected) != 0, c.tried);
    EXPECT_EQ(qr.QrCandidateFlags[0] == 0, c.tried) << "a finder not found again is dropped";
}

INSTANTIATE_TEST_SUITE_P(Offsets, PairOffset,
                         ::testing::Values(OffsetCase{288, 288, false}, OffsetCase{-288, 319, false},
                                           OffsetCase{320, 0, true}, OffsetCase{0, 320, true},
                                           OffsetCase{-320, 100, true}, OffsetCase{0, -330, true}),
    [](const auto& info) { return fixtures::TestName(info.index, "dx" + std::to_string(info.param.dx) + "_dy" + std::to_string(info.param.dy)); });

TEST(PairOffset, JoinModeKeepsTheFinders) {
    PreparedQrArea area(testing::Blank(200, 200, 255));
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    ctx.Run.RunQRJoinMode = 1;
    ctx.Qr.QrFinderRecords[0] = QrFinderRecord{3200, 3200, 640};
    ctx.Qr.QrFinderRecords[1] = QrFinderRecord{5000, 3200, 640};
    ctx.Qr.QrCandidateFlags[0] = ctx.Qr.QrCandidateFlags[1] = 1;
    EXPECT_EQ(QrTryFinderPairs(ctx, 2), -1);
    EXPECT_EQ(ctx.Qr.QrCandidateFlags[0], 1);
    EXPECT_EQ(ctx.Qr.QrCandidateFlags[1], 1);
}

TEST(TimingThreshold, FlatImageHasNoThreshold) {
    PreparedQrArea area(testing::Blank(300, 300, 200));
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    UprightSets(ctx, 25, 192, 1000, 1000);
    ctx.Qr.QrFinderCornerSets.FourthCorner = {1000 + 24 * 192, 1000 + 24 * 192};
    EXPECT_EQ(QrTimingThreshold(ctx, 0, 25), 0);
    EXPECT_EQ(QrTimingThreshold(ctx, 1, 25), 0);
    EXPECT_EQ(QrTimingThreshold(ctx, 0, 0), 0);
}

TEST(EdgeWidthsAlongLine, SixteenModulesOrFewerGiveNothing) {
    testing::GreyImage image(300, 100, 220);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 300; ++x)
            if ((x / 6) % 2 == 0) image.At(x, y) = 30;
    PreparedQrArea area(image);
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    // A six-module vector of 36 pixels; 40 modules of 6 pixels along the line.
    const int regular = QrEdgeWidthsAlongLine(ctx, 10 * 32, 50 * 32, 250 * 32, 50 * 32, 36 * 32, 0, 40);
    EXPECT_GT(regular, 50);
    EXPECT_EQ(QrEdgeWidthsAlongLine(ctx, 10 * 32, 50 * 32, 250 * 32, 50 * 32, 36 * 32, 0, 16), 0);
    EXPECT_EQ(QrEdgeWidthsAlongLine(ctx, 10 * 32, 50 * 32, 250 * 32, 50 * 32, 72 * 32, 0, 40), 0)
        << "modules half as wide as the vector says are not counted";
}

}  // namespace
}  // namespace vistrel
