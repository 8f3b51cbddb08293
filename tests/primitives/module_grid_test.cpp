#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/module_grid.h"
#include "engine/primitives/module_grid_curved.h"
#include "tests/primitives/test_image.h"
#include "tests/support/test_names.h"

namespace vistrel {
namespace {

using testing_support::TestImage;

const ModuleGridTables& Grid(EngineContext& ctx) { return ctx.Grid.ModuleGrid; }
ImagePoint GridPoint(EngineContext& ctx, int r, int c) {
    return ImagePoint{ctx.Grid.ModuleGrid.x[r][c], ctx.Grid.ModuleGrid.y[r][c]};
}

// Projective map from module coordinates (u across, v down, 0..1 over the symbol) to 1/32 px.
struct Projection {
    double h[9];
    void Map(double u, double v, double& x, double& y) const {
        const double w = h[6] * u + h[7] * v + h[8];
        x = (h[0] * u + h[1] * v + h[2]) / w;
        y = (h[3] * u + h[4] * v + h[5]) / w;
    }
    ImagePoint Point(double u, double v) const {
        double x, y;
        Map(u, v, x, y);
        return ImagePoint{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
    }
};

// A square seen in perspective: its right side nearer (longer) than its left.
constexpr Projection kKeystone = {{4000, 0, 3200, -300, 5200, 3200, -0.25, -0.08, 1}};

double Distance(ImagePoint p, double x, double y) { return std::hypot(p.x - x, p.y - y); }

struct SquareCase {
    ImagePoint tl, tr, bl;  // bottom-right = tr + bl - tl
};

class SquareMesh : public ::testing::TestWithParam<SquareCase> {};

// A square 21-module quad needs no perspective: its corners land exactly on the four corner
// modules and every module lies on the bilinear interpolation, to the remainder's unit.
TEST_P(SquareMesh, CornersLandOnTheCornerModules) {
    EngineContext ctx;
    ClearModuleGrid(ctx);
    const SquareCase c = GetParam();
    const ImagePoint br{c.tr.x + c.bl.x - c.tl.x, c.tr.y + c.bl.y - c.tl.y};
    ASSERT_EQ(BuildMesh(ctx, CornerQuad{c.tl, c.tr, br, c.bl}, 21, 21, 0, 0, kMeshKindQr), 1);
    EXPECT_EQ(GridPoint(ctx, 0, 0).x, c.tl.x);
    EXPECT_EQ(GridPoint(ctx, 0, 0).y, c.tl.y);
    EXPECT_EQ(GridPoint(ctx, 0, 20).x, c.tr.x);
    EXPECT_EQ(GridPoint(ctx, 0, 20).y, c.tr.y);
    EXPECT_EQ(GridPoint(ctx, 20, 20).x, br.x);
    EXPECT_EQ(GridPoint(ctx, 20, 20).y, br.y);
    EXPECT_EQ(GridPoint(ctx, 20, 0).x, c.bl.x);
    EXPECT_EQ(GridPoint(ctx, 20, 0).y, c.bl.y);
    for (int r = 0; r < 21; ++r)
        for (int col = 0; col < 21; ++col) {
            const double x = c.tl.x + col * (c.tr.x - c.tl.x) / 20.0 + r * (c.bl.x - c.tl.x) / 20.0;
            const double y = c.tl.y + col * (c.tr.y - c.tl.y) / 20.0 + r * (c.bl.y - c.tl.y) / 20.0;
            EXPECT_LE(Distance(GridPoint(ctx, r, col), x, y), 2.0) << r << "," << col;
        }
    EXPECT_EQ(Grid(ctx).x[21][0], -1);
    EXPECT_EQ(Grid(ctx).x[0][21], -1);
}

INSTANTIATE_TEST_SUITE_P(Quads, SquareMesh,
                         ::testing::Values(SquareCase{{3200, 3200}, {7040, 3200}, {3200, 7040}},
                                           SquareCase{{1000, 2000}, {3013, 2000}, {1000, 4013}},
                                           SquareCase{{5000, 1000}, {8734, 2585}, {3415, 4734}}),
    [](const auto& info) { return fixtures::TestName(info.index, "tl" + std::to_string(info.param.tl.x) + "_" + std::to_string(info.param.tl.y)); });

// Under perspective the mesh follows the projection far better than straight interpolation.
TEST(BuildMesh, PerspectiveQuadFollowsTheProjection) {
    EngineContext ctx;
    ClearModuleGrid(ctx);
    const int n = 57;
    auto corner = [&](double u, double v) { return kKeystone.Point((u + 0.5) / n, (v + 0.5) / n); };
    const CornerQuad quad{corner(0, 0), corner(n - 1, 0), corner(n - 1, n - 1), corner(0, n - 1)};
    ASSERT_EQ(BuildMesh(ctx, quad, n, n, 0, 0, kMeshKindQr), 1);
    double meshError = 0, bilinearError = 0;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            double x, y;
            kKeystone.Map((c + 0.5) / n, (r + 0.5) / n, x, y);
            meshError = std::max(meshError, Distance(GridPoint(ctx, r, c), x, y));
            const double s = c / (n - 1.0), t = r / (n - 1.0);
            const double bx = (1 - s) * (1 - t) * quad.TopLeft.x + s * (1 - t) * quad.TopRight.x +
                              s * t * quad.BottomRight.x + (1 - s) * t * quad.BottomLeft.x;
            const double by = (1 - s) * (1 - t) * quad.TopLeft.y + s * (1 - t) * quad.TopRight.y +
                              s * t * quad.BottomRight.y + (1 - s) * t * quad.BottomLeft.y;
            bilinearError = std::max(bilinearError, std::hypot(bx - x, by - y));
        }
    const double module = 4000.0 / n;  // smallest module pitch, 1/32 px
    EXPECT_LT(meshError, module / 4);
    EXPECT_LT(meshError, bilinearError / 2);
}

// A Data Matrix region writes its (a + 1) x (b + 1) grid points at the offsets given.
TEST(BuildMesh, DataMatrixRegionCoversItsPoints) {
    EngineContext ctx;
    ClearModuleGrid(ctx);
    auto corner = [&](double u, double v) { return kKeystone.Point(u, v); };
    const CornerQuad quad{corner(0.1, 0.1), corner(0.6, 0.1), corner(0.6, 0.6), corner(0.1, 0.6)};
    ASSERT_EQ(BuildMesh(ctx, quad, 9, 9, 10, 20, kMeshKindDataMatrix), 1);
    for (int r = 19; r <= 30; ++r)
        for (int c = 9; c <= 20; ++c) {
            const bool inside = r >= 20 && r <= 29 && c >= 10 && c <= 19;
            EXPECT_EQ(Grid(ctx).x[r][c] != -1, inside) << r << "," << c;
        }
    EXPECT_EQ(GridPoint(ctx, 20, 10).x, quad.TopLeft.x);
    EXPECT_EQ(GridPoint(ctx, 20, 19).y, quad.TopRight.y);
    EXPECT_EQ(GridPoint(ctx, 29, 19).x, quad.BottomRight.x);
    EXPECT_EQ(GridPoint(ctx, 29, 10).y, quad.BottomLeft.y);
}

struct MeshFailure {
    const char* what;
    CornerQuad quad;
    int a, b, c, d;
};

class MeshFailures : public ::testing::TestWithParam<MeshFailure> {};

// Meshes that cannot be built fail without writing outside the grid.
TEST_P(MeshFailures, FailWithinTheGrid) {
    EngineContext ctx;
    ClearModuleGrid(ctx);
    const MeshFailure f = GetParam();
    EXPECT_EQ(BuildMesh(ctx, f.quad, f.a, f.b, f.c, f.d, kMeshKindQr), 0) << f.what;
}

const CornerQuad kSquare{{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}};
const CornerQuad kLeftLonger{{0, 0}, {2000, 50}, {2000, 1950}, {0, 2000}};

INSTANTIATE_TEST_SUITE_P(
    Cases, MeshFailures,
    ::testing::Values(MeshFailure{"zero side", {{0, 0}, {0, 0}, {2000, 2000}, {0, 2000}}, 21, 21, 0, 0},
                      MeshFailure{"size not listed", kLeftLonger, 22, 22, 0, 0},
                      MeshFailure{"negative offset", kSquare, 21, 21, -1, 0},
                      MeshFailure{"beyond the last column", kSquare, 21, 21, 160, 0},
                      MeshFailure{"beyond the last row", kLeftLonger, 57, 57, 0, 121}),
    [](const auto& info) { return fixtures::TestName(info.param.what); });

TEST(SideRatioClass, ClassesByTheirThresholds) {
    struct Case {
        int p, q, expected;
    };
    const Case cases[] = {{100, 100, 0}, {100, 101, 1}, {110, 100, 1}, {111, 100, 2}, {150, 100, 5},
                          {151, 100, 6}, {160, 100, 6}, {161, 100, 7}, {100, 400, 7}, {0, 100, -1},
                          {100, 0, -1}};
    for (const Case& c : cases) EXPECT_EQ(SideRatioClass(c.p, c.q), c.expected) << c.p << " " << c.q;
}

TEST(OutlineDistortion, ClassesByTheTwoPercentRule) {
    struct Case {
        double bx, by;  // bottom-right corner, in units of the 1000-pixel top and left sides
        int expected;
    };
    // Bottom 1.9 % and 2.1 % shorter, 2.1 % longer; right 2.1 % shorter; both sides off.
    const Case cases[] = {{0.981, 1.0, 0}, {0.979, 1.0, 1}, {1.021, 1.0, 1}, {1.0, 0.979, 2},
                          {0.97, 1.03, 3}};
    const int side = 32000;
    for (const Case& c : cases) {
        EngineContext ctx;
        const ImagePoint br{static_cast<int>(side * c.bx), static_cast<int>(side * c.by)};
        ctx.Grid.AreaCorners = CornerQuad{{0, 0}, {side, 0}, br, {0, side}};
        int b = 0, t = 0, r = 0, l = 0;
        EXPECT_EQ(OutlineDistortion(ctx, b, t, r, l), c.expected) << c.bx << " " << c.by;
        EXPECT_EQ(t, side);
        EXPECT_EQ(l, side);
    }
    EngineContext ctx;
    ctx.Grid.AreaCorners = CornerQuad{{0, 0}, {0, 0}, {100, 100}, {0, 100}};
    int b = 0, t = 0, r = 0, l = 0;
    EXPECT_EQ(OutlineDistortion(ctx, b, t, r, l), -1);
}

// Class 1 spaces the rows as the projection of a trapezoid whose shorter side is farther.
TEST(BuildGridByDistortion, TrapezoidRowsFollowThePerspective) {
    EngineContext ctx;
    ClearModuleGrid(ctx);
    ctx.Symbol.SymbolModel = 2;
    // Top 8000, bottom 12000 wide: the projection of a square with its top farther away.
    const int rows = 25, cols = 25;
    ctx.Grid.AreaCorners = CornerQuad{{2000, 0}, {10000, 0}, {12000, 10000}, {0, 10000}};
    ASSERT_EQ(BuildGridByDistortion(ctx, cols, rows, 3, 4), 0);
    EXPECT_EQ(ctx.Grid.AreaDistortionClass, 1);
    // Rows of the square at equal steps land where the lines of equal steps converge.
    for (int i = 0; i < rows; ++i) {
        const double f = i * 8000.0 / (i * 8000.0 + (rows - 1 - i) * 12000.0);
        EXPECT_NEAR(GridPoint(ctx, 3 + i, 4).y, f * 10000, 1.0) << i;
        EXPECT_NEAR(GridPoint(ctx, 3 + i, 4).x, 2000 - f * 2000, 1.0) << i;
    }
    EXPECT_EQ(GridPoint(ctx, 3 + rows - 1, 4 + cols - 1).x, 12000);
    EXPECT_EQ(Grid(ctx).x[2][4], -1);
    EXPECT_EQ(Grid(ctx).x[3][3], -1);
}

// Products of weights and coordinates pass 32 bits on a large area; the rows stay ordered
// and the last row ends exactly at the bottom corners.
TEST(BuildGridByDistortion, LargeAreaWeightsIn64Bits) {
    EngineContext ctx;
    ClearModuleGrid(ctx);
    ctx.Symbol.SymbolModel = 2;
    ctx.Grid.AreaCorners = CornerQuad{{0, 0}, {288000, 0}, {320000, 352000}, {0, 320000}};
    ASSERT_EQ(BuildGridByDistortion(ctx, 177, 177, 0, 0), 0);
    EXPECT_EQ(ctx.Grid.AreaDistortionClass, 3);
    for (int i = 1; i < 177; ++i) {
        EXPECT_GT(Grid(ctx).y[i][0], Grid(ctx).y[i - 1][0]) << i;
        EXPECT_GT(Grid(ctx).x[0][i], Grid(ctx).x[0][i - 1]) << i;
    }
    EXPECT_EQ(GridPoint(ctx, 176, 0).y, 320000);
    EXPECT_EQ(GridPoint(ctx, 176, 176).x, 320000);
    EXPECT_EQ(GridPoint(ctx, 176, 176).y, 352000);
}

TEST(BuildGridByDistortion, RefusesWhatItCannotGrid) {
    EngineContext ctx;
    ClearModuleGrid(ctx);
    ctx.Symbol.SymbolModel = 2;
    ctx.Grid.AreaCorners = CornerQuad{{0, 0}, {3200, 0}, {3200, 3200}, {0, 3200}};
    EXPECT_EQ(BuildGridByDistortion(ctx, 8, 8, -1, 0), -1);
    EXPECT_EQ(BuildGridByDistortion(ctx, 8, 8, 0, -1), -1);
    EXPECT_EQ(BuildGridByDistortion(ctx, 8, 8, 170, 0), -1);
    EXPECT_EQ(BuildGridByDistortion(ctx, 8, 8, 0, 170), -1);
    // Sides shorter than a pixel give perspective weights of 0.
    ctx.Grid.AreaCorners = CornerQuad{{0, 0}, {20, 0}, {30, 1000}, {0, 1000}};
    EXPECT_EQ(BuildGridByDistortion(ctx, 8, 8, 0, 0), -1);
    for (int r = 0; r < kGridSide; ++r)
        for (int c = 0; c < kGridSide; ++c) ASSERT_EQ(Grid(ctx).x[r][c], -1);
}

// A QR Model 2 area takes its class from a reference cell one cell in from the border.
TEST(BuildGridByDistortion, BorderAreaUsesTheReferenceCell) {
    EngineContext ctx;
    ClearModuleGrid(ctx);
    ctx.Symbol.SymbolModel = 1;
    QrWorkArea& qr = ctx.Qr;
    qr.AlignmentLineCount = 6;
    const int lines[6] = {0, 6, 26, 46, 66, 72};
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) qr.QrAlignmentPoints[r][c] = QrGridPoint{lines[c] * 200, lines[r] * 200, 0};
    // Only the cells around grid point (2, 2) are distorted: their bottom or top is longer.
    qr.QrAlignmentPoints[2][2].x += 600;
    ctx.Grid.AreaCorners = CornerQuad{{0, 0}, {1200, 0}, {1200, 1200}, {0, 1200}};
    qr.AreaRowIndex = 0;  // the corner area takes cell (1, 1)
    qr.AreaColumnIndex = 0;
    ASSERT_EQ(BuildGridByDistortion(ctx, 7, 7, 0, 0), 0);
    EXPECT_EQ(ctx.Grid.AreaDistortionClass, 1);
    qr.AreaRowIndex = 4;  // the far corner area takes cell (3, 3)
    qr.AreaColumnIndex = 4;
    ASSERT_EQ(BuildGridByDistortion(ctx, 7, 7, 66, 66), 0);
    EXPECT_EQ(ctx.Grid.AreaDistortionClass, 0);
}

TEST(FillModuleGridLine, SpreadsTheRemainder) {
    EngineContext ctx;
    ClearModuleGrid(ctx);
    ASSERT_EQ(FillModuleGridLine(ctx, 100, 50, 110, 50, 4, -3, -2), 0);
    const int expected[4] = {100, 104, 107, 110};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(Grid(ctx).x[0][k], expected[k]);
        EXPECT_EQ(Grid(ctx).y[0][k], 50);
    }
    EXPECT_EQ(FillModuleGridLine(ctx, 0, 0, 10, 0, 4, 0, 174), -1);
    EXPECT_EQ(Grid(ctx).x[0][174], -1);
}

