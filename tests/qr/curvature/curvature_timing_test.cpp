// Timing measured along a fitted curve, the gap between the two walks filled, the border
// module lists laid on their curves, and the row-6 point in line with a border point.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/context.h"
#include "symbologies/qr/curvature/qr_curved_grid.h"
#include "symbologies/qr/timing/qr_timing_curved.h"
#include "tests/support/qr_grid_fixtures.h"
#include "tests/support/test_names.h"

namespace vistrel {
namespace {

using testing::Warp;

constexpr double kModule = testing::kGridModulePixels;

// A context whose image extent lets every point below 2^20 (1/32 px) count as inside.
std::unique_ptr<EngineContext> WideContext(int n) {
    auto ctx = std::make_unique<EngineContext>();
    ctx->Geometry.ImageWidth = ctx->Geometry.ImageHeight = 1 << 15;
    ctx->Geometry.LastColumn32 = ctx->Geometry.LastRow32 = (1 << 20) - 32;
    ctx->Symbol.SymbolSize = n;
    return ctx;
}

QuadCurve Horizontal(float y) { return QuadCurve{y, 0.0f, 0.0f, kCurveAxisX}; }

TEST(CurvedEdgeModules, ReanchorsTheFarPartAndFillsTheGap) {
    auto ctx = WideContext(25);
    ImagePoint p[177] = {};
    for (int i = 0; i <= 10; ++i) p[i] = {1000 + 100 * i, 500};
    // Measured from the far finder with a size estimate two below: indexes 13 .. 22.
    for (int i = 13; i <= 22; ++i) p[i] = {1000 + 100 * (i + 2), 500};
    QrCurvedEdgeModules(*ctx, 10, 13, 23, p, Horizontal(500), 1);
    for (int i = 0; i <= 24; ++i) {
        EXPECT_EQ(p[i].x, 1000 + 100 * i) << i;
        EXPECT_EQ(p[i].y, 500) << i;
    }
}

TEST(CurvedEdgeModules, GapRoundingOnTheCurveOrStraight) {
    auto ctx = WideContext(25);
    ImagePoint p[177] = {};
    p[3] = {1000, 2000};
    p[7] = {1402, 2101};
    // Straight: (k x delta + d / 2) / d on both axes.
    QrCurvedEdgeModules(*ctx, 3, 7, 25, p, Horizontal(0), 1);
    const int xs[3] = {1000 + (402 + 2) / 4, 1000 + (804 + 2) / 4, 1000 + (1206 + 2) / 4};
    const int ys[3] = {2000 + (101 + 2) / 4, 2000 + (202 + 2) / 4, 2000 + (303 + 2) / 4};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(p[4 + k].x, xs[k]);
        EXPECT_EQ(p[4 + k].y, ys[k]);
    }
    // On the curve: the major coordinate as before, the other from the curve.
    const QuadCurve parabola{1000.0f, 0.0f, 0.001f, kCurveAxisX};
    QrCurvedEdgeModules(*ctx, 3, 7, 25, p, parabola, 0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(p[4 + k].x, xs[k]);
        EXPECT_EQ(p[4 + k].y, static_cast<int>(1000.0f + 0.001f * xs[k] * xs[k]));
    }
    // A gap of one index has nothing to fill.
    p[4] = {-5, -5};
    QrCurvedEdgeModules(*ctx, 3, 4, 25, p, parabola, 1);
    EXPECT_EQ(p[4].x, -5);
}

// Top and bottom rows (variant 1): anchored on the finder corners and the fourth corner,
// spaced like the reference between the anchors, laid on their curves.
TEST(CurvedGrid, BorderListsFollowTheReferenceSpacing) {
    constexpr int n = 25;
    auto ctx = WideContext(n);
    QrFinderCornerSetList& sets = ctx->Qr.QrFinderCornerSets;
    auto finder = [&](int s, int x0, int y0) {
        sets.Sets[s].Corners[0] = {x0, y0};
        sets.Sets[s].Corners[1] = {x0 + 600, y0};
        sets.Sets[s].Corners[2] = {x0 + 600, y0 + 600};
        sets.Sets[s].Corners[3] = {x0, y0 + 600};
    };
    finder(0, 1000, 1000);
    finder(1, 1000, 3400);
    finder(2, 2800, 1000);
    sets.FourthCorner = {3400, 4000};
    // The reference: modules widening along the row, as under perspective.
    ImagePoint reference[177];
    for (int k = 0; k < n; ++k) reference[k] = {5000 + 90 * k + k * k, 7000};
    const QuadCurve bottom{4000.0f, 0.0f, 0.00001f, kCurveAxisX}, top = Horizontal(1000);
    ImagePoint far[177], near[177];
    QrCurvedGrid(*ctx, n, 1, bottom, top, reference, far, near);

    EXPECT_EQ(near[0].x, 1000);
    EXPECT_EQ(near[6].x, 1600);
    EXPECT_EQ(near[18].x, 2800);
    EXPECT_EQ(near[24].x, 3400);
    EXPECT_EQ(far[0].x, 1000);
    EXPECT_EQ(far[6].y, 4000);
    EXPECT_EQ(far[24].x, 3400);
    auto ref = [&](int k) { return reference[k].x; };
    for (int k = 7; k <= 23; ++k) {
        const int x = 1600 + 1800 * (ref(k) - ref(6)) / (ref(24) - ref(6));
        EXPECT_EQ(far[k].x, x) << k;
        EXPECT_EQ(far[k].y, static_cast<int>(4000.0f + 0.00001f * x * x)) << k;
    }
    for (int k = 7; k <= 17; ++k)
        EXPECT_EQ(near[k].x, 1600 + 1200 * (ref(k) - ref(6)) / (ref(18) - ref(6))) << k;
    for (int k = 19; k <= 23; ++k)
        EXPECT_EQ(near[k].x, 2800 + 600 * (ref(k) - ref(18)) / (ref(24) - ref(18))) << k;
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(near[k].x, 1000 + 600 * (ref(k) - ref(0)) / (ref(6) - ref(0))) << k;
        EXPECT_EQ(near[k].y, 1000) << k;
    }
}

