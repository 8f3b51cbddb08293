// PDF417 symbols made by zint, read through the control as a host reads them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "symbologies/linear/linear_reader.h"
#include "symbologies/stacked/pdf417/pdf417_reader.h"
#include "tests/support/control_fixtures.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/pdf417_fixtures.h"
#include "tests/support/prep_fixtures.h"

namespace vistrel {
namespace {

using testing::FixtureDir;

// A zint PDF417 symbol as an 8-bit BMP, changed by ImageMagick when asked; without quiet
// zones the symbol fills the image to its borders.
std::string ZintPdf417Bmp(const std::string& name, const std::string& options, const std::string& data,
                          const std::string& convertArgs = "", bool quietZones = true) {
    const std::string in = FixtureDir() + "/" + name + ".txt";
    const std::string png = FixtureDir() + "/" + name + ".png";
    const std::string bmp = FixtureDir() + "/" + name + ".bmp";
    if (FILE* f = std::fopen(in.c_str(), "wb")) {
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
    } else {
        return "";
    }
    const std::string zint = std::string("zint -b PDF417 ") + (quietZones ? "--quietzones " : "") + "--scale=1.5 " +
                             options + " -i '" + in + "' -o '" + png + "' >/dev/null 2>&1";
    const std::string convert = "convert '" + png + "' -background white " + convertArgs +
                                " -colorspace Gray -type Grayscale BMP3:'" + bmp + "' >/dev/null 2>&1";
    if (std::system(zint.c_str()) != 0 || std::system(convert.c_str()) != 0) return "";
    return bmp;
}

class Pdf417ThroughControl : public fixtures::ControlTest {
protected:
    std::string Decode(const std::string& bmp, LONG codeKind = 8) { return DecodeBmp(bmp, codeKind, records); }
    LONG Field(int f) const { return records[f]; }
    std::vector<LONG> records;
};

std::string Text(size_t length, unsigned seed) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,:-/+!?";
    std::string s;
    for (size_t i = 0; i < length; ++i) s += kAlphabet[(i * 7 + seed * 13 + i * i) % (sizeof kAlphabet - 1)];
    return s;
}

TEST_F(Pdf417ThroughControl, EveryColumnCountAndLevel) {
    struct Case {
        int columns, level;
        size_t length;
    } cases[] = {{1, 0, 20}, {2, 1, 10}, {3, 2, 30}, {4, 3, 40},   {5, 4, 60},   {6, 5, 60},  {8, 6, 80},
                 {10, 7, 80}, {12, 8, 50}, {15, 2, 200}, {20, 3, 300}, {25, 1, 400}, {30, 4, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "columns " << c.columns << " level " << c.level);
        const std::string data = Text(c.length, c.columns);
        const std::string bmp = ZintPdf417Bmp("c" + std::to_string(c.columns),
                                              "--cols=" + std::to_string(c.columns) + " --secure=" +
                                                  std::to_string(c.level),
                                              data);
        ASSERT_FALSE(bmp.empty());
        EXPECT_EQ(Decode(bmp), data);
        EXPECT_EQ(Field(0), 0);
        EXPECT_EQ(Field(1), static_cast<LONG>(data.size()));
        EXPECT_EQ(Field(2), 'Y');
        EXPECT_EQ(Field(5), c.columns);
        EXPECT_EQ(Field(6), c.level);
        EXPECT_EQ(Field(9), Field(4) * c.columns);
        EXPECT_EQ(Field(10), 2 << c.level);
        EXPECT_EQ(Field(7), 0);
        EXPECT_EQ(Field(8), 0);
    }
}

TEST_F(Pdf417ThroughControl, BinaryNumericAndMixedData) {
    std::string binary;
    for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
    const struct {
        std::string options, data;
    } cases[] = {
        {"--binary --cols=8", binary},
        {"--cols=4", "12345678901234567890123456789012345678901234567890"},
        {"--cols=5", "Code 2024: abc,DEF;ghi@jkl 0123456789012345 end."},
    };
    for (const auto& c : cases) {
        const std::string bmp = ZintPdf417Bmp("data", c.options, c.data);
        ASSERT_FALSE(bmp.empty());
        EXPECT_EQ(Decode(bmp), c.data) << c.options;
    }
}

TEST_F(Pdf417ThroughControl, MacroSegmentsGiveFlagIndexAndOnlyTheirText) {
    const struct {
        const char* structapp;
        int last, index;
    } cases[] = {{"1,3,417", 0, 0}, {"2,3,417", 0, 1}, {"3,3,417", 1, 2}};
    for (const auto& c : cases) {
        const std::string data = std::string("Segment ") + c.structapp;
        const std::string bmp = ZintPdf417Bmp("macro", std::string("--cols=4 --structapp=") + c.structapp, data);
        ASSERT_FALSE(bmp.empty());
        EXPECT_EQ(Decode(bmp), data) << c.structapp;
        EXPECT_EQ(Field(7), c.last) << c.structapp;
        EXPECT_EQ(Field(8), c.index) << c.structapp;
    }
}

TEST_F(Pdf417ThroughControl, TurnedAndSkewedSymbols) {
    const std::string data = Text(120, 5);
    for (const char* turn : {"-rotate 90", "-rotate 180", "-rotate 270", "-rotate 7", "-rotate -40", "-flop"}) {
        const std::string bmp = ZintPdf417Bmp("turn", "--cols=5 --secure=3", data, turn);
        ASSERT_FALSE(bmp.empty());
        EXPECT_EQ(Decode(bmp), data) << turn;
    }
}

TEST_F(Pdf417ThroughControl, BlotsCorrectWithinTheBudgetAndFailBeyond) {
    const std::string data = Text(80, 9);
    // A light blot over a few codewords of level 4 (32 check codewords) is corrected.
    const std::string small = ZintPdf417Bmp("blot", "--cols=6 --secure=4", data,
                                            "-fill white -draw 'rectangle 120,20 150,60'");
    ASSERT_FALSE(small.empty());
    EXPECT_EQ(Decode(small), data);
    // Level 1 (4 check codewords) cannot take the same blot.
    const std::string big = ZintPdf417Bmp("blot2", "--cols=6 --secure=1", data,
                                          "-fill white -draw 'rectangle 120,20 190,60'");
    ASSERT_FALSE(big.empty());
    EXPECT_EQ(Decode(big), "");
    EXPECT_EQ(Ctl().Symbol.FailBits & 0x800u, 0x800u);
}

TEST_F(Pdf417ThroughControl, TightlyCroppedSymbols) {
    // No quiet zone: the start bar and the stop pattern's last bar touch the image border. The
    // small ones leave the area search no region at all, the large modules cut wide bars.
    const struct {
        const char* options;
        size_t length;
    } cases[] = {{"--scale=1 --cols=3", 15}, {"--scale=1 --cols=2", 10}, {"--cols=3", 15},
                 {"--scale=3 --cols=6", 48}};
    for (const auto& c : cases) {
        const std::string data = Text(c.length, 3);
        const std::string bmp = ZintPdf417Bmp("bare", c.options, data, "", false);
        ASSERT_FALSE(bmp.empty());
        EXPECT_EQ(Decode(bmp), data) << c.options;
    }
}

// Rows that curve (a sine wave along the symbol): straight lines leave their row part of the
// way and are moved back where they drifted off.
TEST_F(Pdf417ThroughControl, CurvedRows) {
    const struct {
        int columns, level;
        size_t length;
        const char* wave;
    } cases[] = {{6, 3, 150, "6x400"}, {6, 3, 150, "5x300"}, {10, 4, 300, "8x800"}, {16, 4, 300, "4x500"}};
    for (const auto& c : cases) {
        const std::string data = Text(c.length, 8);
        const std::string bmp = ZintPdf417Bmp("wave",
                                              "--cols=" + std::to_string(c.columns) + " --secure=" +
                                                  std::to_string(c.level),
                                              data, std::string("-wave ") + c.wave);
        ASSERT_FALSE(bmp.empty());
        EXPECT_EQ(Decode(bmp), data) << c.columns << " columns, wave " << c.wave;
    }
}

// Cells emptied in a read symbol's matrix (and row indicators removed), to be read again.
struct Blank {
    int row, firstColumn, lastColumn;
    int dropIndicator;  // -1 none, else the side whose row indicator is removed
};
struct GapProbe {
    std::vector<Blank> blanks;
    int (*rescan)(EngineContext&) = nullptr;
    int result = -9;
    std::vector<std::string> misses;
};
GapProbe* gProbe = nullptr;

// The reader's entry: once the symbol is read (the matrix holds its corrected codewords, its
// geometry stands, the image and work buffers are there), empties the probe's cells and runs
// the rescan over them.
int ReadThenRescanGaps(EngineContext& ctx, int x0, int x1, int y0, int y1, int region) {
    const int r = ReadLinearStacked(ctx, x0, x1, y0, y1, region);
    if (r != 0 || !gProbe || gProbe->result != -9) return r;
    // The row scans find the rows' indicators, as before any rescan of a real read.
    ctx.Stacked.Pdf.Schedule.enabled = 0;
    Pdf417ScanRows(ctx, 0, ctx.Stacked.Symbol.rows - 1);
    Pdf417Cell (*m)[kPdf417MaxColumns] = ctx.Stacked.Matrix;
    std::vector<int> saved;
    for (const Blank& b : gProbe->blanks) {
        for (int k = b.firstColumn; k <= b.lastColumn; ++k) {
            saved.push_back(m[b.row][k].value);
            m[b.row][k] = Pdf417Cell{};
        }
        if (b.dropIndicator >= 0) ctx.Stacked.Pdf.RowIndicators[b.dropIndicator][b.row].value = -1;
    }
    gProbe->result = gProbe->rescan(ctx);
    size_t i = 0;
    for (const Blank& b : gProbe->blanks)
        for (int k = b.firstColumn; k <= b.lastColumn; ++k, ++i)
            if (m[b.row][k].value != saved[i])
                gProbe->misses.push_back(std::to_string(b.row) + "," + std::to_string(k) + ": " +
                                         std::to_string(m[b.row][k].value) + " for " + std::to_string(saved[i]));
    return r;
}

// Emptied cells in the middle of rows, at either end, with the row indicator gone, and two
// gaps in one row (a run of 5 good cells between: one rescanned from each side) are read again.
TEST_F(Pdf417ThroughControl, GapRescanReadsEmptiedCellsAgain) {
    const std::vector<Blank> split = {{5, 1, 1, -1}, {5, 7, 8, -1}};
    const struct {
        const char* change;
        std::vector<Blank> blanks;
    } cases[] = {
        {"", {{4, 3, 5, -1}, {7, 0, 1, -1}, {9, 8, 9, -1}, {12, 0, 0, kSideLeft}, {2, 9, 9, kSideRight}}},
        {"", split},
        {"-rotate 90", {{5, 2, 4, -1}, {8, 9, 9, -1}, {10, 0, 1, kSideLeft}}},
        {"-rotate 90", split},
        {"-rotate 183", {{3, 4, 6, -1}, {6, 0, 2, -1}}},
        {"-shear 4x0", {{6, 1, 3, -1}, {11, 7, 9, -1}}},
    };
    const std::string data = Text(260, 6);
    Ctl().Readers.ReadLinearStacked = ReadThenRescanGaps;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        const std::string bmp = ZintPdf417Bmp("gaps", "--cols=10 --secure=5", data, c.change);
        ASSERT_FALSE(bmp.empty());
        // The gap rescan, and the last resort that reads the incomplete rows whole.
        for (int (*rescan)(EngineContext&) :
             {+[](EngineContext& ctx) { return Pdf417RescanMissing(ctx, 0); }, &Pdf417RescanIncompleteRows}) {
            GapProbe probe;
            probe.blanks = c.blanks;
            probe.rescan = rescan;
            gProbe = &probe;
            EXPECT_EQ(Decode(bmp), data);
            gProbe = nullptr;
            EXPECT_EQ(probe.result, 1);
            EXPECT_TRUE(probe.misses.empty()) << ::testing::PrintToString(probe.misses);
        }
    }
}

