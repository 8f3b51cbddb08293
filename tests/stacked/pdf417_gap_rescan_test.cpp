// The row scans' helpers: the gaps of a row, interpolated row indicators and the drift of a
// line out of its row.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/context.h"
#include "symbologies/stacked/pdf417/pdf417_reader.h"

namespace vistrel {
namespace {

class Pdf417RowGapsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ctx_ = std::make_unique<EngineContext>();
        Pdf417ResetSymbol(*ctx_);
    }
    Pdf417State& St() { return ctx_->Stacked.Pdf; }
    Pdf417Symbol& Sym() { return ctx_->Stacked.Symbol; }
    // A row of cells: 'G' good (quality 2), 'w' weak (quality 1, one reading), 'i' a value
    // only a row-indicator line has read, '.' empty; every filled cell 100 wide.
    void SetRow(int row, const std::string& cells) {
        Sym().columns = static_cast<int>(cells.size());
        for (size_t c = 0; c < cells.size(); ++c) {
            Pdf417Cell& x = ctx_->Stacked.Matrix[row][c];
            x = Pdf417Cell{};
            if (cells[c] == '.') continue;
            x.value = 7;
            x.quality = cells[c] == 'G' ? 2 : cells[c] == 'w' ? 1 : 0;
            x.readings = cells[c] == 'i' ? 0 : 1;
            x.meanWidth = cells[c] == 'i' ? 0 : 100;
        }
    }
    std::unique_ptr<EngineContext> ctx_;
};

TEST_F(Pdf417RowGapsTest, RowGapsFindTheBadCellsFromBothEnds) {
    struct Case {
        const char* cells;
        int strict, stopSideOnly;
        int result, first, last, before, after, runStart, runLength;
    } cases[] = {
        {"GGGGGG", 0, 0, 0, -1, -1, 0, 0, -1, 0},
        {"GG..GG", 0, 0, 1, 2, 3, 200, 200, -1, 0},     // one bad cell in each half: a tie
        {"G.GGG.", 0, 0, 1, 1, 5, 100, 0, 2, 3},
        {"G.GGG.", 0, 1, -1, 1, 5, 100, 0, 2, 3},      // a tie with only the stop side fitted
        {"GGGG..", 0, 0, -1, 4, 5, 400, 0, -1, 0},
        {"ww.GGG", 0, 0, 1, 2, 2, 200, 300, -1, 0},
        {"ww.GGG", 1, 0, 1, 0, 2, 0, 300, -1, 0},       // strict: a weak cell is bad
        {"iGGGGG", 0, 0, 1, 0, 0, 0, 500, -1, 0},       // never voted on: bad
        {"G.GGGGG.G", 0, 0, 1, 1, 7, 100, 100, 2, 5},
        {"w", 1, 0, 1, 0, 0, 0, 0, -1, 0},              // the middle cell counts for the start side
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.cells << " strict " << c.strict);
        SetRow(3, c.cells);
        St().EdgesFitted[0] = c.stopSideOnly ? 0 : 1;
        St().EdgesFitted[1] = 1;
        Pdf417RowGapInfo g;
        EXPECT_EQ(Pdf417RowGaps(*ctx_, 3, c.strict, g), c.result);
        EXPECT_EQ(g.first, c.first);
        EXPECT_EQ(g.last, c.last);
        if (c.result == 0) continue;
        EXPECT_EQ(g.widthBefore, c.before);
        EXPECT_EQ(g.widthAfter, c.after);
        EXPECT_EQ(g.runStart, c.runStart);
        EXPECT_EQ(g.runLength, c.runLength);
    }
}

TEST_F(Pdf417RowGapsTest, InterpolatedIndicatorBetweenOrBeyondTheNearestRows) {
    Sym().rows = 30;
    Sym().columns = 4;
    auto set = [&](int side, int row, int value, int y, int x, int width) {
        St().RowIndicators[side][row] = RapRowEntry{static_cast<int16_t>(value), static_cast<int16_t>(x),
                                                    static_cast<int16_t>(y), static_cast<int16_t>(width)};
    };
    auto at = [&](int row) { return St().RowIndicators[kSideLeft][row]; };
    // Between the nearest rows on both sides; a position already interpolated is no reference.
    set(kSideLeft, 4, 40, 40, 20, 400);
    set(kSideLeft, 6, 999, 0, 0, 0);
    set(kSideLeft, 10, 41, 100, 26, 420);
    St().RowDirection[10] = Pdf417RowDir{12, 12, 1024, 32};
    ASSERT_EQ(Pdf417InterpolateIndicator(*ctx_, 8, kSideLeft), 0);
    EXPECT_EQ(at(8).value, 999);
    EXPECT_EQ(at(8).y, 80);
    EXPECT_EQ(at(8).x, 24);
    EXPECT_EQ(at(8).width, 410);
    EXPECT_EQ(St().RowDirection[8].tan, 12);  // the nearer reference's direction, grade 0
    EXPECT_EQ(St().RowDirection[8].grade, 0);
    // Beyond the first rows, once the rows run out: from the two found, the nearer first.
    ASSERT_EQ(Pdf417InterpolateIndicator(*ctx_, 0, kSideLeft), 0);
    EXPECT_EQ(at(0).y, 0);
    EXPECT_EQ(at(0).x, 16);
    EXPECT_EQ(at(0).width, 400);
    // A row at least 10 rows beyond the first found takes the place of a nearer second one.
    set(kSideLeft, 16, 42, 112, 32, 440);
    ASSERT_EQ(Pdf417InterpolateIndicator(*ctx_, 1, kSideLeft), 0);
    EXPECT_EQ(at(1).y, 22);
    EXPECT_EQ(at(1).x, 17);
    // Rounded to the nearest pixel: 10 pixels over 3 rows.
    set(kSideLeft, 20, 43, 0, 50, 400);
    set(kSideLeft, 23, 44, 10, 50, 400);
    ASSERT_EQ(Pdf417InterpolateIndicator(*ctx_, 21, kSideLeft), 0);
    EXPECT_EQ(at(21).y, 3);
    ASSERT_EQ(Pdf417InterpolateIndicator(*ctx_, 22, kSideLeft), 0);
    EXPECT_EQ(at(22).y, 7);
    // A side with a single reference has no position.
    set(kSideRight, 12, 45, 5, 5, 400);
    EXPECT_EQ(Pdf417InterpolateIndicator(*ctx_, 3, kSideRight), -1);
    EXPECT_EQ(St().RowIndicators[kSideRight][3].value, -1);
}

