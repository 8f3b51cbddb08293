// Bent QR symbols (zint, warped by ImageMagick) gridded through the curvature models.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/context.h"
#include "symbologies/qr/grid/qr_alignment_grid.h"
#include "symbologies/qr/curvature/qr_curved_alignment.h"
#include "symbologies/qr/finder/qr_finder_triple.h"
#include "symbologies/qr/qr_reader.h"
#include "tests/support/prep_fixtures.h"
#include "tests/support/qr_fixtures.h"
#include "tests/support/qr_grid_fixtures.h"
#include "tests/support/zint_dump.h"

namespace vistrel {
namespace {

using testing::GreyImage;

// Holds the picture together with the module pattern it was drawn from. Matrix is filled before
// the tools run, so it can be complete while Image is still empty.
struct Warped {
    GreyImage Image;
    fixtures::ModuleRows Matrix;
    int Modules = 0;
};

// zint QR Model 2 at 6 pixels a module on a white border, then the ImageMagick operators.
Warped MakeWarped(const std::string& name, int version, const std::string& data, const std::string& warp) {
    Warped w;
    // The same option string goes to the matrix dump and to the drawing command, so both describe
    // one symbol; change it here and the two stay in step.
    const std::string options =
        "-b QRCODE --vers=" + std::to_string(version) + " --secure=1 --quietzones --scale=3";
    w.Matrix = fixtures::ZintDump(options, data);
    w.Modules = static_cast<int>(w.Matrix.size());
    // Both files take their names from the case, so two cases with the same name would overwrite
    // each other's pictures.
    const std::string png = testing::FixtureDir() + "/" + name + ".png";
    const std::string pgm = testing::FixtureDir() + "/" + name + ".pgm";
    const std::string zint = "zint " + options + " -d '" + data + "' -o '" + png + "' >/dev/null 2>&1";
    // The data and paths stand in single quotes and must not contain one. The warp is left bare so
    // that the shell splits it into operators; a Barrel argument brings its own quotes. The
    // 48-pixel border leaves room for the bent edges, and WarpFor counts it as 96 pixels a side.
    const std::string convert = "convert '" + png + "' -bordercolor white -border 48 -background white " +
                                "-virtual-pixel white " + warp + " -colorspace Gray -depth 8 '" + pgm +
                                "' >/dev/null 2>&1";
    // The conversion runs only if zint succeeded. On failure Image stays as constructed, which
    // callers catch by asserting a positive width.
    if (std::system(zint.c_str()) != 0 || std::system(convert.c_str()) != 0) return w;
    w.Image = testing::ReadPgm(pgm);
    return w;
}

// The first triple of finder records the triple check accepts becomes the candidate.
bool PrepareCandidate(EngineContext& ctx, int version) {
    // With fewer than three records the loops never reach a triple and the result is false. The
    // ordering i < j < k tries each set of three once.
    const int count = QrResetAndFindFinders(ctx);
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            for (int k = j + 1; k < count; ++k) {
                const int ids[3] = {i, j, k};
                // The triple check receives only the context, so the three centres and their
                // usable flags have to be written before each call; a refused triple is simply
                // overwritten by the next.
                for (int m = 0; m < 3; ++m) {
                    const QrFinderRecord& r = ctx.Qr.QrFinderRecords[ids[m]];
                    ctx.Qr.QrCandidateCentres[m] = {r.X, r.Y};
                    ctx.Qr.QrFinderUsable[m] = 1;
                }
                if (QrCheckFinderTriple(ctx) != 0) continue;
                ctx.Symbol.SymbolModel = 1;
                // The version comes from the test case and is not measured from the picture, so a
                // wrong grid cannot be blamed on a wrong size estimate. Version 7 gives 4 x 7 + 17
                // = 45 modules.
                ctx.Symbol.SymbolVersion = version;
                ctx.Symbol.SymbolSize = 4 * version + 17;
                return true;
            }
    return false;
}

int Mismatches(const EngineContext& ctx, const Warped& w) {
    int wrong = 0;
    for (int r = 0; r < w.Modules; ++r)
        for (int c = 0; c < w.Modules; ++c) {
            // Modules are packed eight to a byte with the leftmost in the highest bit: column 10
            // is in byte 1, shifted down by 7 - 2 = 5.
            const bool dark = (ctx.Sampling.ModuleMatrix[r][c >> 3] >> (7 - (c & 7))) & 1;
            wrong += dark != w.Matrix[r][c];
        }
    return wrong;
}

struct WarpCase {
    const char* name;
    int version;
    const char* warp;  // ImageMagick operators; %L is twice the bordered symbol's side
    int curvedModel;   // the model refuses a 177-module symbol
};

std::string CaseName(const ::testing::TestParamInfo<WarpCase>& info) { return info.param.name; }

std::string WarpFor(const WarpCase& c) {
    std::string warp = c.warp;
    // The side is 4v + 17 modules plus 8 for the quiet zones, at 6 pixels each, plus both borders.
    // For version 7 that is 53 x 6 + 96 = 414, so the wavelength is 828 and half a wave, a single
    // bow, spans the picture.
    const std::string wavelength = std::to_string(2 * ((4 * c.version + 25) * 6 + 96));
    // The inserted digits never contain %L, so the loop ends; a warp without the mark comes back
    // unchanged.
    for (size_t at; (at = warp.find("%L")) != std::string::npos;) warp.replace(at, 2, wavelength);
    return warp;
}

const char kData[] = "BENT SYMBOL 0123456789";

class BentSymbols : public ::testing::TestWithParam<WarpCase> {};

// The second sampling attempt follows the bend: every module sampled as zint drew it.
TEST_P(BentSymbols, SampledThroughTheCurvatureModel) {
    const WarpCase c = GetParam();
    const Warped w = MakeWarped(std::string("bent-") + c.name, c.version, kData, WarpFor(c));
    ASSERT_GT(w.Image.Width, 0);
    testing::PreparedQrArea area(w.Image);
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    ASSERT_TRUE(PrepareCandidate(ctx, c.version));
    // Starts at a value no case expects, so a match proves that the grid setup wrote it.
    int curved = -1;
    ASSERT_EQ(QrSetupGrid(ctx, w.Modules, curved, 2), 0);
    EXPECT_EQ(curved, c.curvedModel);
    EXPECT_EQ(ctx.Symbol.SymbolSize, w.Modules);
    // The modules are compared before any error correction, so a single misplaced sample fails the
    // case.
    EXPECT_EQ(Mismatches(ctx, w), 0);
}

// The wave operator shifts columns up and down, which bends the rows; the "columns" cases turn the
// picture first and back afterwards to bend the columns instead. The Barrel coefficients add up to
// 1, so points at the normalised radius stay put while the rest move.
INSTANTIATE_TEST_SUITE_P(ZintSymbols, BentSymbols,
                         ::testing::Values(WarpCase{"v2_wave", 2, "-wave 12x%L", 1},
                                           WarpCase{"v4_barrel", 4, "-distort Barrel '0 0 -0.12 1.12'", 1},
                                           WarpCase{"v6_wave_rot17", 6, "-wave 12x%L -rotate 17", 1},
                                           WarpCase{"v6_columns", 6, "-rotate 90 -wave 12x%L -rotate -90", 1},
                                           WarpCase{"v7_wave", 7, "-wave 12x%L", 1},
                                           WarpCase{"v9_columns", 9, "-rotate 90 -wave 12x%L -rotate -90", 1},
                                           WarpCase{"v15_barrel", 15, "-distort Barrel '0 0 -0.12 1.12'", 1},
                                           WarpCase{"v22_wave_rot17", 22, "-wave 12x%L -rotate 17", 1},
                                           WarpCase{"v30_pincushion", 30, "-distort Barrel '0 0 0.1 0.9'", 1},
                                           WarpCase{"v40_wave", 40, "-wave 12x%L", 0}),
                         CaseName);

// The reading flow from the finder search on: the straight grid misreads the bent symbol,
// the curved one reads it.
TEST(BentSymbols, DecodedByTheReadingFlow) {
    for (const WarpCase& c :
         {WarpCase{"flow_v7", 7, "-wave 12x%L", 1}, WarpCase{"flow_v22", 22, "-wave 12x%L -rotate 17", 1}}) {
        const Warped w = MakeWarped(std::string("bent-") + c.name, c.version, kData, WarpFor(c));
        ASSERT_GT(w.Image.Width, 0);
        testing::PreparedQrArea area(w.Image);
        ASSERT_TRUE(area.Ready());
        EngineContext& ctx = area.Ctx();
        // The candidate search works on the records this call leaves in the context, and a
        // candidate needs three of them.
        ASSERT_GE(QrResetAndFindFinders(ctx), 3);
        ASSERT_EQ(QrTryCandidates(ctx, 1, ctx.Geometry.LastColumn, 1, ctx.Geometry.LastRow), 0) << c.name;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(ctx.Symbol.SymbolData), ctx.Symbol.DataLength),
                  kData);
    }
}