// The bounding box of the symbol in an image (ImageMagick's trim box): left, top, right, bottom.
std::vector<int> DarkBox(const std::string& image) {
    std::vector<int> box;
    const std::string command = "convert '" + image + "' -format '%@' info: 2>/dev/null";
    if (FILE* p = popen(command.c_str(), "r")) {
        int w = 0, h = 0, x = 0, y = 0;
        if (std::fscanf(p, "%dx%d+%d+%d", &w, &h, &x, &y) == 4) box = {x, y, x + w - 1, y + h - 1};
        pclose(p);
    }
    return box;
}

TEST_F(Pdf417ThroughControl, CornersOnTheSymbolsOuterCornersAndPatternEdges) {
    const std::string data = Text(60, 4);
    const std::string bmp = ZintPdf417Bmp("corners", "--cols=4 --secure=2", data);
    ASSERT_FALSE(bmp.empty());
    ASSERT_EQ(Decode(bmp), data);
    const std::vector<int> b = DarkBox(bmp);
    ASSERT_EQ(b.size(), 4u);
    // Output corners TL, BL, TR, BR as (x, y), within 3 pixels: the first and last rows'
    // corners lie on the ends of the traced pattern edges, not half a row inside.
    const int expected[4][2] = {{b[0], b[1]}, {b[0], b[3]}, {b[2], b[1]}, {b[2], b[3]}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(Field(14 + 2 * k), expected[k][0], 3) << k;
        EXPECT_NEAR(Field(15 + 2 * k), expected[k][1], 3) << k;
    }
    // The exact corners TL, BL, TR, BR (y, x): on the first light pixel row above and below
    // the symbol, on the start pattern's inner edge and the stop pattern's outer edge.
    const int (*c)[2] = Ctl().Stacked.Pdf.ExactCorners;
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(c[k][0], k % 2 ? b[3] + 1 : b[1] - 1, 2) << k;
        EXPECT_GT(c[k][1], b[0]) << k;
        EXPECT_LT(c[k][1], b[2]) << k;
    }
}

