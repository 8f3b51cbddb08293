#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/context.h"
#include "symbologies/stacked/codewords/codeword_reader.h"
#include "symbologies/stacked/codewords/codeword_tables.h"
#include "symbologies/stacked/decode/pdf417_data.h"
#include "symbologies/stacked/ecc/gf929.h"
#include "tests/support/pdf417_fixtures.h"

namespace vistrel {
namespace {

constexpr int kModule = 48;  // 3 samples a module, in 1/16 sample

class CodewordReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ctx_ = std::make_unique<EngineContext>();
        Gf929InitTables(*ctx_);
    }
    std::unique_ptr<EngineContext> ctx_;
};

TEST_F(CodewordReaderTest, EveryPatternDecodesToItsValueAndCluster) {
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 929; ++v) {
            int w[8], rev[8];
            for (int i = 0; i < 8; ++i) w[i] = ((Pdf417CodewordPatterns[c][v] >> (28 - 4 * i)) & 0xF) * kModule;
            for (int i = 0; i < 8; ++i) rev[i] = w[7 - i];
            int cl = -1;
            ASSERT_EQ(Pdf417DecodeCodeword(*ctx_, 1, w, cl), v) << c;
            EXPECT_EQ(cl, c);
            EXPECT_EQ(ctx_->Stacked.Reader.CodewordQuality, 5);
            ASSERT_EQ(Pdf417DecodeCodeword(*ctx_, -1, rev, cl), v) << c;
        }
    const int start[8] = {8 * kModule, kModule, kModule, kModule, kModule, kModule, kModule, 3 * kModule};
    const int stop[8] = {7 * kModule, kModule, kModule, 3 * kModule, kModule, kModule, kModule, 2 * kModule};
    int cl;
    EXPECT_EQ(Pdf417DecodeCodeword(*ctx_, 1, start, cl), kCodewordIsStart);
    EXPECT_EQ(Pdf417DecodeCodeword(*ctx_, 1, stop, cl), kCodewordIsStop);
}

TEST_F(CodewordReaderTest, StartAndStopPatternTests) {
    const int start[] = {480, 8 * kModule, kModule, kModule, kModule, kModule, kModule, kModule, 3 * kModule};
    EXPECT_EQ(Pdf417CheckStartPattern(*ctx_, start, 9), 1);
    EXPECT_EQ(ctx_->Stacked.Reader.StartPatternWidth, 17 * kModule);
    EXPECT_EQ(Pdf417CheckStartPattern(*ctx_, start, 8), 0);
    EXPECT_EQ(ctx_->Stacked.Reader.StartPatternWidth, -1);
    // The stop pattern met from its end: the one-module bar first.
    const int stop[] = {480, kModule, 2 * kModule, kModule, kModule, kModule, 3 * kModule, kModule, kModule, 7 * kModule};
    EXPECT_EQ(Pdf417CheckStopPattern(*ctx_, stop, 10), 1);
    EXPECT_EQ(ctx_->Stacked.Reader.StopPatternWidth, 18 * kModule);
    EXPECT_EQ(Pdf417CheckStartPattern(*ctx_, stop, 10), 0);
    const int wide[] = {480, 4 * kModule, kModule, kModule, kModule, kModule, kModule, kModule, 3 * kModule};
    EXPECT_EQ(Pdf417CheckStartPattern(*ctx_, wide, 9), 0);  // first bar of 4 modules
}

TEST_F(CodewordReaderTest, WidthMatchGradesAndOrderCheck) {
    // Codeword 0 of cluster 0: 3 1 1 1 1 1 3 6.
    int exact[8] = {3 * kModule, kModule, kModule, kModule, kModule, kModule, 3 * kModule, 6 * kModule};
    EXPECT_EQ(Pdf417MatchWidths(*ctx_, 0, 0, exact, nullptr), 5);
    EXPECT_EQ(ctx_->Stacked.Reader.CodewordErrorScore, 0);
    // Two one-module spaces of 1.5 and 0.5 modules: two medium deviations give grade 1, and
    // the failed order check turns it into 0 with 3000 added to the score.
    int skewed[8] = {3 * kModule, 72, kModule, 24, kModule, kModule, 3 * kModule, 6 * kModule};
    EXPECT_EQ(Pdf417MatchWidths(*ctx_, 0, 0, skewed, nullptr), 0);
    EXPECT_EQ(ctx_->Stacked.Reader.CodewordErrorScore, 3048);
    const int counts[8] = {3, 1, 1, 1, 1, 1, 3, 6};
    const int wrong[8] = {3, 1, 1, 1, 1, 2, 2, 6};
    EXPECT_EQ(Pdf417MatchWidths(*ctx_, 0, 0, exact, counts), 5);
    EXPECT_EQ(Pdf417MatchWidths(*ctx_, 0, 0, exact, wrong), -1);
}

