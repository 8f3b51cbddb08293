// The linear region finder on the regions that a whole area run hands to the linear reader:
// drawn bar fields, upright and tilted, and the extent of the scan rectangle across the bars.
#include "symbologies/linear/road/region_finder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/context.h"
#include "engine/driver.h"
#include "engine/image_prep.h"
#include "symbologies/linear/road/swept_lines.h"
#include "tests/support/prep_fixtures.h"

namespace vistrel {
namespace {

using testing::ArmMemoryImage;
using testing::GreyImage;

// What the finder made of one region handed to the linear reader.
struct Found {
    int accepted = 0;
    LinearRegionState region;
    int firstRow = 0, lastRow = 0, left = 0, right = 0;  // the extent walks, row-wise lines
};
std::vector<Found> g_found;

int NoFinders(EngineContext&) { return 0; }
int FindRegion(EngineContext& ctx, int x0, int x1, int y0, int y1, int index) {
    Found f;
    f.accepted = LinearFindRegion(ctx, index, x0, x1, y0, y1);
    f.region = ctx.Linear.Road.Region;
    if (f.accepted > 0 && f.region.DominantBin <= 8)
        LinearRegionExtentH(ctx, f.region.CentreColumn, f.region.CentreRow, f.firstRow, f.lastRow, f.left, f.right);
    g_found.push_back(f);
    return -1;
}
int NoMatrix(EngineContext&, int, int, int, int) { return -1; }

// Bars of 3 to 9 pixels over the box, leaning by `tilt` (x change per row x 1024).
GreyImage BarField(int x0, int x1, int y0, int y1, int tilt) {
    GreyImage image(640, 480, 255);
    const int widths[] = {3, 6, 3, 9, 6, 3, 3, 6, 9, 3};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const int u = x - (y - y0) * tilt / 1024 - x0 + 1000;
            int position = 0, k = 0;
            while (position + widths[k % 10] <= u % 540) position += widths[k++ % 10];
            if (k % 2 == 0) image.At(x, y) = 20;
        }
    return image;
}

std::vector<Found> Regions(const GreyImage& image) {
    g_found.clear();
    auto ctx = std::make_unique<EngineContext>();
    ArmMemoryImage(*ctx, image, 16);
    ctx->Readers.QrResetAndFindFinders = NoFinders;
    ctx->Readers.ReadLinearStacked = FindRegion;
    ctx->Readers.ReadDataMatrix = NoMatrix;
    SetStart(*ctx, 0);
    return g_found;
}

TEST(LinearRegionFinder, UprightBarsGiveTheirBoxAndExtent) {
    const std::vector<Found> found = Regions(BarField(96, 544, 160, 320, 0));
    ASSERT_FALSE(found.empty());
    const Found& f = found[0];
    ASSERT_GT(f.accepted, 0);
    EXPECT_LE(f.region.DominantBin, 1);
    EXPECT_EQ(f.region.Slope, 0);
    // 32-pixel blocks: the bars cover block rows 5 to 9 and columns 3 to 16.
    EXPECT_GE(f.region.Top, 4);
    EXPECT_LE(f.region.Bottom, 10);
    EXPECT_GE(f.firstRow, 4);
    EXPECT_LE(f.lastRow, 10);
    EXPECT_GE(f.lastRow - f.firstRow, 2);
    EXPECT_LE(f.left, 4);
    EXPECT_GE(f.right, 15);
    EXPECT_GE(f.region.GapLimit, 1);
    EXPECT_GE(f.region.MinimumRun, 1);
}

TEST(LinearRegionFinder, TiltedBarsSignTheSlopeByTheirLean) {
    // Bars leaning one way and the other: the dominant bin is the same, the slopes' signs differ.
    // Bars running down to the right are crossed by lines that rise to the right (row change
    // per column below 0).
    const std::vector<Found> right = Regions(BarField(96, 544, 160, 320, 300));
    const std::vector<Found> left = Regions(BarField(96, 544, 160, 320, -300));
    ASSERT_FALSE(right.empty());
    ASSERT_FALSE(left.empty());
    ASSERT_GT(right[0].accepted, 0);
    ASSERT_GT(left[0].accepted, 0);
    EXPECT_EQ(right[0].region.DominantBin, left[0].region.DominantBin);
    EXPECT_LT(right[0].region.Slope, 0) << right[0].region.DominantBin;
    EXPECT_EQ(right[0].region.Slope, -left[0].region.Slope);
}

TEST(LinearRegionFinder, BoxNamingNoRegionStandsForAllItsBlocks) {
    g_found.clear();
    auto ctx = std::make_unique<EngineContext>();
    const GreyImage image = BarField(96, 544, 160, 320, 0);  // the control reads it in place
    ArmMemoryImage(*ctx, image, 16);
    ctx->Readers.QrResetAndFindFinders = NoFinders;
    ctx->Readers.ReadLinearStacked = [](EngineContext& c, int, int, int, int, int) {
        // The whole picture under an index that names no region of the area search.
        return FindRegion(c, 0, c.Geometry.ImageWidth, 0, c.Geometry.ImageHeight, -1);
    };
    ctx->Readers.ReadDataMatrix = NoMatrix;
    SetStart(*ctx, 0);
    ASSERT_FALSE(g_found.empty());
    EXPECT_GT(g_found[0].accepted, 0);
    EXPECT_LE(g_found[0].region.DominantBin, 1);
}

// Bars of 3 to 9 pixels over the whole picture, turned by `degrees` from upright (x growing
// down the bars for a positive turn).
GreyImage TurnedBars(double degrees) {
    GreyImage image(400, 400, 255);
    const double a = degrees * 3.14159265358979 / 180.0;
    const int widths[] = {3, 6, 3, 9, 6, 3, 3, 6, 9, 3};
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            const double u = (x - 200) * std::cos(a) - (y - 200) * std::sin(a);
            if (u < -150 || u > 150) continue;
            int position = 0, k = 0;
            while (position + widths[k % 10] <= static_cast<int>(u + 1000) % 510) position += widths[k++ % 10];
            if (k % 2 == 0) image.At(x, y) = 20;
        }
    return image;
}

