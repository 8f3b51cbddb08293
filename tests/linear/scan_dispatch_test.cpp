// The scan-line dispatcher on one line across a zint Code 128 symbol: the shortest line it
// samples, a read handed to the line decoder, and the line's kinds after an accepted candidate.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/context.h"
#include "engine/geometry.h"
#include "engine/image_prep.h"
#include "symbologies/stacked/composite/composite_join.h"
#include "symbologies/linear/road/linear_driver.h"
#include "symbologies/linear/road/linear_decoder.h"
#include "symbologies/linear/road/row_scan.h"
#include "symbologies/linear/road/scan_dispatch.h"
#include "symbologies/linear/road/swept_lines.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/linear_fixtures.h"
#include "tests/support/prep_fixtures.h"

namespace vistrel {
namespace {

// The context of one area run over the picture, the linear symbologies enabled and the
// scan rectangle the whole picture, for lines laid by hand. false when its buffers fail.
bool ArmLines(EngineContext& ctx, const testing::GreyImage& image) {
    testing::ArmMemoryImage(ctx, image, 16);
    ctx.Run.SymbologyMask = 0x0002;
    ctx.Linear.LinearEnableMask = ctx.Linear.LinearEnableMaskCopy = 0xFF80;
    ctx.Source.WorkRecord = &ctx.WorkRecords[0][0];
    ctx.Source.DataOut = ctx.DecData[0];
    if (!testing::BeginAreaRun(ctx)) return false;
    PrepareImage(ctx);
    LinearAreaReset(ctx);
    LinearRoadState& road = ctx.Linear.Road;
    const int rect[4] = {1, image.Height - 2, 1, image.Width - 2};
    std::copy(rect, rect + 4, road.ScanRect);
    road.ScanCentreX = image.Width / 2;
    road.ScanCentreY = image.Height / 2;
    ctx.Direction.XMajor = {0, 0, 1024};
    return true;
}

class DispatchLine : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string bmp = fixtures::ZintLinearBmp("dispatch", "-b 20 --scale=2 --quietzones --notext", "Line 42");
        ASSERT_FALSE(bmp.empty());
        const std::string pgm = bmp + ".pgm";
        ASSERT_TRUE(fixtures::RunTool("convert '" + bmp + "' -depth 8 '" + pgm + "'"));
        image = testing::ReadPgm(pgm);
        ASSERT_GT(image.Width, 100);
        ASSERT_TRUE(ArmLines(*ctx, image));
    }
    void TearDown() override { FreeWorkBuffers(*ctx); }

    testing::GreyImage image;
    std::unique_ptr<EngineContext> ctx = std::make_unique<EngineContext>();
};

TEST_F(DispatchLine, ShortLinesAreNotSampledAndAFullLineReads) {
    const int row = image.Height / 2;
    EXPECT_EQ(ScanLineDispatch(*ctx, 0, 1, row, 1, 48), -1);  // 49 samples
    EXPECT_EQ(ctx->Linear.Road.LinearCandidateSeen, 0);
    const int r = ScanLineDispatch(*ctx, 0, 1, row, 1, image.Width - 3);
    ASSERT_GT(r, 0);
    EXPECT_EQ(ctx->Symbol.CodeKindLetter, 'K');
    EXPECT_EQ(ctx->Linear.Road.LinearCandidateSeen, 1);
    // The accepted candidate narrowed the line to its kind.
    EXPECT_EQ(ctx->Linear.Road.LineMask, kKindCode128);
}

TEST_F(DispatchLine, ALineAboveTheBarsFindsNothing) {
    EXPECT_EQ(ScanLineDispatch(*ctx, 0, 1, 5, 1, image.Width - 3), -1);
    EXPECT_EQ(ctx->Linear.Road.LinearCandidateSeen, 0);
}

// During a row scan a line far fainter than the one the scan started on (under a third of
// its contrast) is given up before any decoding; one as strong still reads.
TEST_F(DispatchLine, RowScanGivesUpFaintLines) {
    const int row = image.Height / 2;
    LinearRoadState& road = ctx->Linear.Road;
    ctx->Linear.LinearModeBits = 3;  // every line measures its contrast
    ASSERT_GT(ScanLineDispatch(*ctx, 0, 1, row, 1, image.Width - 3), 0);
    const int contrast = road.LineContrast;
    ASSERT_GT(contrast, 0);
    struct Case {
        int startContrast;
        bool reads;
    } cases[] = {{contrast, true}, {3 * contrast, true}, {3 * contrast + 1, false}};
    for (const Case& c : cases) {
        road.RowScanMode = kRowScanComposite;
        road.RowScanContrast = c.startContrast;
        const int r = ScanLineDispatch(*ctx, 0, 1, row, 1, image.Width - 3);
        EXPECT_EQ(r > 0, c.reads) << c.startContrast;
    }
}

