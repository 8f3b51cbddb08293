// The scan line walk against a plain per-sample reference: every sample blends its four
// pixels by the two fractions, a neighbour outside the image reads as the current pixel, and
// the walk stops at the image, the scan rows, the count or the buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/primitives/scan_line.h"
#include "tests/primitives/test_image.h"

namespace vistrel {
namespace {

using testing_support::TestImage;

// Runs WalkScanLine and a slow, direct version of the same walk from one start over pseudo-random
// pixels, and requires equal sample counts, buffers and end points. ReferenceWalk holds a whole
// pixel plus a fraction in 1/1024 pixel per axis, takes a sample, then advances both axes. Named
// cases pin down chosen borders and limits, and a seeded loop mixes them. Both walks read the same
// context, so its rows and scan limits must be set first.
int ReferenceWalk(const EngineContext& ctx, int axis, int xIncrement, int yIncrement, ImagePoint& point,
                  int count, int xStep, int yStep, uint8_t* buffer, size_t capacity) {
    // Without an increment the position would never move and one pixel would be sampled until
    // count or capacity ran out; point stays as it was.
    if (xIncrement == 0 && yIncrement == 0) return 0;
    const ImageGeometry& g = ctx.Geometry;
    const int firstRow = ctx.Linear.LinearScanRowLimits[0], rowLimit = ctx.Linear.LinearScanRowLimits[1];
    int col = point.x, row = point.y, colStop, rowStop;
    if (axis == kScanAxisColumns) {
        rowStop = static_cast<int>(std::clamp<int64_t>(row + int64_t{count} * yStep, firstRow, rowLimit - 1));
        colStop = xStep > 0 ? g.ImageWidth - 1 : 1;
    } else {
        // RowExact starts at column 3 with count 80 in an image 61 pixels wide: 83 is clamped to
        // 59, so columns 3 to 58 give 56 samples and the walk ends at column 59.
        colStop = static_cast<int>(std::clamp<int64_t>(col + int64_t{count} * xStep, 1, g.ImageWidth - 2));
        rowStop = yStep > 0 ? rowLimit : firstRow;
    }
    auto grey = [&](int x, int y) {
        // A negative y becomes a huge size_t and fails the bound, so it reads as 255, like a row
        // whose pointer is null.
        const uint8_t* r = static_cast<size_t>(y) < g.WorkingRows.size ? g.WorkingRows[y] : nullptr;
        return r ? static_cast<int64_t>(r[x]) : 255;
    };
    int fx = 0, fy = 0, n = 0;
    while (n < count && static_cast<size_t>(n) < capacity) {
        if (col < 0 || row < 0 || col >= g.ImageWidth || row >= g.ImageHeight) break;
        const bool nextInside = col + xStep >= 0 && col + xStep < g.ImageWidth;
        const bool acrossInside = row + yStep >= 0 && row + yStep < g.ImageHeight;
        const int64_t p00 = grey(col, row);
        const int64_t p10 = nextInside ? grey(col + xStep, row) : p00;
        const int64_t p01 = acrossInside ? grey(col, row + yStep) : p00;
        const int64_t p11 = nextInside && acrossInside ? grey(col + xStep, row + yStep) : p00;
        // The four weights add up to 1024 * 1024 = 1 << 20, which the shift divides out. With fx
        // 512, fy 0, p00 100 and p10 200 the sample is 150.
        const int64_t w = p00 * (1024 - fx) * (1024 - fy) + p10 * fx * (1024 - fy) + p01 * (1024 - fx) * fy +
                          p11 * fx * fy;
        buffer[n++] = static_cast<uint8_t>(w >> 20);
        bool stop = false;
        // Increments of at most 1024 keep fx below 1024 after one subtraction, so a sample moves
        // at most one pixel per axis. At 1000, fx runs 0, 1000, 976, and the column first changes
        // after the second sample.
        fx += xIncrement;
        if (fx >= 1024) {
            fx -= 1024;
            col += xStep;
            // A forward walk ends on reaching colStop, a backward one only after passing it, so a
            // colStop of 1 ends it at column 0. The test runs only when the column changes, so a
            // start inside the image but beyond the limit still yields samples.
            stop = xStep < 0 ? col < colStop : col >= colStop;
        }
        fy += yIncrement;
        if (fy >= 1024) {
            fy -= 1024;
            row += yStep;
            stop = stop || (yStep < 0 ? row < rowStop : row >= rowStop);
        }
        // Leaving only here lets both axes advance first, so the end point includes a row step
        // made together with the final column step.
        if (stop) break;
    }
    point = {col, row};
    return n;
}

struct WalkCase {
    const char* name;
    int axis, xIncrement, yIncrement, startX, startY, count, xStep, yStep;
    size_t capacity;
    int firstRow, rowLimit;  // the scan rows
};

class WalkScanLineAgainstReference : public ::testing::TestWithParam<WalkCase> {};

TEST_P(WalkScanLineAgainstReference, SamplesAndEndPoint) {
    const WalkCase c = GetParam();
    TestImage image(61, 43);
    uint32_t s = 12345;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            s = s * 1664525u + 1013904223u;
            image.Set(x, y, static_cast<uint8_t>(s >> 24));
        }
    EngineContext& ctx = image.ctx();
    ctx.Linear.LinearScanRowLimits[0] = c.firstRow;
    ctx.Linear.LinearScanRowLimits[1] = c.rowLimit;
    // Both buffers start with the same filler, so comparing them whole can also reveal a write
    // beyond the returned count.
    std::vector<uint8_t> got(200, 7), want(200, 7);
    ImagePoint p{c.startX, c.startY}, q = p;
    const int n = WalkScanLine(ctx, c.axis, c.xIncrement, c.yIncrement, p, c.count, c.xStep, c.yStep, got.data(),
                               c.capacity);
    const int m = ReferenceWalk(ctx, c.axis, c.xIncrement, c.yIncrement, q, c.count, c.xStep, c.yStep, want.data(),
                                c.capacity);
    EXPECT_EQ(n, m);
    EXPECT_EQ(got, want);
    EXPECT_EQ(p.x, q.x);
    EXPECT_EQ(p.y, q.y);
}

// ScanRowsPastTheBottom sets the limit to 50 in an image of 43 rows, so the image check ends the
// walk: 19 samples carry it from (4, 30) to (16, 43). RowIntoTheLastRow ends at the same point
// through its row limit of 43.
INSTANTIATE_TEST_SUITE_P(
    Walks, WalkScanLineAgainstReference,
    ::testing::Values(WalkCase{"RowExact", kScanAxisRows, 1024, 0, 3, 20, 80, 1, 1, 200, 1, 42},
                      WalkCase{"RowHalfPixelSteps", kScanAxisRows, 512, 0, 57, 20, 150, -1, 1, 200, 1, 42},
                      WalkCase{"RowSlantDown", kScanAxisRows, 1000, 220, 2, 5, 90, 1, 1, 200, 1, 42},
                      WalkCase{"RowSlantUpBackwards", kScanAxisRows, 981, 301, 58, 38, 90, -1, -1, 200, 1, 42},
                      WalkCase{"RowIntoTheLastRow", kScanAxisRows, 700, 731, 4, 30, 90, 1, 1, 200, 0, 43},
                      WalkCase{"RowFromTheFirstRowUp", kScanAxisRows, 900, 500, 30, 0, 90, 1, -1, 200, 0, 43},
                      WalkCase{"ScanRowsPastTheBottom", kScanAxisRows, 700, 731, 4, 30, 90, 1, 1, 200, 0, 50},
                      WalkCase{"ScanRowsPastTheTop", kScanAxisRows, 900, 500, 30, 2, 90, 1, -1, 200, -5, 43},
                      WalkCase{"RowShortBuffer", kScanAxisRows, 1000, 220, 2, 5, 90, 1, 1, 17, 1, 42},
                      WalkCase{"RowShortCount", kScanAxisRows, 333, 97, 10, 10, 9, 1, 1, 200, 1, 42},
                      WalkCase{"ColumnExact", kScanAxisColumns, 0, 1024, 30, 1, 60, 1, 1, 200, 1, 42},
                      WalkCase{"ColumnSlantLeft", kScanAxisColumns, 250, 1000, 40, 2, 60, -1, 1, 200, 1, 42},
                      WalkCase{"ColumnSlantUpRight", kScanAxisColumns, 410, 950, 30, 41, 60, 1, -1, 200, 1, 42},
                      WalkCase{"ColumnAlongTheRightBorder", kScanAxisColumns, 300, 1000, 59, 3, 60, 1, 1, 200, 0,
                               43},
                      WalkCase{"ColumnAlongTheLeftBorder", kScanAxisColumns, 300, 1000, 1, 3, 60, -1, 1, 200, 0, 43},
                      WalkCase{"NoIncrement", kScanAxisRows, 0, 0, 10, 10, 20, 1, 1, 200, 1, 42},
                      WalkCase{"StartOutside", kScanAxisRows, 1024, 0, 61, 10, 20, 1, 1, 200, 1, 42}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

// Random walks: increments of a whole pixel, none or any fraction, starts inside, on the
// border and outside, scan rows past the image, short buffers, and a row without data.
TEST(WalkScanLineAgainstReference, RandomWalks) {
    TestImage image(53, 37);
    uint32_t s = 777;
    auto next = [&](int n) { return s = s * 1664525u + 1013904223u, static_cast<int>((s >> 8) % static_cast<uint32_t>(n)); };
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.Set(x, y, static_cast<uint8_t>(next(256)));
    EngineContext& ctx = image.ctx();
    const int increments[] = {0, 1, 512, 1023, 1024};
    for (int trial = 0; trial < 4000; ++trial) {
        const bool noDataRow = trial % 7 == 0;
        // The context is shared by the trials, so the pointer must be put back after a trial
        // without data; ImageRows still holds it because only WorkingRows is changed.
        ctx.Geometry.WorkingRows[11] = noDataRow ? nullptr : image.ctx().Geometry.ImageRows[11];
        ctx.Linear.LinearScanRowLimits[0] = next(5) - 1;
        // The limit is 35 to 39 and the first row -1 to 3, so the reference's std::clamp never
        // gets a lower bound above its upper one.
        ctx.Linear.LinearScanRowLimits[1] = image.height() - 2 + next(5);
        const int axis = next(2);
        int major = trial % 3 == 0 ? increments[next(5)] : next(1025);
        int minor = trial % 4 == 0 ? increments[next(5)] : next(1025);
        // The axis being walked gets the larger increment; equal values and two zeros remain
        // possible.
        if (minor > major) std::swap(major, minor);
        const int xIncrement = axis == kScanAxisRows ? major : minor, yIncrement = axis == kScanAxisRows ? minor : major;
        const int xStep = next(2) ? 1 : -1, yStep = next(2) ? 1 : -1;
        const int startX = next(image.width() + 2) - 1, startY = next(image.height() + 2) - 1;
        const int count = next(90);
        // A short capacity is 0 to 39 and can cut off a count of up to 89; otherwise the full
        // buffer length is passed.
        const size_t capacity = next(4) == 0 ? next(40) : 200;
        std::vector<uint8_t> got(200, 7), want(200, 7);
        ImagePoint p{startX, startY}, q = p;
        const int n = WalkScanLine(ctx, axis, xIncrement, yIncrement, p, count, xStep, yStep, got.data(), capacity);
        const int m = ReferenceWalk(ctx, axis, xIncrement, yIncrement, q, count, xStep, yStep, want.data(), capacity);
        ASSERT_EQ(n, m) << "trial " << trial;
        ASSERT_EQ(got, want) << "trial " << trial;
        ASSERT_EQ(p.x, q.x) << "trial " << trial;
        ASSERT_EQ(p.y, q.y) << "trial " << trial;
    }
}

}  // namespace
}  // namespace vistrel