// An area run on the image, its scan rectangle the whole image within a pixel of its border.
bool StartProbing(EngineContext& ctx, const GreyImage& image) {
    ArmMemoryImage(ctx, image, 16);
    if (!testing::BeginAreaRun(ctx)) return false;
    PrepareImage(ctx);
    LinearRoadState& road = ctx.Linear.Road;
    road.ScanRect[0] = road.ScanRect[2] = 1;
    road.ScanRect[1] = image.Height - 2;
    road.ScanRect[3] = image.Width - 2;
    return true;
}

// The probe line's direction across the bars: row-wise lines turn by the bars' turn from
// upright, column-wise ones by their turn from lying. A bar more than 45 degrees away from
// the line's present direction votes nothing, and then the direction stays as it was.
TEST(BarAngleProbe, MeasuresTheBarsTurnWithinFortyFiveDegreesOfTheLine) {
    struct Case {
        double degrees;
        int dir;
        int presetTan;     // the line's direction before the probe (the region's slope)
        int found;         // the probe's result
        double expected;   // the line's turn in degrees afterwards
    };
    const Case cases[] = {
        {0, 0, 0, 1, 0},
        {30, 0, 0, 1, -30},
        {30, 0, -1024, 1, -30},
        {44, 0, 0, 1, -44},
        {46, 1, 0, 1, -44},       // past the diagonal the lines run down the columns
        {46, 1, -840, 1, -44},
        {48, 0, 0, 0, 0},         // 48 degrees off a horizontal line: no angle, tan 0 kept
        {48, 0, -1024, 1, -48},   // a line already at 45 degrees measures it
        {89, 1, 0, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.degrees << " degrees, preset " << c.presetTan);
        const GreyImage image = TurnedBars(c.degrees);
        auto ctx = std::make_unique<EngineContext>();
        ASSERT_TRUE(StartProbing(*ctx, image));
        const double preset = std::atan(c.presetTan / 1024.0);
        const DirectionSet before{c.presetTan, static_cast<int>(1024 * std::sin(preset)),
                                  static_cast<int>(1024 * std::cos(preset))};
        DirectionSet& line = c.dir == 1 ? ctx->Direction.YMajor : ctx->Direction.XMajor;
        line = before;
        EXPECT_EQ(BarAngleProbe(*ctx, c.dir, 200, 200), c.found);
        const double turn = std::atan(line.Tan / 1024.0) * 180.0 / 3.14159265358979;
        EXPECT_NEAR(turn, c.expected, 2.0);
        EXPECT_NEAR(line.Cos, 1024 * std::cos(turn * 3.14159265358979 / 180.0), 3);
        if (c.found == 0) {
            EXPECT_EQ(line.Tan, before.Tan);
        }
    }
}

