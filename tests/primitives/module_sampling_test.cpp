#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/context.h"
#include "engine/primitives/module_grid.h"
#include "engine/primitives/module_sampling.h"
#include "tests/primitives/test_image.h"
#include "tests/support/qr_grid_fixtures.h"

namespace vistrel {
namespace {

using testing_support::TestImage;

bool Bit(const EngineContext& ctx, int r, int c) {
    return (ctx.Sampling.ModuleMatrix[r][c >> 3] >> (7 - (c & 7))) & 1;
}

TEST(PackModuleBits, TwentyOneModulesFillThreeBytesARow) {
    EngineContext ctx;
    std::memset(ctx.Sampling.ModuleMatrix, 0xFF, sizeof ctx.Sampling.ModuleMatrix);
    for (int r = 0; r < 21; ++r)
        for (int c = 0; c < 21; ++c) ctx.Sampling.ModuleGreys[r][c] = (r + c) % 3 == 0 ? 10 : 200;
    PackModuleBits(ctx, 21, 128);
    for (int r = 0; r < 21; ++r) {
        const uint8_t* row = ctx.Sampling.ModuleMatrix[r];
        for (int c = 0; c < 21; ++c) EXPECT_EQ(Bit(ctx, r, c), (r + c) % 3 == 0) << r << "," << c;
        EXPECT_EQ(row[2] & 0x07, 0) << "row " << r;  // 5 data bits, then zeros
        for (int b = 3; b < kMatrixRowBytes; ++b) EXPECT_EQ(row[b], 0) << "row " << r << " byte " << b;
    }
    // A grey equal to the threshold is light.
    ctx.Sampling.ModuleGreys[0][0] = 128;
    PackModuleBits(ctx, 21, 128);
    EXPECT_FALSE(Bit(ctx, 0, 0));
}

// The top edge's direction gives the rotation, clockwise on screen; corners are reported in
// whole pixels, truncated toward zero; both are written before any module is sampled.
TEST(SampleModules, RotationAndCornersComeFirst) {
    struct Case {
        ImagePoint topRight;  // top-left at (3200, 3200)
        int degrees;
    };
    const Case cases[] = {{{6400, 3200}, 0}, {{3200, 6400}, 90}, {{0, 3200}, 180},
                          {{3200, 0}, 270}, {{6400, 4544}, 23}, {{6400, 1856}, 337}};
    for (const Case& c : cases) {
        TestImage image(300, 300);
        EngineContext& ctx = image.ctx();
        SymbolInfo record{};
        ctx.Source.WorkRecord = &record;
        ctx.Symbol.SymbolModel = 1;
        QrFinderCornerSetList& sets = ctx.Qr.QrFinderCornerSets;
        sets.Sets[0].Corners[0] = {3200, 3200};
        sets.Sets[2].Corners[1] = c.topRight;
        sets.Sets[1].Corners[3] = {-40, 9000};
        sets.FourthCorner = {9000, 9000};
        ClearModuleGrid(ctx);  // no module centre: sampling fails after the record is written
        EXPECT_EQ(SampleModules(ctx, 21, 0), -1);
        EXPECT_EQ(record[12], c.degrees) << c.topRight.x << "," << c.topRight.y;
        EXPECT_EQ(record[14], 100);
        EXPECT_EQ(record[16], -1);  // -40 / 32
        EXPECT_EQ(record[17], 281);
        EXPECT_EQ(record[18], c.topRight.x / 32);
        EXPECT_EQ(record[21], 281);
    }
}

// A module centre must lie in [0, (width - 1) x 32] x [0, (height - 1) x 32].
TEST(SampleModules, CentreOutsideTheImageFailsTheCandidate) {
    struct Case {
        int x, y, result;
    };
    const Case cases[] = {{0, 0, 0}, {99 * 32, 49 * 32, 0}, {99 * 32 + 1, 0, -1}, {0, 49 * 32 + 1, -1},
                          {-1, 10, -1}};
    for (const Case& c : cases) {
        TestImage image(100, 50, 40);
        EngineContext& ctx = image.ctx();
        ctx.Symbol.SymbolModel = 2;  // Micro QR: no finder ring needed
        ClearModuleGrid(ctx);
        ctx.Grid.ModuleGrid.x[0][0] = c.x;
        ctx.Grid.ModuleGrid.y[0][0] = c.y;
        EXPECT_EQ(SampleModules(ctx, 1, 0), c.result) << c.x << "," << c.y;
    }
}

// Sets up a flat light symbol of 21 modules whose centres lie inside the image, the finder
// corners around it, and returns the context ready for ClassifyModulesLocal.
void FlatSymbol(EngineContext& ctx, uint8_t grey) {
    ctx.Symbol.SymbolModel = 1;
    QrFinderCornerSetList& sets = ctx.Qr.QrFinderCornerSets;
    auto at = [](int r, int c) { return ImagePoint{(20 + 3 * c) * 32, (20 + 3 * r) * 32}; };
    sets.Sets[0].Corners[0] = at(0, 0);
    sets.Sets[0].Corners[2] = at(6, 6);
    sets.Sets[1].Corners[1] = at(14, 6);
    sets.Sets[1].Corners[3] = at(20, 0);
    sets.Sets[2].Corners[1] = at(0, 20);
    sets.Sets[2].Corners[3] = at(6, 14);
    sets.FourthCorner = at(20, 20);
    for (int r = 0; r < 21; ++r)
        for (int c = 0; c < 21; ++c) {
            ctx.Grid.ModuleGrid.x[r][c] = at(r, c).x;
            ctx.Grid.ModuleGrid.y[r][c] = at(r, c).y;
            ctx.Sampling.ModuleGreys[r][c] = grey;
        }
}

// Against the block map (threshold 128), a module clearly brighter than its neighbours is
// light even below the threshold, and one clearly darker is dark even above it.
TEST(ClassifyModulesLocal, SharpenedValueOverridesTheBlockMap) {
    TestImage image(120, 120, 160);
    EngineContext& ctx = image.ctx();
    FlatSymbol(ctx, 160);
    uint8_t(&g)[kGridSide][kGridSide] = ctx.Sampling.ModuleGreys;
    g[5][5] = 140;  // above the threshold, darker than its neighbours
    for (int r = 8; r <= 12; ++r)
        for (int c = 8; c <= 12; ++c) g[r][c] = 100;
    g[10][10] = 120;  // below the threshold, brighter than its neighbours
    for (int r = 14; r <= 19; ++r)
        for (int c = 14; c <= 19; ++c) g[r][c] = 120;  // a flat patch below the threshold
    EXPECT_EQ(ClassifyModulesLocal(ctx, kStatsKindQr, 0, 0, 0, 21, 21), 128);
    EXPECT_EQ(g[5][5], 0);
    EXPECT_EQ(g[10][10], 255);
    EXPECT_EQ(g[9][10], 0);
    EXPECT_EQ(g[16][16], 0);
    EXPECT_EQ(g[0][0], 255);
    EXPECT_EQ(g[20][20], 255);
}

// With a threshold, modules inside the uncertainty band follow the sharpened value, the
// others the threshold.
TEST(ClassifyModulesLocal, BandModulesFollowTheSharpenedValue) {
    TestImage image(120, 120, 160);
    EngineContext& ctx = image.ctx();
    FlatSymbol(ctx, 160);
    uint8_t(&g)[kGridSide][kGridSide] = ctx.Sampling.ModuleGreys;
    g[5][5] = 110;  // in the band (100, 150), darker than its neighbours: dark
    for (int r = 8; r <= 12; ++r)
        for (int c = 8; c <= 12; ++c) g[r][c] = 60;
    g[10][10] = 110;  // in the band, brighter than its neighbours: light although <= t
    g[15][15] = 170;  // outside the band: by the threshold alone
    ClassifyModulesLocal(ctx, kStatsKindQr, 120, 100, 150, 21, 21);
    EXPECT_EQ(g[5][5], 0);
    EXPECT_EQ(g[10][10], 255);
    EXPECT_EQ(g[9][9], 0);
    EXPECT_EQ(g[15][15], 255);
}

// Modules for the statistics must lie in blocks of enough contrast; under 100 of them
// refuse, a clear two-level symbol gives a threshold between its levels.
TEST(LocalThresholdStats, NeedsAHundredModulesAndTwoClasses) {
    TestImage image(200, 200, 128);
    EngineContext& ctx = image.ctx();
    FlatSymbol(ctx, 0);
    const size_t cells = ctx.Blocks.ThresholdMap.size;
    ctx.Blocks.BlockMax.Allocate(cells);
    ctx.Blocks.BlockMin.Allocate(cells);
    for (size_t i = 0; i < cells; ++i) ctx.Blocks.BlockMax[i] = 220, ctx.Blocks.BlockMin[i] = 30;
    for (int r = 0; r < 21; ++r)
        for (int c = 0; c < 21; ++c) ctx.Sampling.ModuleGreys[r][c] = (r * 7 + c) % 2 ? 40 : 200;
    int low = -1, high = -1;
    EXPECT_EQ(LocalThresholdStats(ctx, kStatsKindQr, 9, 11, low, high), -1);  // 99 modules
    const int t = LocalThresholdStats(ctx, kStatsKindQr, 10, 10, low, high);
    EXPECT_GT(t, 40);
    EXPECT_LT(t, 200);
    EXPECT_LT(low, t);
    EXPECT_GT(high, t);
    // Blocks of less contrast than half the (negative) binary offset do not count.
    ctx.Blocks.BinaryOffset = -20;
    EXPECT_GE(LocalThresholdStats(ctx, kStatsKindQr, 21, 21, low, high), 0);
    for (size_t i = 0; i < cells; ++i) ctx.Blocks.BlockMin[i] = 211;
    EXPECT_EQ(LocalThresholdStats(ctx, kStatsKindQr, 21, 21, low, high), -1);
}

TEST(HistogramValley, UniformGreyAndTwoPeaks) {
    EngineContext ctx;
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 11; ++c) ctx.Sampling.ModuleGreys[r][c] = 77;
    EXPECT_EQ(HistogramValley(ctx, 11), 77);
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 11; ++c) ctx.Sampling.ModuleGreys[r][c] = (r + c) % 2 ? 30 + r : 220 - c;
    const int t = HistogramValley(ctx, 11);
    EXPECT_GT(t, 40);
    EXPECT_LT(t, 210);
}

