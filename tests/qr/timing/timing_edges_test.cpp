// The line tools of the timing stages: transition rates, outer-edge sweeps, mirrored segment
// ends, timing-module counts and lines aligned with a module row.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/context.h"
#include "symbologies/qr/timing/qr_timing_edges.h"
#include "tests/support/qr_grid_fixtures.h"

namespace vistrel {
namespace {

using testing::GreyImage;
using testing::Warp;

constexpr double kModule = testing::kGridModulePixels;

TEST(ExtendSegment, MirrorsTheStartBeyondTheEnd) {
    const struct {
        ImagePoint p, q, expected;
    } cases[] = {
        {{0, 0}, {30, 40}, {59, 78}},  // sloped: 29.99999 in single precision, truncated
        {{5, 1}, {5, 9}, {5, 17}},     // vertical: 2 q.y - p.y
        {{5, 9}, {5, 1}, {5, -7}},        {{100, 0}, {40, 0}, {-20, 0}},  // leftwards keeps the sign
        {{-30, 10}, {-10, 10}, {10, 10}},
    };
    for (const auto& c : cases) {
        const ImagePoint r = ExtendSegment(c.p, c.q);
        EXPECT_EQ(r.x, c.expected.x) << c.p.x << "," << c.p.y << " -> " << c.q.x << "," << c.q.y;
        EXPECT_EQ(r.y, c.expected.y) << c.p.x << "," << c.p.y << " -> " << c.q.x << "," << c.q.y;
    }
}

TEST(QrTransitionRate, QuietZone) {
    testing::PreparedQrArea area(GreyImage(300, 200, 255));
    ASSERT_TRUE(area.Ready());
    // Only the first sample counts, against the value 1 before it.
    EXPECT_EQ(QrTransitionRate(area.Ctx(), {100, 100}, {1000, 100}, 25), 4);
    EXPECT_EQ(QrTransitionRate(area.Ctx(), {100, 100}, {1000, 100}, 0), 0);
    // Sampling stops before the first position outside the image.
    EXPECT_EQ(QrTransitionRate(area.Ctx(), {-32, 100}, {1000, 100}, 25), 0);
    EXPECT_EQ(QrTransitionRate(area.Ctx(), {300 * 32 + 1, 100}, {1000, 100}, 25), 0);
}

// With nothing to see every line scores alike (no contrast across it): the first of the 48
// fine positions wins, 24 steps before the (clipped) far end.
TEST(QrOuterEdgeLine, BlankImageSearchesAroundTheFarEnd) {
    testing::PreparedQrArea area(GreyImage(300, 200, 255));
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    const int xMax = 299 * 32, yMax = 199 * 32;
    const struct {
        ImagePoint e, v, expected;
    } cases[] = {
        {{3200, 6000}, {1152, 0}, {3200 - 1152, 6000}},               // steps of v / 24
        {{3200, 6000}, {600, 120}, {3200 - 24 * 32, 6000 - 24 * 6}},  // one-pixel steps
        // Beyond the right and the bottom limit alike: clipped onto the bottom limit.
        {{xMax + 320, yMax + 320},
         {1152, 0},
         {3200 + (yMax - 3200) * (xMax + 320 - 3200) / (yMax + 320 - 3200) - 1152, yMax}},
    };
    for (const auto& c : cases) {
        ImagePoint out;
        EXPECT_EQ(QrOuterEdgeLine(ctx, {3200, 3200}, c.e, c.v, 25, out), 0);
        EXPECT_EQ(out.x, c.expected.x);
        EXPECT_EQ(out.y, c.expected.y);
    }
}

struct Case {
    const char* name;
    int version;
    Warp warp;
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

// A 3 x 3 mean, as a lens blurs: a two-level picture's global threshold would otherwise sit
// on its dark level, which the strict binary reads never reach.
void Soften(GreyImage& image) {
    const GreyImage source = image;
    for (int y = 1; y + 1 < image.Height; ++y)
        for (int x = 1; x + 1 < image.Width; ++x) {
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) sum += source.At(x + dx, y + dy);
            image.At(x, y) = static_cast<uint8_t>(sum / 9);
        }
}

class TimingLines : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        const Case c = GetParam();
        f_ = testing::MakeGridFixture(std::string("timing-lines-") + c.name, c.version, "TIMING LINES",
                                      c.warp);
        ASSERT_GT(f_.Image.Width, 0);
        Soften(f_.Image);
        area_ = std::make_unique<testing::PreparedQrArea>(f_.Image);
        ASSERT_TRUE(area_->Ready());
        Ctx().Symbol.SymbolSize = f_.Modules;
    }
    EngineContext& Ctx() { return area_->Ctx(); }
    ImagePoint At(double row, double column) const {
        const auto q = f_.At(column + 0.5, row + 0.5);
        return {static_cast<int>(q.x * 32), static_cast<int>(q.y * 32)};
    }
    double Off(ImagePoint p, int row, int column) const {
        return testing::PixelDistance(p.x, p.y, f_.Centre(row, column)) / kModule;
    }
    testing::GridFixture f_;
    std::unique_ptr<testing::PreparedQrArea> area_;
};