TEST_F(Pdf417ThroughControl, PerspectiveAndSkew) {
    const std::string data = Text(90, 8);
    // The first rows shorter than the last (by 8 %), also turned, and a plain skew.
    const char* changes[] = {
        "-virtual-pixel white -distort Perspective '0,0 20,0 %w,0 %[fx:w-20],0 0,%h 0,%h %w,%h %w,%h'",
        "-virtual-pixel white -distort Perspective '0,0 20,0 %w,0 %[fx:w-20],0 0,%h 0,%h %w,%h %w,%h' -rotate 5",
        "-virtual-pixel white -distort Perspective '0,0 0,0 %w,0 %w,0 0,%h 20,%h %w,%h %[fx:w-20],%h' -rotate 180",
        "-shear 6x0",
    };
    for (const char* change : changes) {
        const std::string bmp = ZintPdf417Bmp("perspective", "--cols=5 --secure=3", data, change);
        ASSERT_FALSE(bmp.empty()) << change;
        EXPECT_EQ(Decode(bmp), data) << change;
    }
}

// A tall symbol whose last rows lie 15 and 20 % narrower: its rows crowd together towards the
// bottom, away from where the straight edges' even division puts them, and the rows are found
// by carrying each row's line on to the next.
TEST_F(Pdf417ThroughControl, RowsFoundByCarryingTheLineInPerspective) {
    std::string data;
    for (int k = 0; k < 3; ++k) data += "Row to row carried lines over a long symbol 0123456789 ";
    data += "\n";
    for (const char* narrow : {"0.15", "0.2"}) {
        const std::string change = std::string("-virtual-pixel white -distort Perspective '0,0 0,0 %w,0 %w,0 0,%h %[fx:w*") +
                                   narrow + "],%h %w,%h %[fx:w*(1-" + narrow + ")],%h'";
        const std::string bmp = ZintPdf417Bmp("carried", "--cols=4 --rows=45", data, change);
        ASSERT_FALSE(bmp.empty()) << narrow;
        EXPECT_EQ(Decode(bmp), data) << narrow;
    }
}

