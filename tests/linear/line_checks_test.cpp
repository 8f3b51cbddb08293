// The road's shared checks: aiming across a traced bar edge, the tried-cell map, run-list and
// grey-profile quiet zones, and the resume rank of a partial read.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/context.h"
#include "engine/primitives/scan_line.h"
#include "symbologies/linear/road/line_checks.h"
#include "symbologies/linear/road/linear_decoder.h"
#include "symbologies/linear/road/road_state.h"
#include "symbologies/linear/road/symbol_extent.h"
#include "symbologies/linear/itf/itf_reader.h"
#include "symbologies/linear/std2of5/std2of5_reader.h"
#include "tests/support/bar_runs.h"
#include "tests/support/decoder_fixtures.h"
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
    // The elements before a point 5 pixels (80 sixteenths) along the line: the running sum
    // may reach the distance but not pass it.
    const int e[] = {32, 48, 16, 64};
    EXPECT_EQ(CountElementsWithin(10, 10, 13, 14, e, 4), 2);
    EXPECT_EQ(CountElementsWithin(10, 10, 10, 10, e, 4), 0);
    EXPECT_EQ(CountElementsWithin(0, 0, 0, 100, e, 4), 4);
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

// A profile of elements of `unit` samples, dark first, after `lead` light samples and before
// `tail` light ones, its edges softened over three samples as a lens does.
std::vector<uint8_t> BarProfile(int lead, int elements, int unit, int tail) {
    std::vector<uint8_t> s(static_cast<size_t>(lead + elements * unit + tail), 230);
    for (int e = 0; e < elements; e += 2)
        for (int k = 0; k < unit; ++k) s[static_cast<size_t>(lead + e * unit + k)] = 25;
    std::vector<uint8_t> soft(s);
    for (size_t i = 1; i + 1 < s.size(); ++i) soft[i] = static_cast<uint8_t>((s[i - 1] + 2 * s[i] + s[i + 1]) / 4);
    return soft;
}

TEST(ExtractBorderLineEdges, BarCutByTheBorderKeepsItsPlace) {
    auto ctx = std::make_unique<EngineContext>();
    ctx->Linear.ScanDerivative.Allocate(512);
    std::vector<uint8_t> s = BarProfile(0, 21, 6, 40);
    const int count = static_cast<int>(s.size());
    s.resize(300, 230);  // room for the light samples put beyond the border
    std::vector<int> w(300);
    // Without the border the first bar, which has no falling edge, is no element of a list that
    // asks for a leading quiet zone.
    int n = ExtractBorderLineEdges(*ctx, kEdgesBothQuietZones, s.data(), count, s.size(), false, false, w.data(), 300);
    EXPECT_TRUE(n == 0 || w[0] >= 6 * 16) << n;
    // On the border it keeps its place: a margin under a sample, then the bar's 6 samples.
    n = ExtractBorderLineEdges(*ctx, kEdgesBothQuietZones, s.data(), count, s.size(), true, false, w.data(), 300);
    ASSERT_EQ(n, 23);
    EXPECT_LE(w[0], 16);
    EXPECT_NEAR(w[1], 6 * 16, 16);
    EXPECT_EQ(s[0], 25);  // the profile is given back unchanged
    // A dark run at the border wider than every run after it is background, not a bar.
    std::vector<uint8_t> b = BarProfile(0, 21, 6, 40);
    b.insert(b.begin(), 60, 25);
    const int bCount = static_cast<int>(b.size());
    b.resize(400, 230);
    n = ExtractBorderLineEdges(*ctx, kEdgesBothQuietZones, b.data(), bCount, b.size(), true, false, w.data(), 300);
    EXPECT_TRUE(n == 0 || w[0] >= 60 * 16) << n;
}

TEST(QuietZoneProfile, ZoneBeforeAndAfterTheSymbolOnTheSweptLine) {
    auto ctx = std::make_unique<EngineContext>();
    std::vector<uint8_t> greys = BarProfile(40, 21, 4, 40);
    ctx->Linear.ScanGrey.Allocate(greys.size());
    std::vector<int> widths{40 * 16};
    for (int e = 0; e < 21; ++e) widths.push_back(4 * 16);
    widths.push_back(40 * 16);
    LineDecodeState state;
    state.LineList = widths.data();
    state.LineCount = static_cast<int>(widths.size());
    state.SampleCount = static_cast<int>(greys.size());
    auto profile = [&](int side, int element) {
        std::copy(greys.begin(), greys.end(), ctx->Linear.ScanGrey.get());
        return QuietZoneProfile(*ctx, side, kKindCode39, state, element, side, 0);
    };
    EXPECT_EQ(profile(0, 1), 1);
    EXPECT_EQ(profile(1, 22), 1);
    // A dark blot 6 samples before the first bar, and one 6 samples after the last.
    for (int k = 30; k < 34; ++k) greys[static_cast<size_t>(k)] = 25;
    for (int k = 40 + 84 + 6; k < 40 + 84 + 10; ++k) greys[static_cast<size_t>(k)] = 25;
    EXPECT_EQ(profile(0, 1), 0);
    EXPECT_EQ(profile(1, 22), 0);
    // An element index outside the list is no zone.
    EXPECT_EQ(profile(1, 0), 0);
}