// In the second phase of a GS1 DataBar row scan, a line across a row already stored ends
// before decoding; in the first phase the same line is decoded again.
TEST(DispatchDataBarRows, SecondPhaseGivesUpARowAlreadyRead) {
    const testing::GreyImage image = testing::MakeSymbolImage(
        "dispatchrows", "-b DBAR_EXPSTK --cols=2 --scale=2 -d '[01]98898765432106[3202]012345[15]991231'", 500, 400, 0);
    ASSERT_FALSE(image.Pixels.empty());
    auto ctx = std::make_unique<EngineContext>();
    ASSERT_TRUE(ArmLines(*ctx, image));
    ctx->Linear.LinearModeBits = 3;
    LinearRoadState& road = ctx->Linear.Road;
    const testing::PixelBox box = testing::DarkBox(image, 100);
    const int row = box.Top + 6;  // across the first row
    ASSERT_EQ(ScanLineDispatch(*ctx, 0, 1, row, 1, image.Width - 3), -9);
    const int mode = ctx->Linear.DataBar.DataBarMode;
    ASSERT_EQ(mode, 3);
    road.RowScanMode = 1 << (mode - 1);
    road.RowScanContrast = road.LineContrast;
    for (const int phase : {1, 2}) {
        SCOPED_TRACE(phase);
        road.RowScanPhase = phase;
        const int r = ScanLineDispatch(*ctx, 0, 1, row, 1, image.Width - 3);
        EXPECT_EQ(r, phase == 2 ? -1 : -9);
    }
    FreeWorkBuffers(*ctx);
}

// During a row scan the swept lines keep the direction the scan began with, not the aim of
// the row's own traced edge.
TEST(DispatchDataBarRows, RowScanLinesKeepTheScansDirection) {
    const testing::GreyImage image = testing::MakeSymbolImage(
        "dispatchrowsaim", "-b DBAR_EXPSTK --cols=2 --scale=2 -d '[01]98898765432106[3202]012345[15]991231'", 500, 400,
        0);
    ASSERT_FALSE(image.Pixels.empty());
    auto ctx = std::make_unique<EngineContext>();
    ASSERT_TRUE(ArmLines(*ctx, image));
    LinearRoadState& road = ctx->Linear.Road;
    const testing::PixelBox box = testing::DarkBox(image, 100);
    road.RowScanActive = 1;
    road.RowScanDirection = {17, 17, 1024};  // about one degree off the upright bars' aim
    ASSERT_EQ(ScanLineDispatch(*ctx, 0, 1, box.Top + 6, 1, image.Width - 3), -9);
    const SweptLineCache& kept = ctx->Linear.SweptLines;
    ASSERT_GT(kept.lineCount, 0);
    // The sweep's first line (the dispatch line itself is kept too, and the continuation that
    // follows aims at the edge it traces).
    int swept = -1;
    for (int i = 0; i < kept.lineCount && swept < 0; ++i) {
        const int k = (kept.first + i) % SweptLineCache::kLines;
        if (kept.lines[k].key.v[5] == kKeptSweptLine) swept = k;
    }
    ASSERT_GE(swept, 0);
    EXPECT_EQ(kept.lines[swept].key.v[6], 17);
    FreeWorkBuffers(*ctx);
}

// A GS1 DataBar Expanded Stacked under a CC-B, its row scan started from a middle row under
// CodeKind 64: once the rows below are read, the other side reaches the CC-B first, which is
// parked until the last row is read. That line tracks no row of its own (its bar edge is an
// earlier candidate's); the scan goes on in the narrowed band of the rows.
TEST(DispatchDataBarRows, AComponentReadOnTheOtherSideTracksNoRow) {
    const testing::GreyImage image = testing::MakeSymbolImage(
        "rowscancomponent",
        "-b DBAR_EXPSTK_CC --mode=2 --cols=1 --scale=2 "
        "--primary='[01]98898765432106[3202]012345[15]991231[10]ABC123' "
        "-d '[21]ABCDEFGHIJKLMNOPQRST[240]ABCDEFGHIJKLMNOPQRSTUVWXYZ0123'",
        470, 770, 0);
    ASSERT_FALSE(image.Pixels.empty());
    auto ctx = std::make_unique<EngineContext>();
    ASSERT_TRUE(ArmLines(*ctx, image));
    ctx->Run.SymbologyMask = 0x0080;  // as under CodeKind 64
    ctx->Run.RunCodeKind = 64;
    ctx->Linear.LinearEnableMask = ctx->Linear.LinearEnableMaskCopy = 0;
    ctx->Linear.CompositeKinds = 0x733;
    LinearAreaReset(*ctx);
    const int row = 352;  // across the first row under the CC-B
    ASSERT_EQ(ScanLineDispatch(*ctx, 0, 1, row, 1, image.Width - 3), -9);
    StackedRowScan(*ctx, 0, row);
    // The first row and the two below it.
    EXPECT_EQ(ctx->Linear.Road.TrackedRowCount, 3);
    EXPECT_EQ(ctx->Stacked.Composite.Parked, 1);
    FreeWorkBuffers(*ctx);
}

}  // namespace
}  // namespace vistrel