class CurvedTimingScene : public ::testing::TestWithParam<Warp> {
protected:
    void SetUp() override {
        f_ = testing::MakeGridFixture("curved-timing-" + std::to_string(static_cast<int>(GetParam())), 11,
                                      "CURVED TIMING", GetParam());
        ASSERT_GT(f_.Image.Width, 0);
        area_ = std::make_unique<testing::PreparedQrArea>(f_.Image);
        ASSERT_TRUE(area_->Ready());
        testing::SetTrueCornerSets(Ctx(), f_);
        Ctx().Symbol.SymbolSize = f_.Modules;
    }
    EngineContext& Ctx() { return area_->Ctx(); }
    ImagePoint At(double row, double column) const {
        const auto q = f_.At(column + 0.5, row + 0.5);
        return {static_cast<int>(q.x * 32), static_cast<int>(q.y * 32)};
    }
    // The curve through the centres of module row 6 (across) or column 6.
    QuadCurve TimingCurve(bool across) const {
        std::vector<int> xs, ys;
        for (int k = 0; k < f_.Modules; k += 4) {
            const ImagePoint p = across ? At(6, k) : At(k, 6);
            xs.push_back(p.x);
            ys.push_back(p.y);
        }
        QuadCurve c;
        FitQuadratic(xs.data(), ys.data(), static_cast<int>(xs.size()), c);
        return c;
    }
    double Off(ImagePoint p, int row, int column) const {
        return testing::PixelDistance(p.x, p.y, f_.Centre(row, column)) / kModule;
    }
    testing::GridFixture f_;
    std::unique_ptr<testing::PreparedQrArea> area_;
};