TEST(RemeasureSymbolEdges, CornersInReadingOrder) {
    // One wide bar from column 40 to 99, rows 20 to 79: its left edge is the symbol's first bar
    // edge on a line read left to right, its right edge the last.
    TestImage img(140, 100);
    AddLinearBuffers(img);
    img.Fill(40, 20, 100, 80, 20);
    EngineContext& ctx = img.ctx();
    const int band[4] = {20, 40, 79, 40}, start[2] = {50, 40}, end[2] = {50, 100};
    // Corners (x, y) TL, TR, BL, BR; the traced ends stop up to 3 rows short of the bar's ends.
    auto expect = [&](const int (&corners)[4][2]) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(ctx.Linear.Road.StoredCorners[2 * c], corners[c][0], 1) << c;
            EXPECT_NEAR(ctx.Linear.Road.StoredCorners[2 * c + 1], corners[c][1], 4) << c;
        }
    };
    ctx.Linear.ReadReversed = 0;
    ctx.Linear.Road.LineDirection = 1;
    EXPECT_EQ(RemeasureSymbolEdges(ctx, 0, 1, band, start, end), 0);
    expect({{40, 20}, {100, 20}, {40, 79}, {100, 79}});
    // Read from its stop end the symbol stands on its head: its top-left is the bottom right.
    ctx.Linear.ReadReversed = 1;
    EXPECT_EQ(RemeasureSymbolEdges(ctx, 0, 1, band, start, end), 0);
    expect({{100, 79}, {40, 79}, {100, 20}, {40, 20}});
}

// A 2 of 5 line cut by a blot after `kept` characters: the characters read there are the
// least any later read of the candidate may have, so a shorter symbol read complete on
// another line (a smudge that looks like the far end) is refused.
TEST(LinearSymbolExtent, TwoOfFivePartialReadSetsTheRequiredLength) {
    struct Case {
        const char* zint;
        uint16_t kind;
        ReadLineEntry read;
        ContinueLineEntry cont;
        CopyResultEntry copy;
        int keptElements, kept;
        const char* shorter;
    };
    const Case cases[] = {
        {"-b C25INTER", kKindItf, ItfReadLine, ItfContinueLine, ItfCopyResult, 35, 6, "1234"},
        {"-b C25IND", kKindStd2of5, Std2of5ReadLine, Std2of5ContinueLine, Std2of5CopyResult, 57, 5, "3141"},
    };
    for (const Case& c : cases) {
        TestImage img(400, 60);
        AddLinearBuffers(img);
        EngineContext& ctx = img.ctx();
        const auto full = fixtures::RunList(fixtures::ZintBarRuns(c.zint, "31415926"), 48, 12);
        ASSERT_GT(static_cast<int>(full.size()), c.keptElements);
        std::vector<int32_t> cut(full.begin(), full.begin() + c.keptElements);
        cut.push_back(30 * 48);  // the blot
        cut.push_back(12 * 48);
        LineDecodeState state;
        state.Kinds = c.kind;
        state.Elements = state.LineList = cut.data();
        state.ElementCount = state.LineCount = static_cast<int>(cut.size());
        state.LineStartY = 30;  // the line starts on the image border: its start zone is excused
        ctx.Linear.LineStartElement = 0;
        ResetTwoOfFiveLength(ctx.Linear.Itf.Length);
        EXPECT_EQ(LinearTryStandard(ctx, c.kind, 0, 1, 30, 0, state, c.read, c.cont), 1) << c.zint;
        EXPECT_EQ(ctx.Linear.LinearCharCount, c.kept) << c.zint;
        EXPECT_EQ(ctx.Linear.Itf.Length.RequiredLength, c.kept) << c.zint;
        const auto shorter = fixtures::RunList(fixtures::ZintBarRuns(c.zint, c.shorter), 48, 12);
        EXPECT_EQ(fixtures::ReadRunList(ctx, c.read, c.copy, shorter).Result, -1) << c.zint;
        EXPECT_EQ(ctx.Linear.Itf.Length.Mismatch, 1) << c.zint;
    }
}

}  // namespace
}  // namespace vistrel