// Along the timing row a sample pair per module: about one change per module.
TEST_P(TimingLines, TransitionRateAlongTheTimingRow) {
    const int n = f_.Modules, modules = n - 17;
    const int rate = QrTransitionRate(Ctx(), At(6, 8), At(6, n - 9), modules);
    EXPECT_GE(rate, 85);
    EXPECT_LE(rate, 105);
}

// From the corner finder the count is N - 16 and ends on the last dark timing module, module
// N - 9 of the line; down column 6 and along row 6 alike.
TEST_P(TimingLines, CountFromTheCornerFinder) {
    const int n = f_.Modules;
    ImagePoint last;
    ASSERT_EQ(QrCountTimingModules(Ctx(), At(0, 6), At(n - 1, 6),
                                   {At(6, 6).x - At(0, 6).x, At(6, 6).y - At(0, 6).y}, last),
              n - 16);
    EXPECT_LE(Off(last, n - 9, 6), 0.5);
    ASSERT_EQ(QrCountTimingModules(Ctx(), At(6, 0), At(6, n - 1),
                                   {At(6, 6).x - At(6, 0).x, At(6, 6).y - At(6, 0).y}, last),
              n - 16);
    EXPECT_LE(Off(last, 6, n - 9), 0.5);
}

// A far end swept across the line from one module beside column 6 to the other side: the
// winning line runs down the timing column.
TEST_P(TimingLines, SweepFindsTheTimingColumn) {
    const int n = f_.Modules;
    ImagePoint out;
    EXPECT_LT(QrEdgeLineByTiming(Ctx(), At(0, 6), At(n - 1, 6.5), At(n - 1, 4), out, n, 3, 0), 9999);
    EXPECT_LE(Off(out, n - 1, 6), 0.5);
}

INSTANTIATE_TEST_SUITE_P(ZintSymbols, TimingLines,
                         ::testing::Values(Case{"v1", 1, Warp::kUpright},
                                           Case{"v3_rot23", 3, Warp::kRotated23},
                                           Case{"v8_perspective", 8, Warp::kPerspective},
                                           Case{"v20_rot23", 20, Warp::kRotated23},
                                           Case{"v40", 40, Warp::kUpright}),
                         CaseName);

// A timing line that starts on a light field finds no module, and one whose corner finder
// has collapsed onto a point finds no direction.
TEST(QrCountTimingModules, NothingToCount) {
    testing::PreparedQrArea area(GreyImage(300, 200, 255));
    ASSERT_TRUE(area.Ready());
    ImagePoint last;
    EXPECT_EQ(QrCountTimingModules(area.Ctx(), {3200, 3200}, {8000, 3200}, {960, 0}, last), 0);
    EXPECT_EQ(QrCountTimingModules(area.Ctx(), {3200, 3200}, {3200, 3200}, {0, 0}, last), 0);
    EXPECT_EQ(QrCountTimingModules(area.Ctx(), {3200, 3200}, {8000, 3200}, {0, 0}, last), 0);
}

}  // namespace
}  // namespace vistrel