TEST(InterpolatePoints, EndsAndDegenerateCounts) {
    int xs[6] = {7, 7, 7, 7, 7, 7}, ys[6] = {};
    EXPECT_EQ(InterpolatePoints(0, 0, 10, 20, 0, xs, ys, 0), -1);
    EXPECT_EQ(xs[0], 7);
    ASSERT_EQ(InterpolatePoints(0, 0, 10, 20, 0, xs, ys, 1), 0);
    EXPECT_EQ(xs[0], 10);
    EXPECT_EQ(ys[0], 20);
    ASSERT_EQ(InterpolatePoints(0, 0, 12, 20, 1, xs, ys, 0), 0);
    EXPECT_EQ(xs[0], 12);
    ASSERT_EQ(InterpolatePoints(0, 0, 10, 0, 4, xs, ys, 1), 0);
    const int expected[5] = {0, 3, 5, 8, 10};  // four intervals, the remainder spread
    for (int k = 0; k < 5; ++k) EXPECT_EQ(xs[k], expected[k]) << k;
}

TEST(LineSamplePoints, StepsAndOffImageValues) {
    TestImage image(40, 20);
    int out[9];
    ASSERT_EQ(LineSamplePoints(image.ctx(), 0, 10, 4, out, 0), 0);
    const int expected[5] = {0, 3, 5, 8, 10};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(out[k], expected[k]) << k;
    // y from row 18 to row 22 of a 20-row image: the last values lie off the image.
    ASSERT_EQ(LineSamplePoints(image.ctx(), 18 * 32, 22 * 32, 4, out, 1), 0);
    EXPECT_EQ(out[0], 18 * 32);
    EXPECT_EQ(out[1], 19 * 32);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[4], 0);
    EXPECT_EQ(LineSamplePoints(image.ctx(), 0, 10, 0, out, 0), -1);
}