// A line's records after its marker: code, cluster, column, element index.
struct Rec {
    int code, cluster, column, element;
};

class Pdf417DriftTest : public Pdf417RowGapsTest {
protected:
    // 9 rows, 5 columns, level 2: R = 2, E = 8, C = 4.
    void SetUp() override {
        Pdf417RowGapsTest::SetUp();
        Sym().rows = 9;
        Sym().columns = 5;
        Sym().ecLevel = 2;
        Sym().rawRows = 2;
        Sym().rawEcLevel = 8;
        Sym().rawColumns = 4;
    }
    int Drift(bool fromStop, const std::vector<Rec>& recs, int row, int& index) {
        Pdf417LineCodeword* list = St().Line;
        list[0] = Pdf417LineCodeword{};
        list[0].code = fromStop ? kCodeStop : kCodeStart;
        list[0].column = fromStop ? Sym().columns + 1 : -2;
        int n = 1;
        for (const Rec& r : recs) {
            list[n] = Pdf417LineCodeword{};
            list[n].code = static_cast<int16_t>(r.code);
            list[n].cluster = static_cast<int8_t>(r.cluster);
            list[n].column = r.column;
            list[n].elementIndex = static_cast<int16_t>(r.element);
            ++n;
        }
        St().LineCount = n;
        Sym().lineSide = fromStop ? -1 : 1;
        Pdf417RunStats stats;
        Pdf417LineRunStats(*ctx_, 0, stats, list, n);
        return Pdf417LineRowDrift(*ctx_, stats, row, row % 3, index);
    }
};

TEST_F(Pdf417DriftTest, DriftNamesTheEndThatLeftTheRowAndByHowManyRows) {
    constexpr int S = kCodeStop, T = kCodeStart;
    struct Case {
        const char* what;
        bool fromStop;
        std::vector<Rec> recs;
        int drift, index;
    } cases[] = {
        // Row 4 (cluster 1): left indicator 30 + E = 38, right 30 + R = 32.
        {"whole row read", false,
         {{38, 1, -1, 8}, {1, 1, 0, 16}, {2, 1, 1, 24}, {3, 1, 2, 32}, {4, 1, 3, 40}, {5, 1, 4, 48}, {32, 1, 5, 56},
          {S, -1, 6, 64}},
         2, 4},
        {"far end in the next row, by its indicator", false,
         {{38, 1, -1, 8}, {1, 1, 0, 16}, {2, 1, 1, 24}, {3, 2, 2, 32}, {4, 2, 3, 40}, {5, 2, 4, 48}, {38, 2, 5, 56},
          {S, -1, 6, 64}},
         -12, 2},
        {"far end two rows on: short runs take the indicator's row within 3 rows", false,
         {{38, 1, -1, 8}, {1, 1, 0, 16}, {2, 0, 1, 24}, {4, 0, 3, 40}, {5, 0, 4, 48}, {64, 0, 5, 56}, {S, -1, 6, 64}},
         -22, 1},
        {"far end in the row before, by its clusters", false,
         {{38, 1, -1, 8}, {1, 1, 0, 16}, {2, 1, 1, 24}, {3, 0, 2, 32}, {4, 0, 3, 40}, {S, -1, 6, 48}},
         12, 2},
        {"near end in the row before, far end in the row", false,
         {{32, 0, -1, 8}, {1, 0, 0, 16}, {2, 1, 1, 24}, {3, 1, 2, 32}, {4, 1, 3, 40}, {5, 1, 4, 48}, {32, 1, 5, 56},
          {S, -1, 6, 64}},
         11, 5},
        {"whole line one row on", false, {{34, 2, -1, 8}, {1, 2, 0, 16}, {2, 2, 1, 24}, {S, -1, 6, 40}}, -10, -1},
        {"no indicator, a run of the row before", false,
         {{1, 0, 1, 16}, {2, 0, 2, 24}, {3, 0, 3, 32}, {S, -1, 6, 48}}, 10, 2},
        {"from the stop side, far end in the next row", true,
         {{32, 1, 5, 9}, {5, 1, 4, 17}, {4, 1, 3, 25}, {3, 2, 2, 33}, {2, 2, 1, 41}, {1, 2, 0, 49}, {34, 2, -1, 57},
          {T, -1, -2, 65}},
         -11, 2},
        {"nothing to go by", false, {{1, 1, 2, 16}, {S, -1, 6, 40}}, 0, -1},
    };
    for (const Case& c : cases) {
        int index = -9;
        EXPECT_EQ(Drift(c.fromStop, c.recs, 4, index), c.drift) << c.what;
        EXPECT_EQ(index, c.index) << c.what;
    }
}

}  // namespace
}  // namespace vistrel
