// Bar-edge tracing on drawn edges: straight, slanted, bent, short, and starts it refuses.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/primitives/bar_edge.h"
#include "tests/primitives/test_image.h"

namespace vistrel {
namespace {

using testing_support::TestImage;

// Light left of column x0 + slope x (row - top) / 16, dark from it, for rows [top, bottom).
void DrawEdge(TestImage& img, int x0, int top, int bottom, int slope16 = 0) {
    for (int y = top; y < bottom; ++y) {
        const int x = x0 + slope16 * (y - top) / 16;
        img.Fill(x, y, img.width(), y + 1, 20);
    }
}

TEST(TraceBarEdge, StraightEdgeFromItsTop) {
    TestImage img(60, 80);
    DrawEdge(img, 30, 10, 70);
    EngineContext& ctx = img.ctx();
    // Toward larger rows for 40 rows first: the whole length is traced.
    EXPECT_EQ(TraceBarEdge(ctx, kTraceAcrossRows, 0, 12, 30, 40), 40);
    EXPECT_EQ(ctx.BarEdge.StartRow, 12);
    EXPECT_EQ(ctx.BarEdge.SecondEndRow, 52);
    EXPECT_NEAR(ctx.BarEdge.SecondEndColumn, ctx.BarEdge.StartColumn, 1);
    EXPECT_EQ(ctx.BarEdge.Polarity, 0);
    // From the middle, both ways up to the edge's ends (rounded to multiples of 4).
    const int both = TraceBarEdge(ctx, kTraceAcrossRows, 1, 40, 30, 100);
    EXPECT_GE(both, 52);
    EXPECT_LE(ctx.BarEdge.FirstEndRow, 14);
    EXPECT_GE(ctx.BarEdge.SecondEndRow, 64);
}

TEST(TraceBarEdge, SlantedEdgeAndColumnTraces) {
    TestImage img(80, 80);
    DrawEdge(img, 20, 5, 75, 4);  // a quarter pixel a row
    EngineContext& ctx = img.ctx();
    ASSERT_GE(TraceBarEdge(ctx, kTraceAcrossRows, 0, 8, 21, 60), 56);
    const int dx = ctx.BarEdge.SecondEndColumn - ctx.BarEdge.StartColumn;
    const int dy = ctx.BarEdge.SecondEndRow - ctx.BarEdge.StartRow;
    EXPECT_NEAR(dx * 4, dy, 6);

    // The same picture turned: a horizontal edge traced column by column.
    TestImage turned(80, 60);
    turned.Fill(10, 30, 70, 60, 20);
    EngineContext& tc = turned.ctx();
    EXPECT_EQ(TraceBarEdge(tc, kTraceAcrossColumns, 0, 30, 12, 40), 40);
    EXPECT_EQ(tc.BarEdge.StartColumn, 12);
    EXPECT_EQ(tc.BarEdge.SecondEndColumn, 52);
    EXPECT_NEAR(tc.BarEdge.SecondEndRow, tc.BarEdge.StartRow, 1);
}

TEST(TraceBarEdge, PolarityFollowsTheDirectionWhenFixed) {
    TestImage img(60, 60);
    // A dark bar of 6 columns: a falling edge at 24 and a rising one at 30.
    img.Fill(24, 5, 30, 55, 20);
    EngineContext& ctx = img.ctx();
    ASSERT_GT(TraceBarEdgePolarity(ctx, 1, kTraceAcrossRows, 1, 30, 25, 40), 7);
    EXPECT_NEAR(ctx.BarEdge.StartColumn, 24, 2);
    EXPECT_EQ(ctx.BarEdge.Polarity, 1);
    ASSERT_GT(TraceBarEdgePolarity(ctx, 1, kTraceAcrossRows, -1, 30, 29, 40), 7);
    EXPECT_NEAR(ctx.BarEdge.StartColumn, 30, 2);
}

TEST(TraceBarEdge, BentEdgeKeepsTheLongerHalf) {
    TestImage img(120, 100);
    // Upright for 20 rows above row 40, then leaning 45 degrees for 40 rows below it.
    DrawEdge(img, 50, 20, 41);
    for (int y = 41; y < 85; ++y) img.Fill(50 + (y - 40), y, 120, y + 1, 20);
    EngineContext& ctx = img.ctx();
    const int n = TraceBarEdge(ctx, kTraceAcrossRows, 1, 40, 50, 90);
    ASSERT_GT(n, 7);
    // Only one half survives: the trace ends at the start on one side.
    const bool upperDropped = ctx.BarEdge.FirstEndRow == ctx.BarEdge.StartRow;
    const bool lowerDropped = ctx.BarEdge.SecondEndRow == ctx.BarEdge.StartRow;
    EXPECT_TRUE(upperDropped != lowerDropped);
}

TEST(TraceBarEdge, RefusedStartsAndShortEdges) {
    TestImage img(60, 60);
    DrawEdge(img, 30, 5, 55);
    EngineContext& ctx = img.ctx();
    const int starts[][2] = {{30, 2}, {30, 57}, {0, 30}, {59, 30}};  // row, column
    for (const auto& s : starts) EXPECT_EQ(TraceBarEdge(ctx, kTraceAcrossRows, 0, s[0], s[1], 40), -1);
    TestImage uniform(60, 60, 128);
    EXPECT_EQ(TraceBarEdge(uniform.ctx(), kTraceAcrossRows, 0, 30, 30, 40), -1);
    TestImage shortEdge(60, 60);
    DrawEdge(shortEdge, 30, 28, 34);
    EXPECT_EQ(TraceBarEdge(shortEdge.ctx(), kTraceAcrossRows, 0, 30, 30, 40), -1);
}

// A row without data reads as white: a trace through it ends there, in both orientations,
// exactly as through a row filled with 255.
TEST(TraceBarEdge, RowWithoutDataReadsWhite) {
    struct Trace {
        int length, firstRow, firstColumn, secondRow, secondColumn;
        bool operator==(const Trace& o) const {
            return length == o.length && firstRow == o.firstRow && firstColumn == o.firstColumn &&
                   secondRow == o.secondRow && secondColumn == o.secondColumn;
        }
    };
    auto trace = [](TestImage& img, int orientation, int row, int column) {
        EngineContext& ctx = img.ctx();
        const int length = TraceBarEdge(ctx, orientation, 1, row, column, 100);
        const BarEdgeTrace& t = ctx.BarEdge;
        return Trace{length, t.FirstEndRow, t.FirstEndColumn, t.SecondEndRow, t.SecondEndColumn};
    };
    for (int orientation : {kTraceAcrossRows, kTraceAcrossColumns}) {
        const bool rows = orientation == kTraceAcrossRows;
        TestImage blank(70, 70), white(70, 70);
        for (TestImage* img : {&blank, &white}) {
            if (rows) DrawEdge(*img, 30, 5, 65, 3);
            else img->Fill(5, 38, 65, 70, 20);
            img->Fill(0, 40, 70, 41, 255);  // row 40 white
        }
        blank.ctx().Geometry.WorkingRows[40] = nullptr;
        // An edge crossing rows runs into row 40; one crossing columns has it among its seven rows.
        const int row = rows ? 20 : 38, column = rows ? 33 : 20;
        const Trace got = trace(blank, orientation, row, column), want = trace(white, orientation, row, column);
        EXPECT_TRUE(got == want) << (rows ? "rows" : "columns") << ": " << got.length << " against " << want.length;
        EXPECT_GT(want.length, 7);
        if (rows) {
            EXPECT_LT(want.secondRow, 40);
        }
    }
}

}  // namespace
}  // namespace vistrel
