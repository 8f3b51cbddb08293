#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/context.h"
#include "symbologies/stacked/codewords/codeword_reader.h"
#include "symbologies/stacked/micropdf417/micropdf417_reader.h"
#include "symbologies/stacked/pdf417/pdf417_reader.h"
#include "symbologies/stacked/stacked_reader.h"
#include "tests/support/zint_dump.h"

namespace vistrel {
namespace {

using fixtures::ModuleRuns;
using fixtures::TrimmedModuleRuns;

TEST(MicroPdf417PreTestTest, RowsOfEveryColumnCountPassFromEitherSide) {
    const int width[5] = {0, 38, 55, 82, 99};
    for (int columns = 1; columns <= 4; ++columns) {
        const auto m = fixtures::ZintDump("-b MICROPDF417 --cols=" + std::to_string(columns),
                                          "MicroPDF417 pre-test", width[columns]);
        ASSERT_FALSE(m.empty()) << columns;
        for (size_t r = 0; r < m.size(); ++r) {
            std::vector<bool> row = m[r];
            EXPECT_EQ(MicroPdf417PreTest(ModuleRuns(row).data(), static_cast<int>(ModuleRuns(row).size())), 1)
                << columns << " row " << r;
            std::reverse(row.begin(), row.end());
            const std::vector<int> back = ModuleRuns(row);
            EXPECT_EQ(MicroPdf417PreTest(back.data(), static_cast<int>(back.size())), 1)
                << columns << " row " << r << " from the right";
        }
    }
    const std::vector<int> even(30, 48);
    EXPECT_EQ(MicroPdf417PreTest(even.data(), 30), 0);
    EXPECT_EQ(MicroPdf417PreTest(even.data(), 20), 0);
}

TEST(MicroPdf417StoreTest, CellsKeepTheBetterReading) {
    auto ctx = std::make_unique<EngineContext>();
    Pdf417LineCodeword rec;
    rec.code = 123;
    rec.cluster = 1;
    rec.column = 2;
    rec.quality = 3;
    rec.errorScore = 50;
    rec.width = 800;
    // Cluster 1 fits row 4, not row 3; rows 3 and 5 fit neither.
    EXPECT_EQ(MicroPdf417StoreCodeword(*ctx, rec, 3, 4), 4);
    EXPECT_EQ(MicroPdf417StoreCodeword(*ctx, rec, 3, 5), -1);
    const Pdf417Cell& cell = ctx->Stacked.Matrix[4][2];
    EXPECT_EQ(cell.value, 123);
    EXPECT_EQ(cell.readings, 1);
    EXPECT_EQ(cell.tentative, 0);
    EXPECT_EQ(cell.meanWidth, 800);
    // A worse reading leaves the cell; an equal or better one replaces it.
    Pdf417LineCodeword worse = rec;
    worse.code = 7;
    worse.quality = 2;
    EXPECT_EQ(MicroPdf417StoreCodeword(*ctx, worse, 4, -1), 4);
    worse.quality = 3;
    worse.errorScore = 60;
    EXPECT_EQ(MicroPdf417StoreCodeword(*ctx, worse, 4, -1), 4);
    EXPECT_EQ(cell.value, 123);
    Pdf417LineCodeword better = rec;
    better.code = 9;
    better.errorScore = 10;
    EXPECT_EQ(MicroPdf417StoreCodeword(*ctx, better, 4, -1), 4);
    EXPECT_EQ(cell.value, 9);
    EXPECT_EQ(cell.readings, 2);
    // Columns and rows outside the matrix.
    rec.column = 30;
    EXPECT_EQ(MicroPdf417StoreCodeword(*ctx, rec, 4, -1), -1);
    rec.column = -1;
    EXPECT_EQ(MicroPdf417StoreCodeword(*ctx, rec, 4, -1), -1);
    rec.column = 0;
    EXPECT_EQ(MicroPdf417StoreCodeword(*ctx, rec, 91, -1), -1);
}

// A first line read from either side identifies its symbol: every record of a 4-column
// MicroPDF417 row; a CC-A line while no CC-A pairing is pending ends the line (-8) and clears
// the pending pairings.
TEST(MicroPdf417FirstLineTest, ReadsARowFromEitherSideAndDropsAnUnwantedCcA) {
    auto ctx = std::make_unique<EngineContext>();
    StackedEngineInit(*ctx);
    ctx->Run.SymbologyMask = 0x40;
    const auto m = fixtures::ZintDump("-b MICROPDF417 --cols=4", "First line of four columns", 99);
    ASSERT_FALSE(m.empty());
    for (const bool fromRight : {false, true}) {
        std::vector<bool> row = m[1];
        if (fromRight) std::reverse(row.begin(), row.end());
        const std::vector<int> runs = TrimmedModuleRuns(row);
        ASSERT_EQ(MicroPdf417ScanFirstLine(*ctx, runs.data(), static_cast<int>(runs.size())), 7) << fromRight;
        const Pdf417LineCodeword* line = ctx->Stacked.Pdf.Line;
        // Left, 2 codewords, centre, 2 codewords, right (the other way round from the right).
        const int kinds[7] = {2000, 0, 0, 2500, 0, 0, 2900};
        for (int i = 0; i < 7; ++i) {
            const int expected = kinds[fromRight ? 6 - i : i];
            const int code = line[i].code;
            if (expected == 0) EXPECT_TRUE(code >= 0 && code <= 928) << i;
            else EXPECT_TRUE(code > expected && code <= expected + 52) << i << " " << code;
        }
        EXPECT_EQ(ctx->Stacked.Symbol.columns, 4);
        EXPECT_EQ(ctx->Stacked.Symbol.lineSide, fromRight ? -1 : 1);
    }

    const auto cc = fixtures::ZintDumpRows("-b EANX_CC --mode=1 --primary=331234567890", "[99]1234-abcd");
    ASSERT_FALSE(cc.empty());
    const std::vector<int> runs = TrimmedModuleRuns(cc[0]);
    ctx->Run.SymbologyMask = 0x80;
    ctx->Linear.CompositeKinds = 0x733;
    auto& pending = ctx->Linear.Road.CompositePending;
    pending = 0x733;
    ctx->Stacked.Micro.VariantType = -1;
    EXPECT_GT(MicroPdf417ScanFirstLine(*ctx, runs.data(), static_cast<int>(runs.size())), 0);
    EXPECT_EQ(ctx->Stacked.Micro.VariantType, 2);
    pending = 0x222;
    ctx->Stacked.Micro.VariantType = -1;
    EXPECT_EQ(MicroPdf417ScanFirstLine(*ctx, runs.data(), static_cast<int>(runs.size())), -8);
    EXPECT_EQ(pending, 0);
}

// A 4-column row read from its left with two elements of its first codeword merged into
// their neighbour (a space filled in): the line walk passes that codeword's span over and
// reads the rest of the row in its columns.
TEST(MicroPdf417LineWalkTest, ARowWithALostElementPairReadsOnInStep) {
    auto ctx = std::make_unique<EngineContext>();
    StackedEngineInit(*ctx);
    const auto m = fixtures::ZintDump("-b MICROPDF417 --cols=4", "Line walk over a lost pair", 99);
    ASSERT_FALSE(m.empty());
    std::vector<int> runs = ModuleRuns(m[1]);
    runs.push_back(10 * 48);
    ctx->Stacked.Symbol.columns = 4;
    Pdf417LineCodeword clean[kLineCodewordMax];
    clean[0] = Pdf417LineCodeword{};
    clean[0].position = runs[0];
    ASSERT_EQ(Pdf417ReadLineCodewords(*ctx, 4, runs.data(), static_cast<int>(runs.size()), clean, -1), 7);
    // Elements 9..11 (a bar, a space and a bar of the first codeword) become one bar.
    std::vector<int> damaged = runs;
    damaged[9] += damaged[10] + damaged[11];
    damaged.erase(damaged.begin() + 10, damaged.begin() + 12);
    Pdf417LineCodeword walked[kLineCodewordMax];
    walked[0] = Pdf417LineCodeword{};
    walked[0].position = runs[0];
    const int n = Pdf417ReadLineCodewords(*ctx, 4, damaged.data(), static_cast<int>(damaged.size()), walked, -1);
    ASSERT_EQ(n, 6);
    for (int i = 1; i < n; ++i) {
        EXPECT_EQ(walked[i].code, clean[i + 1].code) << i;
        EXPECT_EQ(walked[i].column, clean[i + 1].column) << i;
    }
    EXPECT_EQ(ctx->Stacked.Reader.LinePatternFlags & (kLineSawStart | kLineSawCentre | kLineSawStop),
              kLineSawStart | kLineSawCentre | kLineSawStop);
}

// A decoded symbol whose corners were never fitted is refused: the record keeps what the
// symbol before it wrote.
TEST(MicroPdf417FinishTest, NoCornersRefuseTheSymbol) {
    auto ctx = std::make_unique<EngineContext>();
    Pdf417ResetSymbol(*ctx);
    Pdf417Symbol& s = ctx->Stacked.Symbol;
    s.variant = kPdf417VariantMicro;
    s.rows = 4;
    s.columns = 2;
    ctx->Source.WorkRecord = &ctx->WorkRecords[0][0];
    SymbolInfo& r = *ctx->Source.WorkRecord;
    for (int f = 2; f <= 21; ++f) r[f] = 77;
    ctx->Symbol.SymbolData[0] = 'A';
    EXPECT_EQ(MicroPdf417Finish(*ctx, 1), -1);
    EXPECT_EQ(ctx->Stacked.Composite.ComponentCornersKnown, 0);
    for (int f = 2; f <= 21; ++f) EXPECT_EQ(r[f], 77) << "field " << f;
}

}  // namespace
}  // namespace vistrel