TEST(WidthsToModuleCounts, CountsModulesAndRefusesBadPitches) {
    // Leading element of one and a half modules, then runs of 1, 1, 2, 1, 3 and 1 modules of
    // 64/16 samples each.
    const int w[7] = {16 + 96, 64, 64, 128, 64, 192, 64};
    int counts[8];
    EXPECT_EQ(WidthsToModuleCounts(10, 7, w, counts), 10);
    const int expected[7] = {1, 1, 1, 2, 1, 3, 1};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(counts[k], expected[k]) << k;
    const int flat[3] = {8, 4, 4};  // nothing beyond the first sample: the pitch is not positive
    EXPECT_EQ(WidthsToModuleCounts(4, 3, flat, counts), 0);
    const int narrow[5] = {16 + 96, 64, 16, 64, 64};  // a quarter-module element
    EXPECT_EQ(WidthsToModuleCounts(5, 5, narrow, counts), 0);
    EXPECT_EQ(WidthsToModuleCounts(0, 3, w, counts), 0);
}

TEST(ModuleCentreOffsets, RefusesAZeroCount) {
    const int w[3] = {48, 64, 128};
    const int counts[3] = {1, 0, 2};
    int offsets[8];
    EXPECT_EQ(ModuleCentreOffsets(3, w, counts, offsets, 8), -1);
    const int good[3] = {1, 1, 2};
    EXPECT_EQ(ModuleCentreOffsets(3, w, good, offsets, 8), 5);
    EXPECT_EQ(ModuleCentreOffsets(3, w, good, offsets, 4), -1);
}

