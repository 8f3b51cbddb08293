// The curvature models on symbols with known module positions: a flat symbol is refused
// unless the model is forced, and a forced model's border lists, timing positions and module
// grid land on the true module centres.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/context.h"
#include "engine/primitives/module_grid.h"
#include "symbologies/qr/grid/qr_alignment_grid.h"
#include "symbologies/qr/curvature/qr_curvature.h"
#include "tests/support/qr_grid_fixtures.h"

namespace vistrel {
namespace {

using testing::GridFixture;
using testing::Warp;

constexpr double kModule = testing::kGridModulePixels;

TEST(QrIsCurved, ChordAgainstTheCurve) {
    EngineContext ctx;
    ctx.Geometry.ImageWidth = 1000;
    ctx.Geometry.ImageHeight = 100;  // wider than tall: the points lie right of x = H x 32
    ctx.Geometry.LastColumn32 = 999 * 32;
    ctx.Geometry.LastRow32 = 99 * 32;
    const int xs[5] = {5000, 10000, 15000, 20000, 25000};
    const int flat[5] = {1600, 1600, 1600, 1600, 1600};
    const int bowed[5] = {1600, 1700, 1730, 1700, 1600};
    QuadCurve curve;
    ASSERT_EQ(FitQuadratic(xs, flat, 5, curve), kCurveAxisX);
    EXPECT_EQ(QrIsCurved(ctx, xs, flat, curve, 5, 1200, kCurveAxisX), 0);
    ASSERT_EQ(FitQuadratic(xs, bowed, 5, curve), kCurveAxisX);
    // The bulge of 130 against a threshold of max(e / 6, 64).
    EXPECT_EQ(QrIsCurved(ctx, xs, bowed, curve, 5, 600, kCurveAxisX), 1);
    EXPECT_EQ(QrIsCurved(ctx, xs, bowed, curve, 5, 6 * 200, kCurveAxisX), 0);
    EXPECT_EQ(QrIsCurved(ctx, xs, bowed, curve, 0, 600, kCurveAxisX), 0);
}

struct Case {
    const char* name;
    int version;
    Warp warp;
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

// A candidate with its true finder corners and the alignment grid built straight.
class ModelScene : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        const Case c = GetParam();
        f_ = testing::MakeGridFixture(std::string("model-") + c.name, c.version, "CURVATURE MODELS 42",
                                      c.warp);
        ASSERT_GT(f_.Image.Width, 0);
        area_ = std::make_unique<testing::PreparedQrArea>(f_.Image);
        ASSERT_TRUE(area_->Ready());
        Reset();
    }
    void Reset() {
        EngineContext& ctx = Ctx();
        testing::SetTrueCornerSets(ctx, f_);
        ctx.Symbol.SymbolModel = 1;
        ctx.Symbol.SymbolVersion = GetParam().version;
        ctx.Symbol.SymbolSize = f_.Modules;
        for (auto& row : ctx.Qr.QrAlignmentPoints)
            for (QrGridPoint& g : row) g = QrGridPoint{0, 0, -1};
    }
    EngineContext& Ctx() { return area_->Ctx(); }
    int N() const { return f_.Modules; }
    double Off(ImagePoint p, int row, int column) const {
        return testing::PixelDistance(p.x, p.y, f_.Centre(row, column)) / kModule;
    }
    // The border lists of the variant: variant 1 top (first) and bottom (last) rows by module
    // column, variant 0 left and right columns by module row.
    double WorstBorderOff(int variant, const ImagePoint* first, const ImagePoint* last) const {
        double worst = 0;
        for (int k = 0; k < N(); ++k) {
            worst = std::max(worst, variant == 1 ? Off(first[k], 0, k) : Off(first[k], k, 0));
            worst = std::max(worst, variant == 1 ? Off(last[k], N() - 1, k) : Off(last[k], k, N() - 1));
        }
        return worst;
    }
    double WorstTimingOff() {
        double worst = 0;
        for (int k = 0; k < N(); ++k) {
            worst = std::max(worst, Off(Ctx().Grid.ModuleRowPositions[k], k, 6));
            worst = std::max(worst, Off(Ctx().Grid.ModuleColumnPositions[k], 6, k));
        }
        return worst;
    }
    double WorstGridOff() {
        double worst = 0;
        const ModuleGridTables& g = Ctx().Grid.ModuleGrid;
        for (int r = 0; r < N(); ++r)
            for (int c = 0; c < N(); ++c) worst = std::max(worst, Off({g.x[r][c], g.y[r][c]}, r, c));
        return worst;
    }
    GridFixture f_;
    std::unique_ptr<testing::PreparedQrArea> area_;
};

// A flat symbol: no model unless forced; forced, its lists and positions are exact to half a
// module, and the symbol sampled through it (variant 2) has every module centre in place.
TEST_P(ModelScene, FlatSymbolOnlyWhenForced) {
    const bool large = GetParam().version > 6;
    ImagePoint first[177], last[177];
    auto model = [&](int forced) {
        return large ? QrCurvatureModel(Ctx(), first, last, forced)
                     : QrCurvatureModelSmall(Ctx(), first, last, forced);
    };
    ASSERT_EQ(QrAlignmentGrid(Ctx(), N(), 1), 0);
    EXPECT_EQ(model(0), -1);
    const int variant = model(1);
    ASSERT_GE(variant, 0);
    EXPECT_EQ(Ctx().Symbol.SymbolSize, N());
    EXPECT_LE(WorstBorderOff(variant, first, last), 0.5);
    EXPECT_LE(WorstTimingOff(), 0.5);

    Reset();
    int curved = 0;
    ASSERT_EQ(QrSetupGrid(Ctx(), N(), curved, 2), 0);
    EXPECT_EQ(curved, 1);
    EXPECT_LE(WorstGridOff(), 0.5);
}

// A flat symbol's edges and timing lines are straight within their thresholds.
TEST_P(ModelScene, FlatEdgesAreNotCurved) {
    int rowFlag = -1, columnFlag = -1;
    QuadCurve row, column;
    for (int type = 0; type <= 3; ++type) {
        EXPECT_EQ(QrEdgeCurvature(Ctx(), type, rowFlag, columnFlag, row, column), 0) << "type " << type;
        EXPECT_EQ(rowFlag, 0);
        EXPECT_EQ(columnFlag, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ZintSymbols, ModelScene,
    ::testing::Values(Case{"v2_rot23", 2, Warp::kRotated23}, Case{"v4_perspective", 4, Warp::kPerspective},
                      Case{"v6_rot23", 6, Warp::kRotated23}, Case{"v7_rot23", 7, Warp::kRotated23},
                      Case{"v14_perspective", 14, Warp::kPerspective}, Case{"v24", 24, Warp::kUpright},
                      Case{"v33_rot23", 33, Warp::kRotated23}),
    CaseName);

// Corner sets collapsed onto one point, on a blank image: the models and tests give up
// without touching anything outside the image.
TEST(CurvatureModels, DegenerateCandidateGivesNoModel) {
    testing::PreparedQrArea area(testing::GreyImage(200, 200, 255));
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    for (int version : {3, 10}) {
        ctx.Symbol.SymbolModel = 1;
        ctx.Symbol.SymbolVersion = version;
        ctx.Symbol.SymbolSize = 4 * version + 17;
        for (QrFinderCornerSet& s : ctx.Qr.QrFinderCornerSets.Sets)
            for (ImagePoint& p : s.Corners) p = {3000, 3000};
        ImagePoint first[177], last[177];
        EXPECT_EQ(QrCurvatureModelSmall(ctx, first, last, 1), -1);
        int curved = -1;
        EXPECT_EQ(QrSetupGrid(ctx, ctx.Symbol.SymbolSize, curved, 2), -1);
        EXPECT_EQ(QrCurvatureModel(ctx, first, last, 1), -1);
        int rowFlag, columnFlag;
        QuadCurve row, column;
        for (int type = 0; type <= 3; ++type) QrEdgeCurvature(ctx, type, rowFlag, columnFlag, row, column);
    }
}

}  // namespace
}  // namespace vistrel
