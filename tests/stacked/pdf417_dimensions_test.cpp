#include <gtest/gtest.h>

#include <memory>

#include "engine/context.h"
#include "symbologies/stacked/pdf417/pdf417_reader.h"

namespace vistrel {
namespace {

class Pdf417DimensionsTest : public ::testing::Test {
protected:
    void SetUp() override { ctx_ = std::make_unique<EngineContext>(); }
    Pdf417State& St() { return ctx_->Stacked.Pdf; }
    Pdf417Symbol& Sym() { return ctx_->Stacked.Symbol; }
    void AddReading(int side, int rows, int ec, int columns, int quality) {
        Pdf417IndicatorReading& r = St().Readings[St().ReadingCount++];
        r = Pdf417IndicatorReading{};
        r.side = static_cast<uint8_t>(side);
        r.rowsValue = static_cast<int16_t>(rows);
        r.ecValue = static_cast<int16_t>(ec);
        r.columnsValue = static_cast<int16_t>(columns);
        r.quality = static_cast<uint8_t>(quality);
    }
    std::unique_ptr<EngineContext> ctx_;
};

TEST_F(Pdf417DimensionsTest, VotedValuesGiveRowsColumnsAndLevel) {
    struct Case {
        int r, e, c;
        int ok, rows, columns, level;
    } cases[] = {
        {29, 26, 29, 1, 90, 30, 8},  // the largest values (the driver then refuses 2,700 cells)
        {0, 2, 0, 1, 3, 1, 0},
        {0, 0, 0, 0, -1, 1, 0},      // 1 row
        {5, 27, 3, 0, 0, 0, -1},     // level 9
        {3, 7, 30, 0, 11, -1, 2},    // 31 columns
        {0, 26, 0, 0, 3, 1, 8},      // 3 codewords cannot hold 512 check codewords
    };
    for (const Case& c : cases) {
        Sym() = Pdf417Symbol{};
        St().Vote = {static_cast<int16_t>(c.r), static_cast<int16_t>(c.e), static_cast<int16_t>(c.c)};
        EXPECT_EQ(Pdf417SetDimensions(*ctx_), c.ok) << c.r << " " << c.e << " " << c.c;
        EXPECT_EQ(Sym().ecLevel, c.level);
        if (c.level >= 0) {
            EXPECT_EQ(Sym().rows, c.rows);
            EXPECT_EQ(Sym().columns, c.columns);
        }
    }
    St().Vote = {0, 2, 0};
    ASSERT_EQ(Pdf417SetDimensions(*ctx_), 1);
    EXPECT_EQ(Sym().erasureBudget, 0);  // level 0: two check codewords, none to spare
    EXPECT_EQ(Sym().dataShare, 128);
}

TEST_F(Pdf417DimensionsTest, VoteNeedsMoreThanTheMinimumAndFirstMetWinsTies) {
    AddReading(4, 3, -1, -1, 4);  // quality 3 or more: 2 votes
    AddReading(5, -1, 7, -1, 4);
    AddReading(4, -1, -1, 5, 4);
    EXPECT_EQ(Pdf417VoteRowIndicators(*ctx_, 3), 0);  // 2 votes each: not more than 3
    AddReading(5, 3, -1, -1, 4);
    AddReading(4, -1, 7, -1, 4);
    AddReading(5, -1, -1, 5, 4);
    EXPECT_EQ(Pdf417VoteRowIndicators(*ctx_, 3), 1);
    EXPECT_EQ(St().Vote.rowsValue, 3);
    // A tie between two values: the one met first.
    St().ReadingCount = 0;
    AddReading(4, 2, 4, 6, 1);
    AddReading(4, 1, 4, 6, 1);
    AddReading(4, 1, 4, 6, 1);
    AddReading(4, 2, 4, 6, 1);
    EXPECT_EQ(Pdf417VoteRowIndicators(*ctx_, 1), 1);
    EXPECT_EQ(St().Vote.rowsValue, 2);
    // At the final vote a missing column value falls back to the first line's count.
    St().ReadingCount = 0;
    AddReading(4, 2, 4, -1, 3);
    Sym().columns = 7;
    EXPECT_EQ(Pdf417VoteRowIndicators(*ctx_, 1), 1);
    EXPECT_EQ(St().Vote.columnsValue, 6);
}

// The readings of a weak line's first reading join those of its second: a side and row the
// second already read is not counted twice, one it missed is; a full list fails.
TEST_F(Pdf417DimensionsTest, ReadingsOfAReReadLineMergeWithoutDuplicates) {
    AddReading(4, -1, -1, 3, 4);  // an earlier line
    St().Readings[0].row = 6;
    AddReading(4, 2, -1, -1, 4);  // the second reading: left indicator of row 3
    St().Readings[1].row = 3;
    Pdf417IndicatorReading first[2] = {St().Readings[1], St().Readings[1]};
    first[0].quality = 1;          // the left indicator again, read worse
    first[1].side = 5;             // and the right one, which the second reading missed
    first[1].columnsValue = 3;
    first[1].rowsValue = -1;
    ASSERT_EQ(Pdf417MergeReadings(St(), 1, first, 2), 3);
    EXPECT_EQ(St().Readings[1].quality, 4);
    EXPECT_EQ(St().Readings[2].side, 5);
    EXPECT_EQ(St().Readings[2].row, 3);
    // The earlier line's readings do not count: row 6's left indicator joins.
    first[0].row = 6;
    ASSERT_EQ(Pdf417MergeReadings(St(), 2, first, 1), 4);
    St().ReadingCount = kPdf417MaxReadings;
    EXPECT_EQ(Pdf417MergeReadings(St(), kPdf417MaxReadings - 1, &first[1], 1), -1);
}

TEST_F(Pdf417DimensionsTest, IndicatorsThatDisagreeWithTheDimensionsAreRemoved) {
    Sym().rows = 9;
    Sym().columns = 4;
    Sym().ecLevel = 2;
    // Row 4 (group 1, cluster 3): left 30 + E' with E' = 3 x 2 + 8 mod 3 = 8; right 30 + R' = 32.
    St().RowIndicators[kSideLeft][4].value = 38;
    St().RowIndicators[kSideRight][4].value = 32;
    // Row 5 (cluster 6): left 30 + C' = 33, right 30 + E' = 38; a right one of 33 is wrong.
    St().RowIndicators[kSideLeft][5].value = 33;
    St().RowIndicators[kSideRight][5].value = 33;
    Pdf417CheckRowIndicators(*ctx_);
    EXPECT_EQ(St().RowIndicators[kSideLeft][4].value, 38);
    EXPECT_EQ(St().RowIndicators[kSideRight][4].value, 32);
    EXPECT_EQ(St().RowIndicators[kSideLeft][5].value, 33);
    EXPECT_EQ(St().RowIndicators[kSideRight][5].value, -1);
}

TEST_F(Pdf417DimensionsTest, BestStartRowFromTheMiddleByIndicatorWeight) {
    Sym().rows = 9;
    Sym().fromStop = 0;  // found on the start pattern: a left indicator weighs 2, a right one 1
    EXPECT_EQ(Pdf417BestStartRow(*ctx_), -1);
    St().RowIndicators[kSideRight][4].value = 1;  // the middle row, weight 1
    St().RowIndicators[kSideLeft][3].value = 1;   // weight 2, met next
    St().RowIndicators[kSideLeft][6].value = 1;   // also 2: not heavier than row 3
    EXPECT_EQ(Pdf417BestStartRow(*ctx_), 3);
    // A complete row of more weight is taken at once; one of less status never replaces.
    St().RowStats[3].status = 5;
    St().RowIndicators[kSideLeft][2].value = St().RowIndicators[kSideRight][2].value = 1;
    EXPECT_EQ(Pdf417BestStartRow(*ctx_), 3);
    St().RowStats[2].status = 200;
    EXPECT_EQ(Pdf417BestStartRow(*ctx_), 2);
}

TEST_F(Pdf417DimensionsTest, CornerCheckCountsTheEmptyCornerRegionsOfCornersOutside) {
    ctx_->Geometry.ImageWidth = ctx_->Geometry.ImageHeight = 100;
    Sym().rows = 6;
    Sym().columns = 4;
    Sym().erasureBudget = 2;  // level 1: more than 4 empty corner cells refuse
    for (int r = 0; r < 6; ++r)
        for (int k = 0; k < 4; ++k) ctx_->Stacked.Matrix[r][k].value = 7;
    const int inside[4][2] = {{10, 10}, {10, 90}, {90, 10}, {90, 90}};  // TL, TR, BL, BR (y, x)
    for (int i = 0; i < 4; ++i) St().Corners[i][0] = inside[i][0], St().Corners[i][1] = inside[i][1];
    EXPECT_EQ(Pdf417CheckCorners(*ctx_, 1), 0);
    // The bottom-right corner outside the image, its region empty: column 3 rows 5, 4, 3,
    // column 2 rows 5 and 4, column 1 row 5: 6 cells.
    St().Corners[3][0] = 120;
    for (int r : {3, 4, 5}) ctx_->Stacked.Matrix[r][3].value = -1;
    for (int r : {4, 5}) ctx_->Stacked.Matrix[r][2].value = -1;
    ctx_->Stacked.Matrix[5][1].value = -1;
    EXPECT_EQ(Pdf417CheckCorners(*ctx_, 1), 1);
    // Four of them are within the budget; the cut corner alone does not refuse.
    ctx_->Stacked.Matrix[5][1].value = ctx_->Stacked.Matrix[4][2].value = 7;
    EXPECT_EQ(Pdf417CheckCorners(*ctx_, 1), 0);
    EXPECT_EQ(Pdf417CheckCorners(*ctx_, 0), 0);
}

TEST_F(Pdf417DimensionsTest, IndicatorGapsSayHowFarTheUnreadRowsLie) {
    St().Vote.rowsValue = 6;
    St().Vote.ecValue = 2;  // 21 rows
    auto set = [&](int side, int from, int to) {
        for (auto& t : St().RowIndicators)
            for (auto& e : t) e.value = -1;
        for (int r = from; r <= to; ++r) St().RowIndicators[side][r].value = 5;
    };
    int up = -1, down = -1;
    set(kSideLeft, 10, 11);  // two rows in the middle, the latest reading on row 11
    EXPECT_EQ(Pdf417IndicatorGaps(*ctx_, 11, up, down), 0);
    EXPECT_EQ(up, 11 - 10 / 2);
    EXPECT_EQ(down, (21 - 11) / 2);
    set(kSideRight, 10, 10);  // a single one: both ways, without the span conditions
    EXPECT_EQ(Pdf417IndicatorGaps(*ctx_, 10, up, down), 0);
    EXPECT_EQ(up, 5);
    EXPECT_EQ(down, 5);
    set(kSideLeft, 2, 18);  // the found rows span far more than the rows left out
    EXPECT_EQ(Pdf417IndicatorGaps(*ctx_, 9, up, down), 1);
    EXPECT_EQ(up, 0);
    EXPECT_EQ(down, 0);
}

}  // namespace
}  // namespace vistrel