TEST(SwapCornerRecords, TransposesTheCornerSets) {
    EngineContext ctx;
    QrFinderCornerSetList& s = ctx.Qr.QrFinderCornerSets;
    for (int f = 0; f < 3; ++f)
        for (int k = 0; k < 4; ++k) s.Sets[f].Corners[k] = {10 * f + k, 0};
    ctx.Qr.QrOrderedCentres[1] = {1, 1};
    ctx.Qr.QrOrderedCentres[2] = {2, 2};
    SwapCornerRecords(ctx);
    const int expected[3][4] = {{0, 3, 2, 1}, {20, 23, 22, 21}, {10, 13, 12, 11}};
    for (int f = 0; f < 3; ++f)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(s.Sets[f].Corners[k].x, expected[f][k]) << f << "," << k;
    EXPECT_EQ(ctx.Qr.QrOrderedCentres[1].x, 2);
    EXPECT_EQ(ctx.Qr.QrOrderedCentres[2].x, 1);
}

struct SymbolCase {
    const char* name;
    int version;
    testing::Warp warp;
    int withoutStats;
};

class QrSampleSymbolCase : public ::testing::TestWithParam<SymbolCase> {};

// The mesh from the corner modules samples a zint symbol into exactly its module matrix;
// 21 modules are decided by the block map, larger symbols by the local statistics.
TEST_P(QrSampleSymbolCase, MeshSamplesTheModuleMatrix) {
    const SymbolCase c = GetParam();
    const testing::GridFixture f = testing::MakeGridFixture(std::string("mesh-") + c.name, c.version,
                                                            "MESH 12345", c.warp);
    ASSERT_GT(f.Image.Width, 0);
    testing::PreparedQrArea area(f.Image);
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    testing::SetTrueCornerSets(ctx, f);
    ctx.Symbol.SymbolModel = 0;
    ctx.Symbol.SymbolSize = f.Modules;
    ASSERT_EQ(QrSampleSymbol(ctx, f.Modules, 0, -1, nullptr, nullptr), 0);
    int wrong = 0;
    for (int r = 0; r < f.Modules; ++r)
        for (int col = 0; col < f.Modules; ++col) wrong += Bit(ctx, r, col) != (f.Matrix[r][col] == '1');
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(ctx.Qr.SampledWithoutLocalStats, c.withoutStats);
}

INSTANTIATE_TEST_SUITE_P(
    ZintSymbols, QrSampleSymbolCase,
    ::testing::Values(SymbolCase{"v1", 1, testing::Warp::kUpright, 1},
                      SymbolCase{"v1_perspective", 1, testing::Warp::kPerspective, 1},
                      SymbolCase{"v4_rot23", 4, testing::Warp::kRotated23, 0},
                      SymbolCase{"v4_perspective", 4, testing::Warp::kPerspective, 0}),
    [](const ::testing::TestParamInfo<SymbolCase>& info) { return std::string(info.param.name); });

TEST(QrSampleSymbol, UnbuildableMeshFails) {
    TestImage image(100, 100);
    EngineContext& ctx = image.ctx();
    ctx.Symbol.SymbolSize = 21;
    ctx.Qr.QrFinderCornerSets = QrFinderCornerSetList{};  // every corner at (0, 0)
    EXPECT_EQ(QrSampleSymbol(ctx, 21, 0, -1, nullptr, nullptr), -1);
}

}  // namespace
}  // namespace vistrel
