#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "symbologies/stacked/pdf417/indicators/pdf417_indicator_rates.h"

namespace vistrel {
namespace {

struct Read {
    int side, row, step;
};

class Pdf417RatesTest : public ::testing::Test {
protected:
    void SetUp() override { st_ = std::make_unique<Pdf417State>(); }
    // Appends readings to the list and stores their indicators in the tables.
    void Add(const std::vector<Read>& reads) {
        for (const Read& r : reads) {
            Pdf417IndicatorReading& rd = st_->Readings[st_->ReadingCount++];
            rd = Pdf417IndicatorReading{};
            rd.side = static_cast<uint8_t>(r.side);
            rd.row = static_cast<int8_t>(r.row);
            rd.step = static_cast<int8_t>(r.step);
            st_->RowIndicators[r.side == 5 ? kSideRight : kSideLeft][r.row].value = 1;
        }
    }
    // Checks each reading as a line of its own, as the indicator stage does.
    void CheckOneByOne(const std::vector<Read>& reads, Pdf417RateCheck& check, int& step) {
        for (const Read& r : reads) {
            const int from = st_->ReadingCount;
            Add({r});
            Pdf417CheckReadingRates(*st_, check, from, st_->ReadingCount, step);
        }
    }
    std::vector<int> Confirmed() const {
        std::vector<int> c;
        for (int i = 0; i < st_->ReadingCount; ++i) c.push_back(st_->Readings[i].confirmed);
        return c;
    }
    std::unique_ptr<Pdf417State> st_;
};

TEST_F(Pdf417RatesTest, ConsensusSettlesTheBinOfMostPairsAndConfirmsTheReadingsThatKeepIt) {
    struct Case {
        const char* name;
        std::vector<Read> reads;
        int settled, rate;
        std::vector<int> confirmed;
    } cases[] = {
        // Rows 2/3 of a row per step: pairs of 0 and 1..14 rows per ten steps, the 1..14 bin fuller.
        {"steady", {{4, 0, 0}, {4, 1, 1}, {4, 1, 2}, {4, 2, 3}, {4, 3, 4}, {4, 3, 5}}, 1, 10, {1, 1, 1, 1, 1, 1}},
        // One misread row among them is not confirmed; the others are.
        {"misread", {{4, 0, 0}, {4, 1, 1}, {4, 2, 2}, {4, 20, 3}, {4, 4, 4}, {4, 5, 5}}, 1, 10, {1, 1, 1, 0, 1, 1}},
        // Rows falling as the steps grow: a negative rate.
        {"falling", {{5, 10, 0}, {5, 8, 1}, {5, 6, 2}, {5, 4, 3}, {5, 2, 4}}, 1, -20, {1, 1, 1, 1, 1}},
        // The other side's readings take no part.
        {"sides", {{4, 0, 0}, {5, 40, 1}, {4, 1, 1}, {5, 3, 2}, {4, 2, 2}, {4, 3, 3}}, 1, 10, {1, 0, 1, 0, 1, 1}},
        // The same row on every step: the 0 bin settles nothing.
        {"still", {{4, 5, 0}, {4, 5, 1}, {4, 5, 2}, {4, 5, 3}, {4, 5, -1}}, 0, 0, {0, 0, 0, 0, 0}},
        // Scattered rows: no two neighbouring bins hold half the votes.
        {"scattered", {{4, 0, 0}, {4, 30, 1}, {4, 2, 2}, {4, 50, 3}, {4, 1, 4}}, 0, 0, {0, 0, 0, 0, 0}},
        // A single reading has no pair.
        {"single", {{4, 3, 0}}, 0, 0, {0}},
    };
    for (const Case& c : cases) {
        SetUp();
        Add(c.reads);
        const int side = c.reads[0].side;
        int rate = 0;
        EXPECT_EQ(Pdf417RowRateConsensus(side, st_->Readings, 0, st_->ReadingCount, rate), c.settled) << c.name;
        if (c.settled) {
            EXPECT_EQ(rate, c.rate) << c.name;
        }
        EXPECT_EQ(Confirmed(), c.confirmed) << c.name;
    }
}

TEST_F(Pdf417RatesTest, ConsensusCountsOnlyTheReadingsFromTheFirstGiven) {
    Add({{4, 50, 0}, {4, 70, 1}});  // an earlier candidate's readings
    Add({{4, 0, 0}, {4, 1, 1}, {4, 2, 2}, {4, 3, 3}, {4, 4, 4}});
    int rate = 0;
    ASSERT_EQ(Pdf417RowRateConsensus(4, st_->Readings, 2, st_->ReadingCount, rate), 1);
    EXPECT_EQ(rate, 10);
    EXPECT_EQ(Confirmed(), (std::vector<int>{0, 0, 1, 1, 1, 1, 1}));
}

TEST_F(Pdf417RatesTest, ReadingsThatKeepTheRateAreConfirmedAndAFixedRateRemovesAMisread) {
    Pdf417RateCheck check;
    int step = 6;
    // Steps 0, +1, -1, +2, -2, ... one row a step; the reading at step +3 lands 9 rows off.
    CheckOneByOne({{4, 10, 0}, {4, 11, 1}, {4, 9, -1}, {4, 12, 2}, {4, 8, -2}, {4, 22, 3}, {4, 7, -3}}, check, step);
    EXPECT_EQ(Confirmed(), (std::vector<int>{1, 1, 1, 1, 1, 0, 1}));
    EXPECT_TRUE(check.side[kSideLeft].fixed);
    EXPECT_EQ(check.side[kSideLeft].rate, 10);
    EXPECT_EQ(st_->RowIndicators[kSideLeft][22].value, -1);
    EXPECT_EQ(st_->RowIndicators[kSideLeft][7].value, 1);
    EXPECT_EQ(step, 6);  // 10 rows per ten steps: the step stands
}

TEST_F(Pdf417RatesTest, AFirstRateOutsideTheWindowTakesTheOlderReferenceOrStartsAgain) {
    Pdf417RateCheck check;
    int step = 6;
    // The second reading is 5 rows off (50 per ten steps): it becomes the reference; the third
    // lies 40 per ten steps from it but 5 from the first (the older reference).
    CheckOneByOne({{5, 3, 0}, {5, 8, 1}, {5, 4, 2}}, check, step);
    EXPECT_EQ(Confirmed(), (std::vector<int>{1, 0, 1}));
    EXPECT_FALSE(check.side[kSideRight].fixed);
    EXPECT_TRUE(check.side[kSideRight].inconsistent);
    EXPECT_EQ(st_->RowIndicators[kSideRight][8].value, 1);  // kept until the stage ends
}

TEST_F(Pdf417RatesTest, StepShrinksWhenRowsPassFastAndGrowsWhenTheyHardlyMove) {
    struct Case {
        std::vector<Read> reads;
        int step, after;
    } cases[] = {
        {{{4, 0, 0}, {4, 2, 1}}, 12, 9},  // 20 rows per ten steps: a quarter off
        {{{4, 0, 0}, {4, 2, 1}}, 5, 4},   // below 8: one pixel off
        {{{4, 0, 0}, {4, 2, 1}}, 1, 1},   // never below one pixel
        {{{4, 4, 0}, {4, 4, 1}}, 5, 6},   // the same row: one pixel on
        {{{4, 4, 0}, {4, 4, 1}}, 8, 10},  // from 8 up: a quarter on
        {{{4, 4, 0}, {4, 5, 1}}, 5, 5},   // 10 rows per ten steps: unchanged
    };
    for (const Case& c : cases) {
        SetUp();
        Pdf417RateCheck check;
        int step = c.step;
        CheckOneByOne(c.reads, check, step);
        EXPECT_EQ(step, c.after) << c.step;
    }
    // Once the vote has succeeded the step no longer changes.
    SetUp();
    Pdf417RateCheck check;
    check.voteSettled = true;
    int step = 12;
    CheckOneByOne({{4, 0, 0}, {4, 2, 1}}, check, step);
    EXPECT_EQ(step, 12);
}

TEST_F(Pdf417RatesTest, AnInconsistentSideIsSettledByConsensusAfterMoreThanFourReadings) {
    Pdf417RateCheck check;
    int step = 6;
    // A misread second reading is off every rate; the consensus once five readings are in
    // puts the side on 10 rows per ten steps and leaves the misread unconfirmed.
    CheckOneByOne({{4, 10, 0}, {4, 40, 1}, {4, 9, -1}, {4, 12, 2}, {4, 8, -2}, {4, 13, 3}}, check, step);
    const Pdf417SideRate& s = check.side[kSideLeft];
    EXPECT_TRUE(s.fixed);
    EXPECT_FALSE(s.inconsistent);
    EXPECT_EQ(s.rate, 10);
    EXPECT_EQ(Confirmed(), (std::vector<int>{1, 0, 1, 1, 1, 1}));
}

}  // namespace
}  // namespace vistrel