TEST(CurvePointsAtOffsets, ChecksTheEndAgainstThePitch) {
    const QuadCurve flat{100.0f, 0.0f, 0.0f, kCurveAxisX};
    const int offsets[8] = {0, 32, 64, 96, 128, 160, 192, 224};  // 64 units (2 px) apart
    ImagePoint out[9];
    EXPECT_EQ(CurvePointsAtOffsets(4, {0, 100}, {320, 100}, flat, offsets, out), -1);
    ASSERT_EQ(CurvePointsAtOffsets(8, {0, 100}, {512, 100}, flat, offsets, out), 0);
    EXPECT_EQ(out[7].x, 448);
    EXPECT_EQ(out[7].y, 100);
    EXPECT_EQ(out[8].x, 512);
    EXPECT_EQ(CurvePointsAtOffsets(8, {0, 100}, {700, 100}, flat, offsets, out), -1);
}

// Where the profile shows no modules the positions follow the reference spacing, or are
// spaced evenly when the reference has none.
TEST(EdgeModulePositions, FallsBackToTheReferenceSpacing) {
    TestImage image(200, 200);
    EngineContext& ctx = image.ctx();
    for (int k = 0; k < kGridSide; ++k) ctx.Grid.ModuleColumnPositions[k] = {k * k * 4, 0};
    const QuadCurve line{1600.0f, 0.0f, 0.0f, kCurveAxisX};
    ImagePoint out[5];
    EdgeModulePositions(ctx, 1, 4, {320, 1600}, {3520, 1600}, line, ctx.Grid.ModuleColumnPositions, out);
    // Reference 4, 16, 36, 64, 100: fractions 0, 12/96, 32/96, 60/96, 1.
    const int expected[5] = {320, 720, 1386, 2320, 3520};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(out[k].x, expected[k]) << k;
        EXPECT_EQ(out[k].y, 1600) << k;
    }
    ImagePoint none[kGridSide]{};
    EdgeModulePositions(ctx, 1, 4, {320, 1600}, {3520, 1600}, line, none, out);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(out[k].x, 320 + 800 * k) << k;
}

