// Module centres measured along the timing patterns between the finders, and the grid-line
// curves built from such measurements.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/context.h"
#include "symbologies/qr/timing/qr_timing_between_finders.h"
#include "symbologies/qr/timing/qr_timing_coords.h"
#include "tests/support/qr_grid_fixtures.h"

namespace vistrel {
namespace {

using testing::Warp;

constexpr double kModule = testing::kGridModulePixels;

struct Case {
    const char* name;
    int version;
    Warp warp;
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

class TimingScene {
public:
    TimingScene(const std::string& name, int version, Warp warp)
        : f_(testing::MakeGridFixture(name, version, "TIMING BETWEEN FINDERS", warp)) {}
    bool Prepare() {
        if (f_.Image.Width == 0) return false;
        area_ = std::make_unique<testing::PreparedQrArea>(f_.Image);
        if (!area_->Ready()) return false;
        testing::SetTrueCornerSets(Ctx(), f_);
        Ctx().Symbol.SymbolSize = f_.Modules;
        return true;
    }
    // Paints module (row, column) in the given grey.
    void Paint(int row, int column, uint8_t grey) {
        const auto a = f_.At(column, row), b = f_.At(column + 1, row + 1);
        for (int y = static_cast<int>(std::min(a.y, b.y)) + 1; y < static_cast<int>(std::max(a.y, b.y)); ++y)
            for (int x = static_cast<int>(std::min(a.x, b.x)) + 1; x < static_cast<int>(std::max(a.x, b.x));
                 ++x)
                f_.Image.At(x, y) = grey;
    }
    EngineContext& Ctx() { return area_->Ctx(); }
    int N() const { return f_.Modules; }
    // Largest distance in modules of positions[from .. to] from the centres along column 6
    // (flag 1, index = row) or row 6 (flag 0, index = column).
    double WorstOff(const ImagePoint* positions, int flag, int from, int to) const {
        double worst = 0;
        for (int i = from; i <= to; ++i) {
            const auto truth = flag == 1 ? f_.Centre(i, 6) : f_.Centre(6, i);
            worst = std::max(worst, testing::PixelDistance(positions[i].x, positions[i].y, truth) / kModule);
        }
        return worst;
    }

private:
    testing::GridFixture f_;
    std::unique_ptr<testing::PreparedQrArea> area_;
};

class PerfectTiming : public ::testing::TestWithParam<Case> {};

// Every pair regular: regularity 100, the size 4v + 17, no gap between the walks, and every
// module centre of the line (finders included) within half a module.
TEST_P(PerfectTiming, EveryModuleOfBothTimingPatterns) {
    const Case c = GetParam();
    TimingScene scene(std::string("perfect-") + c.name, c.version, c.warp);
    ASSERT_TRUE(scene.Prepare());
    const int n = scene.N();
    for (int flag : {1, 0}) {
        ImagePoint positions[177] = {};
        QrTimingSpan span;
        ASSERT_EQ(QrTimingBetweenFinders(scene.Ctx(), flag, span, positions), 100) << "flag " << flag;
        EXPECT_EQ(span.SizeEstimate, n);
        EXPECT_EQ(span.PairCount, n - 15);
        EXPECT_EQ(span.LastForward, n - 8);
        EXPECT_EQ(span.FirstBackward, n - 7);
        EXPECT_LE(scene.WorstOff(positions, flag, 0, n - 1), 0.5) << "flag " << flag;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ZintSymbols, PerfectTiming,
    ::testing::Values(Case{"v1", 1, Warp::kUpright}, Case{"v2_perspective", 2, Warp::kPerspective},
                      Case{"v6_rot23", 6, Warp::kRotated23}, Case{"v13", 13, Warp::kUpright},
                      Case{"v20_perspective", 20, Warp::kPerspective},
                      Case{"v27_rot23", 27, Warp::kRotated23}, Case{"v39", 39, Warp::kUpright}),
    CaseName);

// The timing count corrects a size estimate that is one version too large.
TEST(TimingBetweenFinders, PerfectPatternTellsTheSize) {
    TimingScene scene("size-v9", 9, Warp::kRotated23);
    ASSERT_TRUE(scene.Prepare());
    const int n = scene.N();
    scene.Ctx().Symbol.SymbolSize = n + 4;
    ImagePoint positions[177] = {};
    QrTimingSpan span;
    ASSERT_EQ(QrTimingBetweenFinders(scene.Ctx(), 0, span, positions), 100);
    EXPECT_EQ(span.SizeEstimate, n);
    EXPECT_LE(scene.WorstOff(positions, 0, 0, n - 1), 0.5);
}

// A 177-module symbol is refused.
TEST(TimingBetweenFinders, RefusesTheLargestSize) {
    TimingScene scene("size-v40", 40, Warp::kUpright);
    ASSERT_TRUE(scene.Prepare());
    ImagePoint positions[177] = {};
    QrTimingSpan span;
    EXPECT_EQ(QrTimingBetweenFinders(scene.Ctx(), 1, span, positions), 0);
}

// A timing module painted over breaks the forward walk: the far finder's walk measures the
// rest, both parts land on their modules and the gap between them is left to the caller.
TEST(TimingBetweenFinders, DamagedPatternIsMeasuredFromBothEnds) {
    TimingScene scene("damaged-v10", 10, Warp::kRotated23);
    const int n = 57, damaged = 25;  // a light timing module
    scene.Paint(6, damaged, 0);
    scene.Paint(6, damaged + 2, 255);
    ASSERT_TRUE(scene.Prepare());
    ImagePoint positions[177] = {};
    QrTimingSpan span;
    const int regularity = QrTimingBetweenFinders(scene.Ctx(), 0, span, positions);
    EXPECT_GT(regularity, 0);
    EXPECT_LT(regularity, 100);
    EXPECT_EQ(span.SizeEstimate, n);
    EXPECT_LT(span.LastForward, damaged);
    EXPECT_GT(span.FirstBackward, damaged);
    EXPECT_LE(scene.WorstOff(positions, 0, 0, span.LastForward), 0.5);
    EXPECT_LE(scene.WorstOff(positions, 0, span.FirstBackward, n - 1), 0.5);
}

// The curves through a grid whose rows and columns are parabolas reproduce them.
TEST(FitGridLines, CurvesThroughTheInteriorLines) {
    EngineContext ctx;
    QrWorkArea& qr = ctx.Qr;
    qr.AlignmentLineCount = 7;
    ctx.Geometry.LastColumn32 = ctx.Geometry.LastRow32 = 1 << 20;
    auto rowY = [](int r, double x) { return 2000.0 * r + 0.0002 * (x - 8000) * (x - 8000); };
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c) {
            const int x = 2000 * c + 40 * r;
            qr.QrAlignmentPoints[r][c] = {x, static_cast<int>(rowY(r, x)), 0};
        }
    ASSERT_EQ(QrFitGridLines(ctx), 0);
    for (int line = 1; line <= 5; ++line) {
        const QuadCurve& row = qr.QrGridRowCurves[line - 1];
        EXPECT_EQ(row.axis, kCurveAxisX);
        const ImagePoint on = EvalQuadratic(ctx, 7000, 0, row);
        EXPECT_NEAR(on.y, rowY(line, 7000), 3) << "row line " << line;
        const QuadCurve& column = qr.QrGridColumnCurves[line - 1];
        EXPECT_EQ(column.axis, kCurveAxisY);
    }
    qr.AlignmentLineCount = 4;  // versions 2 to 6 have no interior alignment line
    EXPECT_EQ(QrFitGridLines(ctx), -1);
}

}  // namespace
}  // namespace vistrel