// A perfect pattern sampled along its curve: regularity 100, the symbol size, no gap, and
// every position on its module.
TEST_P(CurvedTimingScene, PerfectPatternAlongTheCurve) {
    const int n = f_.Modules;
    for (int flag : {1, 0}) {
        ImagePoint positions[177] = {};
        QrTimingSpan span;
        ASSERT_EQ(QrCurvedTiming(Ctx(), flag, TimingCurve(flag == 1), span, positions), 100)
            << "flag " << flag;
        EXPECT_EQ(span.SizeEstimate, n);
        EXPECT_EQ(span.LastForward + 8, n);
        for (int i = 0; i < n; ++i)
            EXPECT_LE(flag == 1 ? Off(positions[i], 6, i) : Off(positions[i], i, 6), 0.5)
                << "flag " << flag << " module " << i;
    }
}

// From a border point, the points of rows (columns) 6 and N - 7 in line with it.
TEST_P(CurvedTimingScene, FinderEdgeExtension) {
    const int n = f_.Modules;
    std::vector<int> xs, ys;
    for (int k = 0; k < n; k += 5) {
        xs.push_back(At(n - 1, k).x);
        ys.push_back(At(n - 1, k).y);
    }
    QuadCurve bottom;
    FitQuadratic(xs.data(), ys.data(), static_cast<int>(xs.size()), bottom);
    ImagePoint q;
    const ImagePoint p6 = QrFinderEdgeExtension(Ctx(), bottom.axis, 1, At(0, 20), bottom, q);
    EXPECT_LE(Off(p6, 6, 20), 0.5);
    EXPECT_LE(Off(q, n - 7, 20), 0.5);

    xs.clear();
    ys.clear();
    for (int k = 0; k < n; k += 5) {
        xs.push_back(At(k, n - 1).x);
        ys.push_back(At(k, n - 1).y);
    }
    QuadCurve right;
    FitQuadratic(xs.data(), ys.data(), static_cast<int>(xs.size()), right);
    const ImagePoint p6Left = QrFinderEdgeExtension(Ctx(), right.axis, 0, At(25, 0), right, q);
    EXPECT_LE(Off(p6Left, 25, 6), 0.5);
    EXPECT_LE(Off(q, 25, n - 7), 0.5);

    // A far border outside the image has no point there.
    const QuadCurve outside{-50000.0f, 0.0f, 0.0f, kCurveAxisX};
    EXPECT_EQ(QrFinderEdgeExtension(Ctx(), kCurveAxisX, 1, At(0, 20), outside, q).x, 0);
}

INSTANTIATE_TEST_SUITE_P(Warps, CurvedTimingScene,
                         ::testing::Values(Warp::kUpright, Warp::kRotated23, Warp::kPerspective),
    [](const auto& info) { return std::string(info.param == Warp::kUpright ? "upright" : info.param == Warp::kRotated23 ? "rot23" : "perspective"); });

// No profile along a curve that leaves the image: failure, whatever the finders say.
TEST(CurvedTiming, CurveOutsideTheImageFails) {
    testing::PreparedQrArea area(testing::GreyImage(300, 300, 255));
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    ctx.Symbol.SymbolSize = 25;
    for (int s = 0; s < 3; ++s)
        for (int k = 0; k < 4; ++k)
            ctx.Qr.QrFinderCornerSets.Sets[s].Corners[k] = {1000 + 2000 * (s == 2), 1000 + 2000 * (s == 1)};
    ImagePoint positions[177] = {};
    QrTimingSpan span;
    EXPECT_EQ(QrCurvedTiming(ctx, 1, QuadCurve{-90000.0f, 0.0f, 0.0f, kCurveAxisX}, span, positions), 0);
    EXPECT_EQ(QrCurvedTiming(ctx, 0, QuadCurve{}, span, positions), 0);
}

}  // namespace
}  // namespace vistrel
