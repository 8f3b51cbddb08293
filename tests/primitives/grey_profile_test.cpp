/*
 * Checks grey profile sampling, profile statistics, the left quiet zone, element widths and edge
 * strength against values worked out by hand on small synthetic images. ScanLineSetup takes end
 * points in 1/32 pixel and leaves the direction, the samples and their count in the context, where
 * ScanLineEdges picks them up. Tests of the widths therefore load a profile into the context
 * first, and tests that call SampleScanLine directly may set the direction themselves.
 * ProfileStatistics and FindLeftQuietZone work on plain buffers and need no image.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/primitives/grey_profile.h"
#include "engine/primitives/scan_line.h"
#include "tests/primitives/test_image.h"

namespace vistrel {
namespace {

using testing_support::TestImage;

// Pixel p covers 32 * p to 32 * p + 31, so 15 is the last unit before its middle: Centre(5) = 175,
// and 175 >> 5 gives 5 back.
constexpr int Centre(int p) { return 32 * p + 15; }

// Puts a profile of its own into the ScanProfile, as the readers may.
void LoadProfile(EngineContext& ctx, const std::vector<uint8_t>& s) {
    for (size_t i = 0; i < s.size(); ++i) ctx.Linear.ScanGrey[i] = s[i];
    // Samples of a longer, earlier profile stay in the buffer behind this count.
    ctx.Profile.Count = static_cast<int>(s.size());
}

std::vector<uint8_t> Runs(std::initializer_list<std::pair<int, uint8_t>> runs) {
    std::vector<uint8_t> s;
    for (auto [n, v] : runs) s.insert(s.end(), n, v);
    return s;
}

// Three dark bars of 6 samples at 40 on 200, each edge one sample at 120.
std::vector<uint8_t> ThreeBars() {
    return Runs({{10, 200}, {1, 120}, {6, 40}, {1, 120}, {6, 200}, {1, 120}, {6, 40}, {1, 120},
                 {6, 200}, {1, 120}, {6, 40}, {1, 120}, {10, 200}});
}

// In the last refused segment both ends fall in pixel 2, 2, since 64, 80 and 90 all give 2 when
// shifted by 5. The accepted one runs from column 2 to column 40 - 3 = 37, which is 36 samples.
TEST(ScanLineSetup, RefusesPointsOutsideOrInOnePixel) {
    TestImage img(40, 30);
    EngineContext& ctx = img.ctx();
    const int p[][4] = {{40 * 32, 64, 64, 64}, {64, 64, 40 * 32, 64}, {64, 30 * 32, 64, 64},
                        {-1, 64, 64, 64},      {64, 64, 64, -1},      {64, 64, 90, 80}};
    for (const auto& q : p) {
        // A non-zero count beforehand shows that a refusal clears it.
        ctx.Profile.Count = 7;
        EXPECT_EQ(ScanLineSetup(ctx, q[0], q[1], q[2], q[3]), 0) << q[0] << "," << q[1];
        EXPECT_EQ(ctx.Profile.Count, 0);
    }
    // To the last pixel's far corner; the sampler stops at column width - 3.
    EXPECT_EQ(ScanLineSetup(ctx, 64, 64, 39 * 32 + 31, 64), 36);
}

TEST(ScanLineSetup, DirectionOfTheSegment) {
    TestImage img(40, 40);
    EngineContext& ctx = img.ctx();
    // Samples lie one pixel apart along the line, not along x: 20 columns at 45 degrees are 20480
    // / 724 = 28 whole steps, plus the first sample. Tangent, sine and cosine are scaled by 1024.
    EXPECT_EQ(ScanLineSetup(ctx, Centre(5), Centre(5), Centre(25), Centre(25)), 20 * 1024 / 724 + 1);
    EXPECT_EQ(ctx.Direction.XMajor.Tan, 1024);  // 45 degrees: x-major, ties go to x
    EXPECT_EQ(ctx.Direction.XMajor.Cos, 724);
    EXPECT_EQ(ctx.Direction.XMajor.Sin, 724);
    ASSERT_GT(ScanLineSetup(ctx, Centre(20), Centre(30), Centre(10), Centre(10)), 0);
    EXPECT_EQ(ctx.Direction.YMajor.Tan, 512);  // dx / dy = -10 / -20
    // The length is sqrt(10 * 10 + 20 * 20) = 22.36, so 1024 * 20 / 22.36 = 915.9 and half of
    // that, 457.9, are both cut to whole numbers.
    EXPECT_EQ(ctx.Direction.YMajor.Cos, 915);
    EXPECT_EQ(ctx.Direction.YMajor.Sin, 457);
    EXPECT_EQ(ctx.Linear.LinearScanDirectionWord, -1);
    EXPECT_EQ(ctx.Profile.StartRow, 30);
    EXPECT_EQ(ctx.Profile.StartColumn, 20);
}

TEST(SampleScanLine, AxisLinesReadExactPixels) {
    TestImage img(120, 120);
    // Rows weigh twice as much as columns, so a sample taken one row off differs from one taken
    // one column off.
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x) img.Set(x, y, static_cast<uint8_t>((x + 2 * y) & 0xFF));
    EngineContext& ctx = img.ctx();
    // s points into the context's buffer, which each setup fills again, so every loop has to run
    // before the next setup.
    const uint8_t* s = ctx.Linear.ScanGrey.get();
    ASSERT_EQ(ScanLineSetup(ctx, Centre(5), Centre(7), Centre(105), Centre(7)), 101);
    for (int k = 0; k < 101; ++k) ASSERT_EQ(s[k], (5 + k + 14) & 0xFF) << k;
    EXPECT_EQ(ctx.Profile.EndColumn, 106);
    ASSERT_EQ(ScanLineSetup(ctx, Centre(105), Centre(7), Centre(5), Centre(7)), 101);
    for (int k = 0; k < 101; ++k) ASSERT_EQ(s[k], (105 - k + 14) & 0xFF) << k;
    ASSERT_EQ(ScanLineSetup(ctx, Centre(9), Centre(100), Centre(9), Centre(10)), 91);
    for (int k = 0; k < 91; ++k) ASSERT_EQ(s[k], (9 + 2 * (100 - k)) & 0xFF) << k;
}

TEST(SampleScanLine, InterpolatesAlongASlantedLine) {
    TestImage img(200, 100);
    // The grey equals the column, so each sample directly tells the x it was taken at.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) img.Set(x, y, static_cast<uint8_t>(x));
    EngineContext& ctx = img.ctx();
    ctx.Direction.XMajor = {512, 457, 915};  // slope 1/2
    std::vector<uint8_t> s(400);
    const int n = SampleScanLine(ctx, kScanAxisRows, 1, 10, 20, 100, s.data(), s.size());
    ASSERT_EQ(n, 100 * 1024 / 915 + 1);
    for (int k = 0; k < n; ++k) EXPECT_NEAR(s[k], 20 + k * 915.0 / 1024, 1.0) << k;
    EXPECT_EQ(SampleScanLine(ctx, kScanAxisRows, 1, 10, 20, 100, s.data(), 5), 5);
}

TEST(SampleScanLine, RefusesStartsOutsideTheScanLimits) {
    TestImage img(50, 50);
    EngineContext& ctx = img.ctx();
    uint8_t s[256];
    const int starts[][2] = {{10, 0}, {10, 49}, {0, 10}, {49, 10}, {-5, 10}};  // row, column
    for (const auto& st : starts)
        EXPECT_EQ(SampleScanLine(ctx, kScanAxisRows, 1, st[0], st[1], 20, s, sizeof s), 0);
    ctx.Direction.YMajor.Cos = 0;
    EXPECT_EQ(SampleScanLine(ctx, kScanAxisColumns, 1, 10, 10, 20, s, sizeof s), 0);
    // Stepping toward the border stops inside the image.
    EXPECT_EQ(SampleScanLine(ctx, kScanAxisRows, 1, 10, 40, 30, s, sizeof s), 8);
    // The samples are columns 5 down to 1, as column 0 is outside the limits. The call before it
    // gets columns 40 to 47 = 50 - 3.
    EXPECT_EQ(SampleScanLine(ctx, kScanAxisRows, -1, 10, 5, 30, s, sizeof s), 5);
}

TEST(ProfileStatistics, LevelsRunsAndAmplitude) {
    const std::vector<uint8_t> s = Runs({{5, 200}, {5, 50}, {5, 200}, {5, 50}, {5, 200}, {5, 50}, {5, 200}});
    std::vector<int16_t> d(s.size());
    int contrast = 0, imbalance = 0, dark = 0, light = 0, runs = 0, largest = 0;
    ASSERT_EQ(ProfileStatistics(s.data(), static_cast<int>(s.size()), d.data(), contrast, imbalance,
                                dark, light, runs, largest), 150);
    EXPECT_EQ(runs, 5);  // the last rise runs to the end and is not closed
    EXPECT_EQ(imbalance, 1);
    EXPECT_EQ(dark, 50 + 150 / 8);
    EXPECT_EQ(light, 200 - 150 / 8);
    EXPECT_EQ(largest, 150);
    // The contrast compares the samples just after the peaks with those just after the valleys, so
    // edges one sample wide make it negative.
    EXPECT_EQ(contrast, 50 - 200);
    EXPECT_EQ(d[0], 0);
    EXPECT_EQ(d[5], -150);
    EXPECT_EQ(d[10], 150);

    // One bar less closes two falls and one rise, and three runs are too few for a result.
    const std::vector<uint8_t> few = Runs({{5, 200}, {5, 50}, {5, 200}, {5, 50}, {5, 200}});
    EXPECT_EQ(ProfileStatistics(few.data(), static_cast<int>(few.size()), d.data(), contrast,
                                imbalance, dark, light, runs, largest), 0);
    const std::vector<uint8_t> rising = {10, 40, 80, 120, 160, 200};
    EXPECT_EQ(ProfileStatistics(rising.data(), 6, d.data(), contrast, imbalance, dark, light, runs,
                                largest), 0);
}

TEST(FindLeftQuietZone, FirstSignificantFallAndNoise) {
    const std::vector<uint8_t> s = {200, 200, 190, 200, 200, 185, 200, 200, 200, 200,
                                    200, 170, 110, 60,  50,  50,  50,  60,  110, 170, 200};
    int noise = -1;
    // The dip to 185 falls by 15, but the 4-sample means on its two sides are both 196, so it is
    // only noise. The fall from index 10 goes from a mean of 170 to 67 and is accepted.
    EXPECT_EQ(FindLeftQuietZone(s.data(), static_cast<int>(s.size()), 15, noise), 10);
    EXPECT_EQ(noise, 15);  // the first dip does not count, the second is below the means test
    const std::vector<uint8_t> flat(30, 120);
    EXPECT_EQ(FindLeftQuietZone(flat.data(), 30, 15, noise), 0);
    EXPECT_EQ(noise, 0);
}

TEST(ScanLineEdges, WidthsAtMidLevelCrossings) {
    TestImage img(100, 10);
    EngineContext& ctx = img.ctx();
    const std::vector<uint8_t> s = ThreeBars();
    LoadProfile(ctx, s);
    int widths[64];
    // Widths are in 1/16 sample. The edge samples at 120 have indices 10, 17, 24, 31, 38 and 45,
    // and each edge lies at 16 * (index + 1): 176, 288 and so on to 736. The rest up to 56 * 16 =
    // 896 is 160.
    const std::vector<int> expected = {176, 112, 112, 112, 112, 112, 160};
    for (int mode : {0, 1, 9}) {
        ASSERT_EQ(ScanLineEdges(ctx, mode, widths, 64), 7) << mode;
        EXPECT_EQ(std::vector<int>(widths, widths + 7), expected) << mode;
    }
    EXPECT_EQ(ScanLineEdges(ctx, 1, widths, 6), 0);  // the list would not fit
    LoadProfile(ctx, std::vector<uint8_t>(50, 128));
    EXPECT_EQ(ScanLineEdges(ctx, 1, widths, 64), 0);
}

TEST(ScanLineEdges, ProfileEndingInsideABar) {
    TestImage img(100, 10);
    EngineContext& ctx = img.ctx();
    std::vector<uint8_t> s = ThreeBars();
    // Samples 39 to 41 of the third bar remain. Its leading edge lies at 39 * 16 = 624, so 672 -
    // 624 = 48 is left over.
    s.resize(42);  // ends inside the third bar, at 40
    LoadProfile(ctx, s);
    int widths[64];
    ASSERT_EQ(ScanLineEdges(ctx, 1, widths, 64), 6);
    EXPECT_EQ(widths[4], 112);            // the last light element, closed at the mid level
    EXPECT_EQ(widths[5], 42 * 16 - 624);  // trailing margin over the open bar
}

// A light image with a dark half below row 20 and a checkerboard track in rows 40..47.
class EdgeStrength : public ::testing::Test {
protected:
    EdgeStrength() : img_(200, 60, 255) {
        // The dark band ends at row 29, so the track has white above it.
        img_.Fill(0, 20, 200, 30, 0);
        for (int x = 0; x < 200; ++x) img_.Fill(x, 40, x + 1, 48, (x / 8) % 2 ? 0 : 255);
    }
    TestImage img_;
};

TEST_F(EdgeStrength, StrongAlongAnEdgeWeakAlongATrack) {
    EngineContext& ctx = img_.ctx();
    // y = 640 is the boundary between rows 19 and 20, with white on one side and black on the
    // other all along. In row 43 both sides of the line show the same squares.
    const int alongEdge = EdgeStrengthAlongLine(ctx, 32 * 10, 32 * 20, 32 * 150, 32 * 20, 256, 50, 0);
    EXPECT_GT(alongEdge, 10000);
    const int alongTrack = EdgeStrengthAlongLine(ctx, 32 * 10, Centre(43), 32 * 150, Centre(43), 256, 50, 0);
    EXPECT_LT(alongTrack, 100);
    EXPECT_LT(EdgeStrengthAlongLine(ctx, 32 * 10, Centre(43), 32 * 150, Centre(43), 64, 50, 1), 100);
}

TEST_F(EdgeStrength, NoValue) {
    EngineContext& ctx = img_.ctx();
    // The flat strip gives the second call below a line with equal grey on both sides.
    img_.Fill(0, 50, 200, 60, 150);
    const int none = kEdgeStrengthNone;
    EXPECT_EQ(EdgeStrengthAlongLine(ctx, 640, 640, 640, 640, 256, 50, 0), none);  // p1 = p2
    EXPECT_EQ(EdgeStrengthAlongLine(ctx, 320, Centre(55), 5000, Centre(55), 128, 50, 0), none);
    EXPECT_EQ(EdgeStrengthAlongLine(ctx, 320, 20, 5000, 20, 128, 50, 0), none);  // leaves the top
    EXPECT_EQ(EdgeStrengthAlongLine(ctx, 320, 640, 8000, 640, 128, 50, 0), none);  // runs off the right
}

}  // namespace
}  // namespace vistrel
