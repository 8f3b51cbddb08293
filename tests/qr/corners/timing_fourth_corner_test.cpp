// Open corners of QR candidates constructed from outer edges and timing patterns, on zint
// symbols warped with a known projective map.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/context.h"
#include "symbologies/qr/corners/qr_edge_timing.h"
#include "symbologies/qr/corners/qr_fourth_corner_timing.h"
#include "tests/support/qr_grid_fixtures.h"

namespace vistrel {
namespace {

using testing::GridFixture;
using testing::Warp;

constexpr double kModule = testing::kGridModulePixels;

struct Case {
    const char* name;
    int version;
    Warp warp;
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

// A prepared area of the fixture with the true finder corner sets of a Model 2 symbol; the
// fourth corner is wiped so that nothing can be read back by accident.
class CornerScene {
public:
    CornerScene(const std::string& name, int version, Warp warp)
        : fixture_(testing::MakeGridFixture(name, version, "OPEN CORNERS 123", warp)) {}
    // Draws a dark bar over modules first .. last of the timing pattern (row 6 when across).
    void DarkenTiming(int first, int last, bool across) {
        for (int k = first; k <= last; ++k) {
            const auto a = across ? fixture_.At(k, 6) : fixture_.At(6, k);
            const auto b = across ? fixture_.At(k + 1, 7) : fixture_.At(7, k + 1);
            for (int y = static_cast<int>(std::min(a.y, b.y)); y <= static_cast<int>(std::max(a.y, b.y)); ++y)
                for (int x = static_cast<int>(std::min(a.x, b.x)); x <= static_cast<int>(std::max(a.x, b.x));
                     ++x)
                    fixture_.Image.At(x, y) = 0;
        }
    }
    bool Prepare() {
        if (fixture_.Image.Width == 0) return false;
        area_ = std::make_unique<testing::PreparedQrArea>(fixture_.Image);
        if (!area_->Ready()) return false;
        Reset();
        return true;
    }
    void Reset() {
        testing::SetTrueCornerSets(Ctx(), fixture_);
        Ctx().Symbol.SymbolModel = 1;
        Ctx().Symbol.SymbolSize = N();
        Ctx().Symbol.SymbolVersion = (N() - 17) / 4;
        Ctx().Qr.QrFinderCornerSets.FourthCorner = {};
    }
    void Wipe(int finder) {
        for (ImagePoint& p : Ctx().Qr.QrFinderCornerSets.Sets[finder].Corners) p = {};
    }
    EngineContext& Ctx() { return area_->Ctx(); }
    int N() const { return fixture_.Modules; }
    // Distance in modules from the centre of module (row, column).
    double Off(ImagePoint p, int row, int column) const {
        return testing::PixelDistance(p.x, p.y, fixture_.Centre(row, column)) / kModule;
    }
    ImagePoint Centre32(int row, int column) const {
        const auto p = fixture_.Centre(row, column);
        return {static_cast<int>(p.x * 32), static_cast<int>(p.y * 32)};
    }

private:
    GridFixture fixture_;
    std::unique_ptr<testing::PreparedQrArea> area_;
};

class EdgeCorners : public ::testing::TestWithParam<Case> {};

// The corners where the traced outer edges meet land on their corner modules.
TEST_P(EdgeCorners, MeetOnTheCornerModules) {
    const Case c = GetParam();
    CornerScene scene(std::string("edges-") + c.name, c.version, c.warp);
    ASSERT_TRUE(scene.Prepare());
    const int n = scene.N();
    ASSERT_EQ(QrFourthCornerFromEdges(scene.Ctx(), n), 0);
    EXPECT_LE(scene.Off(scene.Ctx().Qr.QrFinderCornerSets.FourthCorner, n - 1, n - 1), 0.5);

    // A diagonal pair: the top-left finder is unknown.
    scene.Reset();
    scene.Wipe(0);
    ImagePoint missing, fourth;
    ASSERT_EQ(QrPairFourthCornerFromEdges(scene.Ctx(), missing, fourth, n), 0);
    EXPECT_LE(scene.Off(missing, 0, 0), 0.5);
    EXPECT_LE(scene.Off(fourth, n - 1, n - 1), 0.5);
}

INSTANTIATE_TEST_SUITE_P(
    ZintSymbols, EdgeCorners,
    ::testing::Values(Case{"v1", 1, Warp::kUpright}, Case{"v2_rot23", 2, Warp::kRotated23},
                      Case{"v4_perspective", 4, Warp::kPerspective}, Case{"v10_rot23", 10, Warp::kRotated23},
                      Case{"v14_perspective", 14, Warp::kPerspective},
                      Case{"v25_rot23", 25, Warp::kRotated23},
                      Case{"v25_perspective", 25, Warp::kPerspective}, Case{"v40", 40, Warp::kUpright}),
    CaseName);

struct SideCase {
    const char* name;
    int version;
    Warp warp;
    int pairType;
    bool damagedTiming;  // the timing pattern from the corner finder reads short
};

std::string SideName(const ::testing::TestParamInfo<SideCase>& info) { return info.param.name; }

class SidePairCorners : public ::testing::TestWithParam<SideCase> {};

// A pair on the top side lacks the bottom-left corner, one on the left side the top-right;
// both come from the module count along a timing line extrapolated to the symbol size.
// The extrapolation carries the count line's small tilt, hence a module's tolerance for the
// far corner.
TEST_P(SidePairCorners, MissingAndFourthCorner) {
    const SideCase c = GetParam();
    CornerScene scene(std::string("side-") + c.name, c.version, c.warp);
    const bool top = c.pairType == kQrPairTopSide;
    if (c.damagedTiming) scene.DarkenTiming(12, 15, !top);
    ASSERT_TRUE(scene.Prepare());
    const int n = scene.N();
    scene.Wipe(top ? 1 : 2);
    ImagePoint missing, fourth;
    ASSERT_EQ(QrFourthCornerByTiming(scene.Ctx(), c.pairType, missing, fourth, n), c.pairType);
    EXPECT_LE(scene.Off(missing, top ? n - 1 : 0, top ? 0 : n - 1), c.damagedTiming ? 1.0 : 0.5);
    EXPECT_LE(scene.Off(fourth, n - 1, n - 1), 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    ZintSymbols, SidePairCorners,
    ::testing::Values(SideCase{"v1_top", 1, Warp::kUpright, kQrPairTopSide, false},
                      SideCase{"v7_left", 7, Warp::kUpright, kQrPairLeftSide, false},
                      SideCase{"v4_rot23_top", 4, Warp::kRotated23, kQrPairTopSide, false},
                      SideCase{"v31_rot23_left", 31, Warp::kRotated23, kQrPairLeftSide, false},
                      SideCase{"v19_perspective_left", 19, Warp::kPerspective, kQrPairLeftSide, false},
                      SideCase{"v40_top", 40, Warp::kUpright, kQrPairTopSide, false},
                      SideCase{"v5_damaged_top", 5, Warp::kUpright, kQrPairTopSide, true},
                      SideCase{"v16_rot23_damaged_left", 16, Warp::kRotated23, kQrPairLeftSide, true},
                      SideCase{"v33_damaged_top", 33, Warp::kUpright, kQrPairTopSide, true}),
    SideName);

// From an alignment pattern far along the open side, on the grid line through the corner
// finder's inner corner (flag 0) or the partner finder's (flag 1); the cross line through the
// pattern carries the same tilt as the count line's, hence the same tolerance.
TEST(SidePairCorners, FromAnAlignmentPattern) {
    CornerScene scene("side-alignment-v14", 14, Warp::kRotated23);  // alignment rows 6, 26, 46, 66
    ASSERT_TRUE(scene.Prepare());
    const int n = scene.N();
    const struct {
        int type, flag, row, column;
    } lines[] = {{kQrPairTopSide, 0, 46, 6},
                 {kQrPairTopSide, 1, 66, 66},
                 {kQrPairLeftSide, 0, 6, 46},
                 {kQrPairLeftSide, 1, 66, 66}};
    for (const auto& l : lines) {
        scene.Reset();
        const bool top = l.type == kQrPairTopSide;
        scene.Wipe(top ? 1 : 2);
        const int d = top ? l.row : l.column;
        ImagePoint missing, fourth;
        ASSERT_EQ(QrFourthCornerByTimingSide(scene.Ctx(), l.type, missing, fourth, n,
                                             scene.Centre32(l.row, l.column), d, l.flag),
                  l.type)
            << "type " << l.type << " flag " << l.flag;
        EXPECT_LE(scene.Off(missing, top ? n - 1 : 0, top ? 0 : n - 1), 1.0)
            << "type " << l.type << " flag " << l.flag;
        EXPECT_LE(scene.Off(fourth, n - 1, n - 1), 1.0) << "type " << l.type << " flag " << l.flag;
    }
}

// Nothing to see (a blank image) or corners that have collapsed onto one point: every
// construction fails instead of reporting a corner.
TEST(OpenCornersDegenerate, FailWithoutAnEdge) {
    testing::GreyImage blank(240, 200, 255);
    testing::PreparedQrArea area(blank);
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    ctx.Symbol.SymbolSize = 25;
    ctx.Symbol.SymbolVersion = 2;
    ImagePoint missing{7, 7}, fourth{7, 7};
    for (int collapsed = 0; collapsed < 2; ++collapsed) {
        for (int s = 0; s < 3; ++s)
            for (int k = 0; k < 4; ++k)
                ctx.Qr.QrFinderCornerSets.Sets[s].Corners[k] =
                    collapsed ? ImagePoint{3200, 3200}
                              : ImagePoint{1000 + 2500 * (s == 2) + 1100 * (k == 1 || k == 2),
                                           1000 + 2500 * (s == 1) + 1100 * (k >= 2)};
        EXPECT_EQ(QrFourthCornerByTiming(ctx, kQrPairTopSide, missing, fourth, 25), -1);
        EXPECT_EQ(QrFourthCornerByTiming(ctx, kQrPairLeftSide, missing, fourth, 25), -1);
        EXPECT_EQ(QrFourthCornerByTiming(ctx, 0, missing, fourth, 25), -1);
        if (collapsed) {
            EXPECT_EQ(QrPairFourthCornerFromEdges(ctx, missing, fourth, 25), -1);
            EXPECT_EQ(QrFourthCornerFromEdges(ctx, 25), -1);
        }
    }
}

}  // namespace
}  // namespace vistrel
