#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/context.h"
#include "symbologies/qr/grid/qr_alignment_grid.h"
#include "symbologies/qr/finder/qr_finder_triple.h"
#include "symbologies/qr/qr_reader.h"
#include "tests/support/qr_grid_fixtures.h"
#include "tests/support/test_names.h"

namespace vistrel {
namespace {

using testing::GridFixture;
using testing::PixelPoint;
using testing::Warp;

struct GridCase {
    const char* name;
    int version;
    Warp warp;
};

std::string CaseName(const ::testing::TestParamInfo<GridCase>& info) { return info.param.name; }

bool WithinOnePixel(int x32, int y32, PixelPoint truth) {
    return std::abs((x32 >> 5) - static_cast<int>(std::floor(truth.x))) <= 1 &&
           std::abs((y32 >> 5) - static_cast<int>(std::floor(truth.y))) <= 1;
}

// The finder records nearest the three true finder centres become the candidate, checked
// and ordered by the finder code, and the symbol is set up as Model 2 of its version.
bool PrepareCandidate(EngineContext& ctx, const GridFixture& f, int version) {
    if (QrResetAndFindFinders(ctx) < 3) return false;
    const int n = f.Modules;
    const PixelPoint centres[3] = {f.At(3.5, 3.5), f.At(3.5, n - 3.5), f.At(n - 3.5, 3.5)};
    for (int k = 0; k < 3; ++k) {
        int best = -1;
        double nearest = 1e9;
        for (int i = 0; i < ctx.Qr.QrFinderCount; ++i) {
            const QrFinderRecord& r = ctx.Qr.QrFinderRecords[i];
            const double d = testing::PixelDistance(r.X, r.Y, centres[k]);
            if (d < nearest) nearest = d, best = i;
        }
        if (best < 0 || nearest > 3) return false;
        ctx.Qr.QrCandidateCentres[k] = {ctx.Qr.QrFinderRecords[best].X, ctx.Qr.QrFinderRecords[best].Y};
        ctx.Qr.QrFinderUsable[k] = 1;
    }
    if (QrCheckFinderTriple(ctx) != 0) return false;
    ctx.Symbol.SymbolModel = 1;
    ctx.Symbol.SymbolVersion = version;
    ctx.Symbol.SymbolSize = n;
    return true;
}

int MatrixMismatches(const EngineContext& ctx, const GridFixture& f) {
    int wrong = 0;
    for (int r = 0; r < f.Modules; ++r)
        for (int c = 0; c < f.Modules; ++c) {
            const bool dark = (ctx.Sampling.ModuleMatrix[r][c >> 3] >> (7 - (c & 7))) & 1;
            wrong += dark != (f.Matrix[r][c] == '1');
        }
    return wrong;
}

class AlignmentGrid : public ::testing::TestWithParam<GridCase> {};
class EveryVersion : public ::testing::TestWithParam<int> {};

// From the real finder path: every alignment pattern of the grid located within a pixel,
// and the symbol sampled area by area into exactly its module matrix.
TEST_P(AlignmentGrid, LocatesEveryPatternAndSamplesTheSymbol) {
    const GridCase c = GetParam();
    const GridFixture f = testing::MakeGridFixture(std::string("grid-") + c.name, c.version,
                                                   "GRID 0123456789 ABCDEF", c.warp);
    ASSERT_GT(f.Image.Width, 0);
    ASSERT_EQ(static_cast<int>(f.Matrix.size()), f.Modules);
    testing::PreparedQrArea area(f.Image);
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    ASSERT_TRUE(PrepareCandidate(ctx, f, c.version));

    int curved = -1;
    ASSERT_EQ(QrSetupGrid(ctx, f.Modules, curved, 1), 0);
    EXPECT_EQ(curved, 0);
    // Version 1 has no alignment pattern: its grid lines lie at modules 0, 6, 14, 20.
    const std::vector<int> lines =
        c.version == 1 ? std::vector<int>{6, 14} : testing::AlignmentPositions(c.version);
    const int L = ctx.Qr.AlignmentLineCount;
    ASSERT_EQ(L, static_cast<int>(lines.size()) + 2);
    for (int i = 1; i <= L - 2 && c.version > 1; ++i)
        for (int j = 1; j <= L - 2; ++j) {
            const bool finderCorner = (i == 1 && (j == 1 || j == L - 2)) || (i == L - 2 && j == 1);
            if (finderCorner) continue;
            const QrGridPoint& g = ctx.Qr.QrAlignmentPoints[i][j];
            const PixelPoint truth = f.Centre(lines[i - 1], lines[j - 1]);
            EXPECT_EQ(g.Status, 0) << "pattern " << i << "," << j;
            EXPECT_TRUE(WithinOnePixel(g.x, g.y, truth))
                << "pattern " << i << "," << j << ": " << g.x / 32.0 << "," << g.y / 32.0 << " vs "
                << truth.x << "," << truth.y;
        }
    // The far corner is extrapolated, so it is held to its module: within half a module.
    const ImagePoint fourth = ctx.Qr.QrFinderCornerSets.FourthCorner;
    EXPECT_LE(testing::PixelDistance(fourth.x, fourth.y, f.Centre(f.Modules - 1, f.Modules - 1)),
              testing::kGridModulePixels / 2.0);
    EXPECT_EQ(MatrixMismatches(ctx, f), 0);
    EXPECT_EQ(ctx.Qr.QrMatrixSide, f.Modules);
    EXPECT_EQ(ctx.Qr.QrMatrixRowBytes, (f.Modules + 7) / 8);
}

INSTANTIATE_TEST_SUITE_P(
    ZintSymbols, AlignmentGrid,
    ::testing::Values(GridCase{"v1", 1, Warp::kUpright}, GridCase{"v2", 2, Warp::kUpright},
                      GridCase{"v7", 7, Warp::kUpright}, GridCase{"v25", 25, Warp::kUpright},
                      GridCase{"v1_rot23", 1, Warp::kRotated23}, GridCase{"v2_rot23", 2, Warp::kRotated23},
                      GridCase{"v7_rot23", 7, Warp::kRotated23}, GridCase{"v25_rot23", 25, Warp::kRotated23},
                      GridCase{"v1_perspective", 1, Warp::kPerspective},
                      GridCase{"v2_perspective", 2, Warp::kPerspective},
                      GridCase{"v7_perspective", 7, Warp::kPerspective},
                      GridCase{"v25_perspective", 25, Warp::kPerspective}),
    CaseName);

// Upright symbols of every version are sampled into exactly their module matrix.
TEST_P(EveryVersion, SamplesTheModuleMatrix) {
    const int version = GetParam();
    const GridFixture f = testing::MakeGridFixture("version-" + std::to_string(version), version,
                                                   "EVERY VERSION", Warp::kUpright);
    ASSERT_GT(f.Image.Width, 0);
    testing::PreparedQrArea area(f.Image);
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    ASSERT_TRUE(PrepareCandidate(ctx, f, version));
    int curved = -1;
    ASSERT_EQ(QrSetupGrid(ctx, f.Modules, curved, 1), 0);
    EXPECT_EQ(MatrixMismatches(ctx, f), 0);
}

INSTANTIATE_TEST_SUITE_P(Versions, EveryVersion, ::testing::Range(1, 41),
    [](const auto& info) { return "v" + std::to_string(info.param); });

// The grid lines fall on the standard's alignment-pattern rows and columns, every version.
TEST(AlignmentSpacings, GridLinesAreTheAlignmentPositions) {
    EngineContext ctx;
    for (int version = 2; version <= 40; ++version) {
        const int n = 4 * version + 17;
        QrAlignmentSpacings(ctx, n);
        const std::vector<int> expected = testing::AlignmentPositions(version);
        const int L = ctx.Qr.AlignmentLineCount;
        ASSERT_EQ(L, static_cast<int>(expected.size()) + 2) << "version " << version;
        EXPECT_EQ(QrGridLinePosition(ctx, 0, n), 0);
        EXPECT_EQ(QrGridLinePosition(ctx, L - 1, n), n - 1);
        for (int k = 1; k <= L - 2; ++k)
            EXPECT_EQ(QrGridLinePosition(ctx, k, n), expected[k - 1]) << "version " << version << " line " << k;
    }
}

// Paints the 5 x 5 modules around module (row, column) white in an upright fixture.
void EraseAlignment(GridFixture& f, int row, int column) {
    const PixelPoint from = f.At(column - 2, row - 2), to = f.At(column + 3, row + 3);
    for (int y = static_cast<int>(from.y); y < static_cast<int>(to.y); ++y)
        for (int x = static_cast<int>(from.x); x < static_cast<int>(to.x); ++x) f.Image.At(x, y) = 255;
}

// A hidden bottom-right pattern of a version 7 symbol stays unlocated; the block of located
// patterns shrinks, the far corner and the hidden point come from perspective, and the
// rest of the symbol samples as before.
TEST(AlignmentGridDamage, HiddenPatternIsPlacedByPerspective) {
    GridFixture f = testing::MakeGridFixture("grid-damaged-v7", 7, "DAMAGED PATTERN", Warp::kUpright);
    ASSERT_GT(f.Image.Width, 0);
    EraseAlignment(f, 38, 38);
    testing::PreparedQrArea area(f.Image);
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    ASSERT_TRUE(PrepareCandidate(ctx, f, 7));
    int curved = -1;
    ASSERT_EQ(QrSetupGrid(ctx, f.Modules, curved, 1), 0);
    const QrGridPoint& hidden = ctx.Qr.QrAlignmentPoints[3][3];
    EXPECT_EQ(hidden.Status, -1);
    EXPECT_LE(testing::PixelDistance(hidden.x, hidden.y, f.Centre(38, 38)), testing::kGridModulePixels / 2.0);
    const QrGridPoint& far = ctx.Qr.QrAlignmentPoints[4][4];
    EXPECT_LE(testing::PixelDistance(far.x, far.y, f.Centre(44, 44)), testing::kGridModulePixels / 2.0);
    int wrong = 0;
    for (int r = 0; r < f.Modules; ++r)
        for (int c = 0; c < f.Modules; ++c) {
            if (std::abs(r - 38) <= 2 && std::abs(c - 38) <= 2) continue;
            const bool dark = (ctx.Sampling.ModuleMatrix[r][c >> 3] >> (7 - (c & 7))) & 1;
            wrong += dark != (f.Matrix[r][c] == '1');
        }
    EXPECT_EQ(wrong, 0);
}

// Versions 2 to 6: a missing single pattern is returned as the grid's failure, leaving the
// pattern at its prediction for the fallback.
TEST(AlignmentGridDamage, MissingSinglePatternFailsTheGrid) {
    GridFixture f = testing::MakeGridFixture("grid-damaged-v2", 2, "DAMAGED PATTERN", Warp::kUpright);
    ASSERT_GT(f.Image.Width, 0);
    EraseAlignment(f, 18, 18);
    testing::PreparedQrArea area(f.Image);
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    ASSERT_TRUE(PrepareCandidate(ctx, f, 2));
    EXPECT_EQ(QrAlignmentGrid(ctx, f.Modules, 1), -1);
    EXPECT_EQ(ctx.Qr.QrAlignmentPoints[2][2].Status, -1);
    EXPECT_LE(testing::PixelDistance(ctx.Qr.QrAlignmentPoints[2][2].x, ctx.Qr.QrAlignmentPoints[2][2].y,
                                     f.Centre(18, 18)),
              testing::kGridModulePixels / 2.0);
}

// The perspective fill places every point that was not located on its module centre.
TEST(AlignmentGridFallback, PerspectiveFillFollowsTheQuadrilateral) {
    const GridFixture f = testing::MakeGridFixture("grid-fill-v25", 25, "PERSPECTIVE FILL", Warp::kPerspective);
    ASSERT_GT(f.Image.Width, 0);
    testing::PreparedQrArea area(f.Image);
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    testing::SetTrueCornerSets(ctx, f);
    const int n = f.Modules;
    QrAlignmentSpacings(ctx, n);
    const int L = ctx.Qr.AlignmentLineCount;
    for (auto& row : ctx.Qr.QrAlignmentPoints)
        for (QrGridPoint& g : row) g = QrGridPoint{0, 0, -1};
    QrCopyCornersToGrid(ctx, 3, L);
    QrFillGridByPerspective(ctx, n);
    for (int i = 0; i < L; ++i)
        for (int j = 0; j < L; ++j) {
            const QrGridPoint& g = ctx.Qr.QrAlignmentPoints[i][j];
            const PixelPoint truth = f.Centre(QrGridLinePosition(ctx, i, n), QrGridLinePosition(ctx, j, n));
            EXPECT_LE(testing::PixelDistance(g.x, g.y, truth), 1.0) << "point " << i << "," << j;
        }
}

}  // namespace
}  // namespace vistrel
