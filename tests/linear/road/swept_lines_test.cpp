// A kept swept line gives back what sampling and extracting it again gives; lines whose bytes
// a later one overwrote are not found. A kept trace gives back the traced edge.
#include <gtest/gtest.h>

#include <vector>

#include "engine/primitives/bar_edge.h"
#include "engine/primitives/scan_line.h"
#include "symbologies/linear/road/line_checks.h"
#include "symbologies/linear/road/swept_lines.h"
#include "tests/primitives/test_image.h"

namespace vistrel {
namespace {

using testing_support::TestImage;

struct Swept {
    std::vector<uint8_t> greys;
    std::vector<int> widths;
    int endRow = 0, endColumn = 0, mean = 0;
};

// The plain line: sampled into ScanGrey and extracted into widths.
Swept SampleAndExtract(EngineContext& ctx, int y, int* widths, int capacity) {
    const int n = SampleScanLine(ctx, 0, 1, y, 1, 117, ctx.Linear.ScanGrey.get(), ctx.Linear.ScanGrey.size);
    const int count = ExtractBorderLineEdges(ctx, kEdgesQuietZonesElseNone, ctx.Linear.ScanGrey.get(), n,
                                             ctx.Linear.ScanGrey.size, false, false, widths, capacity);
    const uint8_t* g = ctx.Linear.ScanGrey.get();
    return Swept{{g, g + n}, {widths, widths + count}, ctx.Profile.EndRow, ctx.Profile.EndColumn,
                 ctx.Profile.MeanAmplitude};
}

TEST(SweptLines, KeptLinesMatchTheSampledOnes) {
    TestImage img(120, 40);
    for (int x = 20; x < 100; x += 8) img.Fill(x, 0, x + 3 + (x / 8) % 3, 40, 20);
    img.Fill(0, 30, 120, 40, 90);  // the lower rows another contrast
    EngineContext& ctx = img.ctx();
    ctx.Direction.XMajor = DirectionFromTangent(40);
    ctx.Linear.SweptLines.Store.Allocate(4 * 300);  // a line may fill a quarter: some five kept
    ClearSweptLines(ctx);
    int widths[128], again[128];
    std::vector<Swept> plain;
    for (int y = 2; y < 34; y += 4) {
        plain.push_back(SampleAndExtract(ctx, y, widths, 128));
        const SweptLineKey key = SweptLineKeyOf(ctx, 0, 1, y, 1, 117, 0, 128);
        KeepSweptLine(ctx, key, ctx.Linear.ScanGrey, static_cast<int>(plain.back().greys.size()), widths,
                      static_cast<int>(plain.back().widths.size()));
    }
    ASSERT_GT(plain.front().widths.size(), 15u);
    int found = 0;
    for (int i = 0; i < static_cast<int>(plain.size()); ++i) {
        const int y = 2 + 4 * i;
        std::fill(ctx.Linear.ScanGrey.get(), ctx.Linear.ScanGrey.get() + 130, 7);
        ctx.Profile = ScanProfile{};
        int count = -1;
        const int n = FindSweptLine(ctx, SweptLineKeyOf(ctx, 0, 1, y, 1, 117, 0, 128), ctx.Linear.ScanGrey, again, 128, count);
        if (n < 0) continue;
        ++found;
        const uint8_t* g = ctx.Linear.ScanGrey.get();
        EXPECT_EQ(std::vector<uint8_t>(g, g + n), plain[i].greys) << y;
        EXPECT_EQ(std::vector<int>(again, again + count), plain[i].widths) << y;
        EXPECT_EQ(ctx.Profile.EndRow, plain[i].endRow);
        EXPECT_EQ(ctx.Profile.EndColumn, plain[i].endColumn);
        EXPECT_EQ(ctx.Profile.MeanAmplitude, plain[i].mean);
        EXPECT_EQ(ctx.Profile.StartRow, y);
    }
    // The last lines are kept, the first ones overwritten; another extent is another line.
    EXPECT_GE(found, 2);
    EXPECT_LT(found, static_cast<int>(plain.size()));
    // A line is given back into the grey buffer asked for, the other left alone.
    int count = 0;
    ctx.Linear.SecondGrey.Allocate(ctx.Linear.ScanGrey.size);
    std::fill(ctx.Linear.ScanGrey.get(), ctx.Linear.ScanGrey.get() + 130, 7);
    const int n = FindSweptLine(ctx, SweptLineKeyOf(ctx, 0, 1, 30, 1, 117, 0, 128), ctx.Linear.SecondGrey, again, 128,
                                count);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::vector<uint8_t>(ctx.Linear.SecondGrey.get(), ctx.Linear.SecondGrey.get() + n), plain.back().greys);
    EXPECT_EQ(ctx.Linear.ScanGrey[0], 7);
    EXPECT_LT(FindSweptLine(ctx, SweptLineKeyOf(ctx, 0, 1, 30, 1, 116, 0, 128), ctx.Linear.ScanGrey, again, 128, count), 0);
    ClearSweptLines(ctx);
    EXPECT_LT(FindSweptLine(ctx, SweptLineKeyOf(ctx, 0, 1, 30, 1, 117, 0, 128), ctx.Linear.ScanGrey, again, 128, count), 0);
}

// A kept trace gives back the traced edge; the polarity switch is part of what it is kept by.
TEST(SweptLines, KeptTracesMatchTheTracedOnes) {
    TestImage img(60, 60);
    img.Fill(24, 5, 26, 55, 20);  // a dark bar two columns wide: a falling and a rising edge
    EngineContext& ctx = img.ctx();
    ClearSweptLines(ctx);
    struct Traced {
        int length;
        BarEdgeTrace edge;
        bool operator==(const Traced& o) const {
            const BarEdgeTrace &a = edge, &b = o.edge;
            return length == o.length && a.StartRow == b.StartRow && a.StartColumn == b.StartColumn &&
                   a.FirstEndRow == b.FirstEndRow && a.FirstEndColumn == b.FirstEndColumn &&
                   a.SecondEndRow == b.SecondEndRow && a.SecondEndColumn == b.SecondEndColumn &&
                   a.Polarity == b.Polarity;
        }
    };
    const int cases[][2] = {{1, -1}, {0, -1}, {1, 1}, {0, 1}};  // polarity switch, direction
    std::vector<Traced> fresh;
    for (const auto& c : cases) {
        const int length = TraceBarEdgePolarity(ctx, c[0], kTraceAcrossRows, c[1], 30, 25, 40);
        fresh.push_back({length, ctx.BarEdge});
    }
    ASSERT_GT(fresh[0].length, 7);
    ASSERT_NE(fresh[0].edge.StartColumn, fresh[1].edge.StartColumn);  // the rising edge, then the falling one
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < fresh.size(); ++i) {
            ctx.BarEdge = BarEdgeTrace{};
            const int length = TraceKeptBarEdgePolarity(ctx, cases[i][0], kTraceAcrossRows, cases[i][1], 30, 25, 40);
            EXPECT_TRUE((Traced{length, ctx.BarEdge} == fresh[i])) << "pass " << pass << ", case " << i;
        }
}

}  // namespace
}  // namespace vistrel
