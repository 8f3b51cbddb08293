// Border tracing for the curvature models: the pixel probes, the edges traced outward from the
// finders and the border found across a band.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/context.h"
#include "symbologies/qr/curvature/qr_curvature_borders.h"
#include "tests/support/qr_grid_fixtures.h"

namespace vistrel {
namespace {

using testing::GreyImage;
using testing::PixelPoint;
using testing::Warp;

constexpr double kModule = testing::kGridModulePixels;

// One row of greys: light 200 with a dark run of `length` pixels from x = 10.
std::unique_ptr<testing::PreparedQrArea> RunImage(int length) {
    GreyImage image(64, 8, 200);
    for (int y = 0; y < 8; ++y)
        for (int x = 10; x < 10 + length; ++x) image.At(x, y) = 0;
    return std::make_unique<testing::PreparedQrArea>(image);
}

TEST(QrPixelBounded, TruncatingPixelsAndOutsideReadsDark) {
    auto area = RunImage(4);
    ASSERT_TRUE(area->Ready());
    const EngineContext& ctx = area->Ctx();
    EXPECT_EQ(QrPixelBounded(ctx, -20, 40, 100, 1), 255);  // pixel 0
    EXPECT_EQ(QrPixelBounded(ctx, -40, 40, 100, 1), 0);    // outside
    EXPECT_EQ(QrPixelBounded(ctx, 11 * 32, 40, 100, 1), 0);
    EXPECT_EQ(QrPixelBounded(ctx, 11 * 32, 40, -1, 1), 255);  // fixed threshold below the dark level
    EXPECT_EQ(QrPixelBounded(ctx, 64 * 32, 40, 100, 1), 0);
}

// A dark run of four pixels (128 in 1/32 px, edges interpolated at the mid level): accepted
// only strictly between 0.4 e and 1.6 e, centred at 11.5 pixel steps from the start.
TEST(QrFirstDarkRunX, LengthBoundsAreExclusive) {
    auto area = RunImage(4);
    ASSERT_TRUE(area->Ready());
    const EngineContext& ctx = area->Ctx();
    const ImagePoint p{0, 100}, q{40 * 32, 100};
    const ImagePoint centre = QrFirstDarkRunX(ctx, p, q, 100);
    EXPECT_EQ(centre.x, 368);
    EXPECT_EQ(centre.y, 100);
    EXPECT_EQ(QrFirstDarkRunX(ctx, p, q, 320).x, 0);  // 128 = 0.4 e
    EXPECT_EQ(QrFirstDarkRunX(ctx, p, q, 80).x, 0);   // 128 = 1.6 e
    // Walking the other way from beyond the run finds it mirrored.
    EXPECT_EQ(QrFirstDarkRunX(ctx, {30 * 32, 100}, {0, 100}, 100).x, 368);
    // A run under the start pixel: it starts one pixel before the start.
    const ImagePoint inside = QrFirstDarkRunX(ctx, {11 * 32, 100}, {40 * 32, 100}, 100);
    EXPECT_EQ(inside.x, 11 * 32 + (-32 + (32 * 3 + 16) / 2));
}

TEST(QrFirstDarkRunY, StrongestRiseOrFall) {
    auto area = RunImage(6);
    ASSERT_TRUE(area->Ready());
    const EngineContext& ctx = area->Ctx();
    // From the light field into the run and out again: the fall at pixel 10, the rise at 16.
    EXPECT_EQ(QrFirstDarkRunY(ctx, {5 * 32, 64}, {20 * 32, 64}, 1).x, 10 * 32);
    EXPECT_EQ(QrFirstDarkRunY(ctx, {5 * 32, 64}, {20 * 32, 64}, 0).x, 16 * 32);
    // Backwards the rise is at the run's left edge.
    EXPECT_EQ(QrFirstDarkRunY(ctx, {20 * 32, 64}, {5 * 32, 64}, 0).x, 9 * 32);
    // No step at all.
    EXPECT_EQ(QrFirstDarkRunY(ctx, {30 * 32, 64}, {40 * 32, 64}, 0).x, 0);
}

struct Case {
    const char* name;
    int version;
    Warp warp;
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

class TracedBorders : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        const Case c = GetParam();
        f_ = testing::MakeGridFixture(std::string("borders-") + c.name, c.version, "TRACED BORDERS", c.warp);
        ASSERT_GT(f_.Image.Width, 0);
        area_ = std::make_unique<testing::PreparedQrArea>(f_.Image);
        ASSERT_TRUE(area_->Ready());
        testing::SetTrueCornerSets(Ctx(), f_);
        Ctx().Symbol.SymbolVersion = c.version;
        Ctx().Symbol.SymbolSize = f_.Modules;
    }
    EngineContext& Ctx() { return area_->Ctx(); }
    // Distance in modules from the line through two module centres.
    double FromLine(ImagePoint p, PixelPoint a, PixelPoint b) const {
        const double x = p.x / 32.0, y = p.y / 32.0, dx = b.x - a.x, dy = b.y - a.y;
        return std::fabs((x - a.x) * dy - (y - a.y) * dx) / std::hypot(dx, dy) / kModule;
    }
    testing::GridFixture f_;
    std::unique_ptr<testing::PreparedQrArea> area_;
};

// Every edge traced from its finder keeps to the symbol's outermost modules: the four points
// lie on the border line, the last far out along the edge.
TEST_P(TracedBorders, FourPointsOnTheBorderModules) {
    const int n = f_.Modules;
    const struct {
        int type, row0, column0, row1, column1;
    } edges[] = {{0, 0, 0, 0, n - 1}, {1, 0, 0, n - 1, 0},         {2, 0, 0, 0, n - 1},
                 {3, 0, 0, n - 1, 0}, {4, n - 1, 0, n - 1, n - 1}, {5, 0, n - 1, n - 1, n - 1}};
    // The bottom and right edges also read against the block map plus the finder's offset.
    for (const auto& e : edges)
        for (int pixmode = 1; pixmode >= (e.type >= 4 ? 0 : 1); --pixmode) {
            int xs[4], ys[4];
            ASSERT_EQ(QrSelectFinderCorners(Ctx(), e.type, xs, ys, 0, pixmode), 0) << "type " << e.type;
            const PixelPoint a = f_.Centre(e.row0, e.column0), b = f_.Centre(e.row1, e.column1);
            for (int k = 0; k < 4; ++k)
                EXPECT_LE(FromLine({xs[k], ys[k]}, a, b), 0.5) << "type " << e.type << " point " << k;
            const double reach =
                std::hypot(xs[3] / 32.0 - xs[0] / 32.0, ys[3] / 32.0 - ys[0] / 32.0) / kModule;
            EXPECT_GE(reach, n / 2.0) << "type " << e.type;
        }
    int xs[4], ys[4];
    EXPECT_EQ(QrSelectFinderCorners(Ctx(), 6, xs, ys, 0, 1), -1);
    EXPECT_EQ(QrSelectFinderCorners(Ctx(), -1, xs, ys, 0, 1), -1);
}

// Across a band from one module outside the top border to one module inside it: the border
// module's centre line.
TEST_P(TracedBorders, BorderAcrossABand) {
    const int n = f_.Modules;
    ImagePoint outer[100], inner[100];
    int count = 0;
    for (double c = 8; c < n - 8 && count < 100; c += 0.25, ++count) {
        const PixelPoint o = f_.At(c, -0.5), i = f_.At(c, 1.5);
        outer[count] = {static_cast<int>(o.x * 32), static_cast<int>(o.y * 32)};
        inner[count] = {static_cast<int>(i.x * 32), static_cast<int>(i.y * 32)};
    }
    const ImagePoint border =
        QrTraceBorderSteps(Ctx(), outer, inner, static_cast<int>(kModule * 32), count, 0);
    ASSERT_NE(border.x, 0);
    EXPECT_LE(FromLine(border, f_.Centre(0, 0), f_.Centre(0, n - 1)), 0.5);
    EXPECT_EQ(QrTraceBorderSteps(Ctx(), outer, inner, 192, 0, 0).x, 0);
}

INSTANTIATE_TEST_SUITE_P(ZintSymbols, TracedBorders,
                         ::testing::Values(Case{"v2", 2, Warp::kUpright},
                                           Case{"v5_rot23", 5, Warp::kRotated23},
                                           Case{"v12_perspective", 12, Warp::kPerspective},
                                           Case{"v30_rot23", 30, Warp::kRotated23}),
                         CaseName);

// A trace whose far end is never reached stops after 30 points or at the image's border.
TEST(QrTraceBorder, StopsWithoutReachingTheFarEnd) {
    const testing::GridFixture f = testing::MakeGridFixture("trace-far", 3, "FAR END", Warp::kRotated23);
    ASSERT_GT(f.Image.Width, 0);
    testing::PreparedQrArea area(f.Image);
    ASSERT_TRUE(area.Ready());
    testing::SetTrueCornerSets(area.Ctx(), f);
    const QrFinderCornerSet& f0 = area.Ctx().Qr.QrFinderCornerSets.Sets[0];
    const ImagePoint g = f0.Corners[1], u = f0.Corners[0];
    const QrEdgeDescriptor edge{g,
                                {2 * g.x - u.x, 2 * g.y - u.y},
                                {(g.x - f0.Corners[2].x) / 6, (g.y - f0.Corners[2].y) / 6},
                                {1 << 24, g.y}};
    ImagePoint out[kQrTracePoints];
    const int count = QrTraceBorder(area.Ctx(), edge, out, PointDistance(g.x, g.y, u.x, u.y), 128, 0, 1, 0);
    EXPECT_GE(count, 2);
    EXPECT_LE(count, kQrTracePoints);
}

}  // namespace
}  // namespace vistrel