TEST_F(Pdf417ThroughControl, DamagedIndicatorColumnsAndEndRows) {
    // 5 columns at 3 pixels a module inside a 6-pixel quiet zone: the left indicators lie at
    // x 57..108, the right ones at 363..414, rows of 9 pixels from y 6 (13 rows at level 3,
    // 11 rows at level 1, whose 4 check codewords leave no room for a misread cell).
    const std::string data = "Kestrel 2031: rows of data that run long enough to fill twelve rows or more, 0123456789.";
    const std::string perspective =
        "-virtual-pixel white -distort Perspective '0,0 20,0 %w,0 %[fx:w-20],0 0,%h 0,%h %w,%h %w,%h'";
    const struct {
        int level;
        std::string change;
    } cases[] = {
        {3, "-fill white -draw 'rectangle 57,6 108,15'"},                                  // first row, left
        {3, "-fill white -draw 'rectangle 57,114 108,122' -draw 'rectangle 363,114 414,122'"},  // last row
        {3, "-fill white -draw 'rectangle 57,33 108,86'"},                                 // left column
        {3, "-fill black -draw 'rectangle 70,20 73,23' -draw 'rectangle 90,50 93,53' -draw 'rectangle 80,80 83,83' "
            "-draw 'rectangle 380,30 383,33' -draw 'rectangle 400,70 403,73' -draw 'rectangle 375,100 378,103'"},
        {1, "-fill white -draw 'rectangle 57,6 108,15' -draw 'rectangle 363,6 414,15'"},   // first row
        {1, "-fill white -draw 'rectangle 57,20 108,110'"},  // the left column but its first row
        {1, "-fill white -draw 'rectangle 57,6 108,15' -draw 'rectangle 363,114 414,122' -rotate 20"},
        {1, "-fill white -draw 'rectangle 57,6 108,15' " + perspective},
        {1, "-fill white -draw 'rectangle 57,96 108,104' -draw 'rectangle 363,6 414,15' " + perspective + " -rotate 8"},
        {1, "-fill white -draw 'rectangle 57,20 108,110' -rotate 30"},
        {1, "-fill black -draw 'rectangle 57,40 108,43' -draw 'rectangle 363,70 414,73'"},  // bars across
        {1, "-fill black -draw 'line 57,6 108,104' -draw 'line 363,104 414,6'"},
    };
    for (const auto& c : cases) {
        const std::string bmp =
            ZintPdf417Bmp("damaged", "--cols=5 --secure=" + std::to_string(c.level), data, c.change);
        ASSERT_FALSE(bmp.empty()) << c.change;
        EXPECT_EQ(Decode(bmp), data) << c.change;
    }
    // With the middle of the left column gone the row scan is refitted on the first and last
    // rows; the corners still lie on the symbol's first and last rows' outer edges.
    const std::string bmp = ZintPdf417Bmp("refitted", "--cols=5 --secure=3", data, cases[2].change);
    ASSERT_EQ(Decode(bmp), data);
    EXPECT_EQ(Ctl().Stacked.Pdf.EdgesRefitted[0], 1);
    const std::vector<int> b = DarkBox(bmp);
    ASSERT_EQ(b.size(), 4u);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(Field(15 + 2 * k), k % 2 ? b[3] : b[1], 2) << k;  // TL, BL, TR, BR
}

