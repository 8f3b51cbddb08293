// Geometry of the row scan: rows tracked on the region's centre line and the first line
// beyond them.
#include <gtest/gtest.h>

#include <memory>

#include "engine/context.h"
#include "symbologies/linear/road/row_scan.h"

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

}  // namespace
}  // namespace vistrel