// The region's second probe takes the first one's line from the area's kept lines: it must
// measure what it measures on a line of its own, and a line swept at another direction is
// not the one kept.
TEST(LongestBarEdgeAngle, MeasuresTheProbedLineAsAFreshOne) {
    struct Case {
        double degrees;
        int dir;
        bool sameDirection;  // the second probe's line runs as the first one's did
    };
    const Case cases[] = {{30, 0, true}, {30, 0, false}, {46, 1, true}, {46, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.degrees << " degrees, same direction " << c.sameDirection);
        // Bars with light flecks in them.
        GreyImage image = TurnedBars(c.degrees);
        for (int y = 0; y < image.Height; ++y)
            for (int x = 0; x < image.Width; ++x)
                if (image.At(x, y) < 128 && (x * 7 + y * 13) % 11 == 0) image.At(x, y) = 150;
        auto probed = std::make_unique<EngineContext>(), fresh = std::make_unique<EngineContext>();
        ASSERT_TRUE(StartProbing(*probed, image));
        ASSERT_TRUE(StartProbing(*fresh, image));
        auto line = [&](EngineContext& ctx) -> DirectionSet& { return c.dir == 1 ? ctx.Direction.YMajor : ctx.Direction.XMajor; };
        const DirectionSet upright{0, 0, 1024};
        line(*probed) = upright;
        ASSERT_EQ(BarAngleProbe(*probed, c.dir, 200, 200), 1);
        ASSERT_NE(line(*probed).Tan, upright.Tan);
        if (c.sameDirection) line(*probed) = upright;
        line(*fresh) = line(*probed);
        EXPECT_EQ(LongestBarEdgeAngle(*probed, c.dir, 200, 200), LongestBarEdgeAngle(*fresh, c.dir, 200, 200));
        EXPECT_EQ(line(*probed).Tan, line(*fresh).Tan);
        EXPECT_EQ(line(*probed).Sin, line(*fresh).Sin);
        EXPECT_EQ(line(*probed).Cos, line(*fresh).Cos);
        // The line and its elements as the probe left them (the newest kept line's).
        EXPECT_EQ(probed->Profile.EndRow, fresh->Profile.EndRow);
        EXPECT_EQ(probed->Profile.EndColumn, fresh->Profile.EndColumn);
        const SweptLineCache& kept = probed->Linear.SweptLines;
        EXPECT_EQ(kept.lineCount, c.sameDirection ? 1 : 2);
        const int count = kept.lines[(kept.first + kept.lineCount - 1) % SweptLineCache::kLines].count;
        ASSERT_GT(count, 6);
        const int* elements = probed->Linear.Elements.get();
        EXPECT_EQ(std::vector<int>(elements, elements + count),
                  std::vector<int>(fresh->Linear.Elements.get(), fresh->Linear.Elements.get() + count));
    }
}

}  // namespace
}  // namespace vistrel