TEST_F(Pdf417ThroughControl, RowIndicatorsOffTheRowRateAreDropped) {
    // Row indicators replaced by those of rows six further on (the same cluster, so they read
    // as valid indicators of those rows) near the first or the last rows: the row-indicator
    // lines meet rows that jump off their steady rate and drop them, so that the edges are not
    // fitted through the wrong places. Keeping them, neither symbol reads.
    const std::string data = "Kestrel 2031: rows of data that run long enough to fill twelve rows or more, 0123456789.";
    struct Swap {
        int side, row, from;  // side 0 left, 1 right
    };
    const std::vector<Swap> cases[] = {
        {{0, 1, 7}, {0, 2, 8}, {1, 16, 10}, {1, 17, 11}},
        {{0, 16, 10}, {0, 17, 11}, {0, 18, 12}, {1, 16, 10}, {1, 17, 11}, {1, 18, 12}},
    };
    constexpr int kScale = 3, kQuiet = 4;
    for (const auto& swaps : cases) {
        auto rows = fixtures::ZintPdf417Rows("-b PDF417 --cols=3 --secure=2", data);
        ASSERT_EQ(rows.size(), 19u);
        const int width = static_cast<int>(rows[0].size());
        for (const Swap& w : swaps) {
            const int first = w.side == 0 ? 17 : width - 35;  // after the start pattern, before the stop
            std::copy(rows[w.from].begin() + first, rows[w.from].begin() + first + 17, rows[w.row].begin() + first);
        }
        // Rows three modules high.
        fixtures::Picture p;
        p.Width = (width + 2 * kQuiet) * kScale;
        p.Height = (static_cast<int>(rows.size()) * 3 + 2 * kQuiet) * kScale;
        p.Rgb.assign(static_cast<size_t>(p.Width) * p.Height * 3, 255);
        for (size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < width; ++c)
                if (rows[r][c])
                    for (int y = 0; y < 3 * kScale; ++y)
                        for (int x = 0; x < kScale; ++x) {
                            const size_t i = static_cast<size_t>((kQuiet * kScale + static_cast<int>(r) * 3 * kScale + y)) *
                                                 p.Width +
                                             (kQuiet + c) * kScale + x;
                            p.Rgb[3 * i] = p.Rgb[3 * i + 1] = p.Rgb[3 * i + 2] = 0;
                        }
        const std::string bmp = FixtureDir() + "/misplaced.bmp";
        fixtures::WriteBmp(bmp, p);
        EXPECT_EQ(Decode(bmp), data) << swaps.size();
    }
}

// Symbols that program the reader are not taken as data.
TEST_F(Pdf417ThroughControl, ReaderInitialisationSymbolIsNotReported) {
    const std::string bmp = ZintPdf417Bmp("init", "--init --cols=3", "Reader set-up 42");
    ASSERT_FALSE(bmp.empty());
    EXPECT_EQ(Decode(bmp), "");
}

TEST_F(Pdf417ThroughControl, NotReadUnderTheQrKind) {
    const std::string bmp = ZintPdf417Bmp("qrkind", "--cols=4", "PDF417 under QR");
    ASSERT_FALSE(bmp.empty());
    EXPECT_EQ(Decode(bmp, 1), "");
}

}  // namespace
}  // namespace vistrel
