// The run tests that score a traced clock track, and the choice between two module profiles.
#include <gtest/gtest.h>

#include <memory>

#include "symbologies/datamatrix/clock/dm_clock.h"

namespace vistrel {
namespace {

TEST(DmClockRuns, RegularityAllowsAOnePixelRunBesideATwoPixelOne) {
    const int oneTwo[] = {1, 2, 2}, oneThree[] = {1, 3, 2}, even[] = {5, 5, 6, 5}, uneven[] = {5, 5, 9, 5};
    EXPECT_EQ(DmRunRegularity(oneTwo, 3), 1);
    EXPECT_EQ(DmRunRegularity(oneThree, 3), 0);
    EXPECT_EQ(DmRunRegularity(even, 4), 1);
    EXPECT_EQ(DmRunRegularity(uneven, 4), 0);
}

TEST(DmClockRuns, PeriodScoreIsOneHundredForEqualPeriods) {
    const int L[] = {5, 5, 5}, D[] = {5, 5, 5};
    EXPECT_EQ(DmRunPeriodScore(L, D), 100);
    const int L16[] = {5, 8, 8}, D16[] = {5, 8, 8};  // periods 10 and 16 pass
    EXPECT_GT(DmRunPeriodScore(L16, D16), 100);
    const int L17[] = {5, 8, 8}, D17[] = {5, 9, 9};  // 10 and 17 fail
    EXPECT_EQ(DmRunPeriodScore(L17, D17), 0);
    const int Lr[] = {2, 2, 2}, Dr[] = {9, 9, 9};  // dark runs more than four times the light ones
    EXPECT_EQ(DmRunRatioCheck(Lr, Dr), 0);
    EXPECT_EQ(DmRunRatioCheck(L, D), 1);
}

TEST(DmClockRuns, ElementWidthsKeepTheRegularProfileAndCutItsTail) {
    auto records = std::make_unique<DmClockProfile[]>(2);
    DmClockProfile& a = records[0];
    DmClockProfile& b = records[1];
    // a: margin, 10 regular modules, a trailing margin of twice the width; b: irregular.
    a.count = 12;
    a.e[0] = 40;
    for (int i = 1; i <= 10; ++i) a.e[i] = 64;
    a.e[11] = 128;
    b.count = 12;
    for (int i = 0; i < 12; ++i) b.e[i] = i % 2 ? 64 : 100;
    EXPECT_EQ(DmCheckElementWidths(records.get()), 0);
    EXPECT_EQ(a.count, 11);   // the trailing margin is dropped
    EXPECT_EQ(a.e[0], 48);    // one sample off the leading margin, then doubled
    EXPECT_EQ(a.e[1], 128);
    // Counts more than ten apart: the longer profile whatever its regularity.
    a.count = 8;
    b.count = 30;
    for (int i = 0; i < 30; ++i) b.e[i] = i % 3 ? 64 : 90;
    EXPECT_EQ(DmCheckElementWidths(records.get()), 1);
}

}  // namespace
}  // namespace vistrel
