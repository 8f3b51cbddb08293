// Geometry of the row scan: rows tracked on the region's centre line and the first line
// beyond them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/context.h"
#include "engine/driver.h"
#include "symbologies/linear/road/row_scan.h"
#include "tests/support/prep_fixtures.h"

namespace vistrel {
namespace {

TEST(RowScan, StartOffsetBeyondABand) {
    struct Case {
        int sense, fixed, offset, low, high, expected;
    };
    const Case cases[] = {
        {1, 0, 0, 100, 120, 130},  // half a row after
        {-1, 0, 0, 100, 120, 90},  // half a row before
        {1, 0, 1, 100, 130, 150},  // two thirds
        {1, 1, 7, 100, 120, 127},  // a fixed offset
        {-1, 1, 7, 100, 120, 93},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RowStartOffset(c.sense, c.fixed, c.offset, c.low, c.high), c.expected) << c.sense << " " << c.offset;
}

TEST(RowScan, TrackedRowsHoldTheirProjectedBands) {
    auto ctx = std::make_unique<EngineContext>();
    LinearRoadState& road = ctx->Linear.Road;
    road.ScanCentreX = 200;
    ctx->Direction.XMajor = {102, 101, 1019};  // lines rising 0.1 pixel a column
    // A bar edge from row 40 to row 60 at column 100: projected along the lines to column 200.
    road.BarEdgeEnds[0] = 40;
    road.BarEdgeEnds[1] = 100;
    road.BarEdgeEnds[2] = 60;
    road.BarEdgeEnds[3] = 100;
    road.TrackedSpanLow = 999999;
    road.TrackedSpanHigh = -1;
    EXPECT_EQ(TrackRow(*ctx, 0, 1), 1);
    EXPECT_EQ(road.RowBands[1][0], 40 + 100 * 102 / 1024);
    EXPECT_EQ(road.RowBands[1][1], 60 + 100 * 102 / 1024);
    EXPECT_EQ(road.TrackedSpanLow, road.RowBands[1][0]);
    EXPECT_EQ(road.TrackedSpanHigh, road.RowBands[1][1]);
    EXPECT_EQ(RowOfPoint(*ctx, 0, 50, 100), 0);
    EXPECT_EQ(RowOfPoint(*ctx, 0, 70, 300), 0);  // the same row 200 columns further along the line
    EXPECT_EQ(RowOfPoint(*ctx, 0, 75, 100), -1);
    road.TrackedRowCount = 0;
    EXPECT_EQ(RowOfPoint(*ctx, 0, 50, 100), -1);
}

// A GS1 DataBar Expanded Stacked symbol of rows taller than the line decoder traces a bar
// edge (240 pixels): the row scan traces the first row's edge again to its ends, so that the
// band it tracks holds the whole row, upright and turned a quarter.
TEST(RowScan, TallRowsAreTrackedToTheirEnds) {
    for (const int turn : {0, 90}) {
        SCOPED_TRACE(turn);
        const testing::GreyImage image = testing::MakeSymbolImage(
            "tallrows" + std::to_string(turn), "-b DBAR_EXPSTK --cols=2 --scale=6 -d '[01]98898765432106[3202]012345'",
            1300, 1300, turn);
        ASSERT_FALSE(image.Pixels.empty());
        auto ctx = std::make_unique<EngineContext>();
        testing::ArmMemoryImage(*ctx, image, 16);
        ctx->Source.DataOut = ctx->DecData[0];
        SetStart(*ctx, 0);
        EXPECT_STREQ(reinterpret_cast<const char*>(ctx->DecData[0]), "01988987654321063202012345");
        const LinearRoadState& road = ctx->Linear.Road;
        ASSERT_GE(road.TrackedRowCount, 1);
        const int* band = road.RowBands[1];
        const int across = turn == 0 ? band[1] - band[0] : band[3] - band[2];
        EXPECT_GT(std::abs(across), 240);
    }
}

}  // namespace
}  // namespace vistrel
