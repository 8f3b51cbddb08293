// The road's shared checks: aiming across a traced bar edge, the tried-cell map, run-list and
// grey-profile quiet zones, and the resume rank of a partial read.
#include <gtest/gtest.h>

#include <vector>

#include "engine/context.h"
#include "symbologies/linear/road/line_checks.h"
#include "tests/primitives/test_image.h"

namespace vistrel {
namespace {

using testing_support::TestImage;

// A test image with the edge-offset table and the tried-cell map the area run allocates.
void AddLinearBuffers(TestImage& img) {
    EngineContext& ctx = img.ctx();
    const size_t L = static_cast<size_t>(std::max(img.width(), img.height())) + 1;
    ctx.Linear.EdgeOffsets.Allocate(2 * std::max<size_t>(L, 481));
    ctx.Linear.TriedCellRowBytes = (img.width() + 6) / 8 / 8 + 1;
    ctx.Linear.TriedCellMap.Allocate(static_cast<size_t>(ctx.Linear.TriedCellRowBytes) * (img.height() / 8 + 1));
    ClearTriedCells(ctx);
}

// A dark area right of column x0 + lean x (row - top) / 16 for rows [top, bottom).
void DrawEdge(TestImage& img, int x0, int top, int bottom, int lean16) {
    for (int y = top; y < bottom; ++y) img.Fill(x0 + lean16 * (y - top) / 16, y, img.width(), y + 1, 20);
}

TEST(ScanLineFromBarEdges, AimsAcrossTheEdgeAndFlagsShortEdges) {
    struct Case {
        int top, bottom, lean16;
        int result, shortEdge;
    };
    const Case cases[] = {
        {10, 90, 0, 0, 0},    // long upright edge
        {10, 90, 4, 0, 0},    // leaning a quarter pixel a row
        {44, 56, 0, 0, 1},    // 12 rows: aimed, short
        {10, 90, 24, -1, 0},  // 1.5 pixels a row: steeper than the 1220 / 1024 limit
    };
    for (const Case& c : cases) {
        TestImage img(120, 100);
        AddLinearBuffers(img);
        DrawEdge(img, 40, c.top, c.bottom, c.lean16);
        EngineContext& ctx = img.ctx();
        const int y = (c.top + c.bottom) / 2, x = 40 + c.lean16 * (y - c.top) / 16;
        const int r = ScanLineFromBarEdges(ctx, 0, 1, y, x, 240);
        ASSERT_EQ(r, c.result) << c.top << " " << c.lean16;
        if (r < 0) continue;
        EXPECT_EQ(ctx.Linear.Road.ShortBarEdge, c.shortEdge);
        // The scan direction is perpendicular to the edge: tan = -lean.
        EXPECT_NEAR(ctx.Direction.XMajor.Tan, -c.lean16 * 64, 40) << c.lean16;
    }
}

TEST(TriedCells, MarksAndNeighbourCells) {
    TestImage img(64, 48);
    AddLinearBuffers(img);
    EngineContext& ctx = img.ctx();
    ctx.Linear.Road.BarEdgeLength = 0;
    MarkTriedCells(ctx, 0, 1, 20, 16);  // the third cell of row 2
    EXPECT_EQ(IsTriedCell(ctx, 20, 16), 1);
    EXPECT_EQ(IsTriedCell(ctx, 20, 15), 1);  // last column of the second cell: the next cell counts
    EXPECT_EQ(IsTriedCell(ctx, 20, 14), 0);
    EXPECT_EQ(IsTriedCell(ctx, 23, 24), 1);  // first column of the fourth cell: the one before counts
    EXPECT_EQ(IsTriedCell(ctx, 15, 17), 1);  // last row of the cell above
    EXPECT_EQ(IsTriedCell(ctx, 30, 17), 0);
    EXPECT_EQ(IsTriedCell(ctx, -1, 500), 0);
    ClearTriedCells(ctx);
    EXPECT_EQ(IsTriedCell(ctx, 20, 16), 0);
}

TEST(RunListChecks, QuietZonesAndLimits) {
    const int w[] = {20, 30, 40};
    EXPECT_EQ(QuietZoneCheck(w, 3, 0), 0);
    EXPECT_EQ(QuietZoneCheck(w, 3, 57), 1);  // 90 < 1.6 x 57
    EXPECT_EQ(QuietZoneCheck(w, 3, 56), 0);
    EXPECT_EQ(WidthsBelowLimit(w, 3, 91), 1);
    EXPECT_EQ(WidthsBelowLimit(w, 3, 90), 0);
    const int equal[] = {16, 16, 16, 16, 16};
    EXPECT_EQ(RankWidths(equal + 5, 6), 2);
}

TEST(QuietZoneClear, LightRunsNoisyRunsAndTheProfileEnd) {
    std::vector<uint8_t> s(60, 220);
    for (int k = 30; k < 60; ++k) s[k] = 30;  // the symbol from sample 30 on
    // Looking left from the first bar: 20 light samples.
    EXPECT_EQ(QuietZoneClear(s.data(), 60, 30, -1, 20, 30, 220), 1);
    // A dark run of 5 inside the zone.
    for (int k = 20; k < 25; ++k) s[k] = 30;
    EXPECT_EQ(QuietZoneClear(s.data(), 60, 30, -1, 20, 30, 220), 0);
    // Fewer samples left before the profile's start than the width.
    EXPECT_EQ(QuietZoneClear(s.data(), 60, 10, -1, 20, 30, 220), 0);
}

}  // namespace
}  // namespace vistrel