// Jittered widths of 2-sample modules. In the first cases the key of the widths and the
// unshifted grid miss the codeword and a grid shifted by an eighth of a module finds it; in
// the others the unshifted grid and both one-eighth shifts agree on a value whose widths
// grade 0 or 1, which then stands with quality 2.
TEST_F(CodewordReaderTest, ShiftedGridsDecodeJitteredWidths) {
    struct Case {
        int cluster, value, widths[8], quality;
    } cases[] = {
        {1, 385, {31, 36, 76, 76, 161, 99, 33, 52}, 3},
        {1, 130, {92, 20, 28, 97, 67, 25, 36, 170}, 1},
        {1, 36, {76, 35, 38, 31, 85, 121, 36, 132}, 3},
        {0, 719, {97, 53, 106, 69, 38, 131, 20, 33}, 2},
        {1, 233, {88, 71, 32, 43, 75, 199, 39, 21}, 2},
        {0, 143, {108, 54, 40, 26, 25, 39, 106, 162}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        int cl = -1;
        EXPECT_EQ(Pdf417DecodeCodeword(*ctx_, 1, c.widths, cl), c.value);
        EXPECT_EQ(cl, c.cluster);
        EXPECT_EQ(ctx_->Stacked.Reader.CodewordQuality, c.quality);
    }
    // The agreeing grids' own grade is below 2.
    int scaled[8];
    for (int i = 0; i < 8; ++i) scaled[i] = cases[3].widths[i] * 10;
    int counts[8];
    for (int i = 0; i < 8; ++i) counts[i] = (Pdf417CodewordPatterns[0][719] >> (28 - 4 * i)) & 0xF;
    EXPECT_LT(Pdf417MatchWidths(*ctx_, 719, 0, scaled, counts), 2);
}

// Every row of zint symbols read as a first line from either end: indicators, data and the
// closing pattern in their columns. The data codewords, missing ones erased, then correct and
// decode to the text. Clean rows read completely.
TEST_F(CodewordReaderTest, ZintRowsReadIntoTheirColumns) {
    struct Case {
        std::string options, text;
        int jitter;
    } cases[] = {
        {"-b PDF417 --cols=1 --secure=0", "A", 0},
        {"-b PDF417 --cols=3 --secure=2", "Hello, PDF417 world 1234567890", 0},
        {"-b PDF417 --cols=6 --secure=4", "Mixed text 42 and bytes \x01\x02 and more text", 6},
        {"-b PDF417 --cols=30 --secure=5", std::string(600, 'x') + "0123456789012345678901234567890", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const auto rows = fixtures::ZintPdf417Rows(c.options, c.text);
        ASSERT_FALSE(rows.empty());
        const int columns = (static_cast<int>(rows[0].size()) - 69) / 17;
        const int nRows = static_cast<int>(rows.size());
        std::vector<int16_t> words(nRows * columns, -1);
        int missing = 0;
        for (int reversed = 0; reversed < 2; ++reversed) {
            ctx_->Stacked.Symbol.columns = reversed ? columns : 0;
            for (int r = 0; r < nRows; ++r) {
                const std::vector<int> runs = fixtures::RowRuns(rows[r], 3, reversed, c.jitter, 31u * r + reversed);
                Pdf417LineCodeword list[kLineCodewordMax];
                const int n = Pdf417ReadLineCodewords(*ctx_, 0, runs.data(), static_cast<int>(runs.size()), list, -1);
                if (c.jitter == 0) {
                    ASSERT_EQ(n, columns + 4) << "row " << r;
                }
                ASSERT_GE(n, 2) << "row " << r;
                EXPECT_EQ(list[0].code, reversed ? kCodeStop : kCodeStart);
                for (int k = 1; k < n; ++k) {
                    if (list[k].code >= kCodeStart) continue;
                    EXPECT_EQ(list[k].cluster, r % 3);
                    const int col = list[k].column;
                    ASSERT_GE(col, -1);
                    ASSERT_LE(col, columns);
                    if (!reversed && col >= 0 && col < columns) words[r * columns + col] = list[k].code;
                }
                if (!reversed) missing += columns + 3 - n;
            }
        }
        const int level = c.options.back() - '0';
        EXPECT_LE(missing, (2 << level) / 4) << "codewords missed";
        ASSERT_GE(Gf929Decode(*ctx_, 0, level, static_cast<int>(words.size()), words.data()), 0);
        const int available = nRows * columns - (2 << level);
        ASSERT_EQ(Pdf417DecodeData(*ctx_, 0, words.data(), available), 1);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(ctx_->Symbol.SymbolData), ctx_->Symbol.DataLength), c.text);
    }
}

}  // namespace
}  // namespace vistrel