// On a straight area the curved mesh grids the interior area and its border strips exactly
// where a straight grid puts them.
TEST(CurvedEdgeMesh, StraightAreaAndItsStrips) {
    const int pitch = 192;  // 6 px a module
    TestImage image(400, 400);
    EngineContext& ctx = image.ctx();
    ClearModuleGrid(ctx);
    ctx.Symbol.SymbolModel = 1;
    QrWorkArea& qr = ctx.Qr;
    qr.AlignmentLineCount = 5;
    qr.AlignmentSpacings[0] = qr.AlignmentSpacings[1] = 16;
    const int lines[5] = {0, 6, 22, 38, 44};
    const int origin = 1000;
    auto at = [&](int module) { return origin + module * pitch; };
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) qr.QrAlignmentPoints[r][c] = QrGridPoint{at(lines[c]), at(lines[r]), 0};
    for (int k = 0; k < kGridSide; ++k) ctx.Grid.ModuleRowPositions[k] = {at(6), at(k)};
    ImagePoint a[kGridSide]{}, b[kGridSide]{};
    // Area (1, 1): rows and columns 6..22, bounded by straight curves.
    auto vertical = [&](int module) { return QuadCurve{static_cast<float>(at(module)), 0, 0, kCurveAxisY}; };
    auto horizontal = [&](int module) { return QuadCurve{static_cast<float>(at(module)), 0, 0, kCurveAxisX}; };
    ctx.Grid.AreaCurves = AreaCurveSet{horizontal(6), horizontal(22), vertical(22), vertical(6)};
    const CornerQuad quad{{at(6), at(6)}, {at(22), at(6)}, {at(22), at(22)}, {at(6), at(22)}};
    ASSERT_EQ(CurvedEdgeMesh(ctx, quad, 1, 1, 16, 16, a, b, 0), 0);
    // The area's own rows 6..21 with columns 6..21, the strip above (rows 0..6) and the strip
    // to its left (columns 0..6).
    auto check = [&](int r0, int r1, int c0, int c1) {
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                EXPECT_NEAR(Grid(ctx).x[r][c], at(c), 1) << r << "," << c;
                EXPECT_NEAR(Grid(ctx).y[r][c], at(r), 1) << r << "," << c;
            }
    };
    check(6, 21, 6, 21);
    check(0, 6, 6, 22);
    check(6, 22, 0, 6);
    EXPECT_EQ(Grid(ctx).x[23][23], -1);
}

}  // namespace
}  // namespace vistrel