// The first alignment row and column predicted from the finders' bow: on a flat symbol the
// bow vanishes and every pattern of the row and column is found on its module.
TEST(CurvedAlignmentLines, FlatEdgeFindsEveryPattern) {
    for (int version : {7, 14, 25, 40}) {
        const testing::GridFixture f = testing::MakeGridFixture("curved-lines-v" + std::to_string(version),
                                                                version, kData, testing::Warp::kRotated23);
        ASSERT_GT(f.Image.Width, 0);
        testing::PreparedQrArea area(f.Image);
        ASSERT_TRUE(area.Ready());
        EngineContext& ctx = area.Ctx();
        testing::SetTrueCornerSets(ctx, f);
        const int n = f.Modules;
        ctx.Symbol.SymbolSize = n;
        // Every point starts with status -1, so a status of 0 further down has to come from the
        // calls in this round and not from an earlier state.
        for (auto& row : ctx.Qr.QrAlignmentPoints)
            for (QrGridPoint& g : row) g = QrGridPoint{0, 0, -1};
        QrAlignmentSpacings(ctx, n);
        // Read after the spacings are set up, because copying the corners and the loop bounds
        // below both depend on this count.
        const int L = ctx.Qr.AlignmentLineCount;
        QrCopyCornersToGrid(ctx, 3, L);
        ASSERT_EQ(QrCurvedAlignmentRow(ctx, n), 0);
        ASSERT_EQ(QrCurvedAlignmentColumn(ctx, n), 0);
        // Index 1 is the line at module 6, as the expected centres show. The range leaves out two
        // lines at either end and checks the patterns between them.
        for (int j = 2; j <= L - 3; ++j) {
            const int at = QrGridLinePosition(ctx, j, n);
            const QrGridPoint& row = ctx.Qr.QrAlignmentPoints[1][j];
            const QrGridPoint& column = ctx.Qr.QrAlignmentPoints[j][1];
            EXPECT_EQ(row.Status, 0) << "version " << version << " row point " << j;
            EXPECT_EQ(column.Status, 0) << "version " << version << " column point " << j;
            // The tolerance is in pixels, not modules, while the grid points themselves are in
            // 1/32 pixel.
            EXPECT_LE(testing::PixelDistance(row.x, row.y, f.Centre(6, at)), 1.5) << "version " << version;
            EXPECT_LE(testing::PixelDistance(column.x, column.y, f.Centre(at, 6)), 1.5)
                << "version " << version;
        }
    }
    // A fresh context that never had its spacings set up. The size 45 is a valid one, version 7,
    // so the refusal comes from the absent counts.
    EngineContext empty;
    EXPECT_EQ(QrCurvedAlignmentRow(empty, 45), -1);  // no grid counts
}

}  // namespace
}  // namespace vistrel
