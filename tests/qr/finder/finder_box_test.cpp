/*
 * Checks the geometry used to box a QR finder pattern, and the search that applies it. The first
 * tests feed hand-made points, in units of 1/32 pixel, to the ratio check, the line crossing and
 * the parallelogram completion; the last two need an image size in the context to tell when a
 * point lies outside. The final test finds the finders in an encoded image and then changes one
 * record's threshold and centre to steer the search through its lookup and retry cases.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/context.h"
#include "symbologies/qr/finder/qr_finder_box.h"
#include "symbologies/qr/finder/qr_finder_search.h"
#include "symbologies/qr/qr_reader.h"
#include "tests/support/qr_fixtures.h"

namespace vistrel {
namespace {

using testing::GreyImage;
using testing::PreparedQrArea;

// The sides may differ by a factor of up to 2.5: 800 to 320 passes and 832 to 320 does not. The
// rhombus has four equal sides, so comparing sides alone could not refuse it.
TEST(FinderBox, SideAndDiagonalRatios) {
    struct Case {
        const char* what;
        ImagePoint box[4];
        int expected;
    };
    // 1/32 pixel: 320 is 10 pixels.
    const Case cases[] = {
        {"10 x 25 pixels", {{0, 0}, {0, 800}, {320, 800}, {320, 0}}, 0},
        {"10 x 26 pixels", {{0, 0}, {0, 832}, {320, 832}, {320, 0}}, -1},
        {"square", {{0, 0}, {0, 640}, {640, 640}, {640, 0}}, 0},
        {"flat rhombus: diagonals 2.6 : 1", {{0, 0}, {1300, 250}, {2600, 0}, {1300, -250}}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(QuadSideRatioCheck(c.box), c.expected) << c.what;
}

TEST(FinderBox, SlopeLinesAndTheirCrossing) {
    auto ctx = std::make_unique<EngineContext>();
    // A width of 100 pixels is 3200 units, which puts the crossing at x = 4000 below outside the
    // image.
    ctx->Geometry.ImageWidth = 100;
    ctx->Geometry.ImageHeight = 100;
    const SlopeLine vertical = LineSlopeIntercept({320, 0}, {320, 640});
    const SlopeLine otherVertical = LineSlopeIntercept({960, 0}, {960, 640});
    const SlopeLine horizontal = LineSlopeIntercept({0, 480}, {640, 480});
    const SlopeLine rising = LineSlopeIntercept({0, 0}, {2, 1});
    const SlopeLine parallel = LineSlopeIntercept({0, 10}, {2, 11});
    EXPECT_EQ(vertical.Vertical, 1.0f);
    EXPECT_EQ(vertical.Slope, 99999.0f);
    EXPECT_EQ(horizontal.Horizontal, 1.0f);
    EXPECT_EQ(LineSlopeIntercept({5, 5}, {5, 5}).Horizontal, 1.0f) << "equal points: horizontal";

    // Values no crossing here can produce, so it shows whether the outputs were written.
    int x = -7, y = -7;
    EXPECT_EQ(IntersectSlopeLines(*ctx, vertical, horizontal, x, y), 0);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 480);
    // The lines are y = x / 2 and y = 2 - x, which meet at (4/3, 2/3). The second coordinate
    // becomes 1, so results are rounded and not cut off.
    EXPECT_EQ(IntersectSlopeLines(*ctx, rising, LineSlopeIntercept({0, 2}, {1, 1}), x, y), 0);
    EXPECT_EQ(x, 1) << "4/3 to the nearest integer";
    EXPECT_EQ(y, 1);
    // Parallel lines have no point and leave the outputs alone.
    x = y = -7;
    EXPECT_EQ(IntersectSlopeLines(*ctx, vertical, otherVertical, x, y), -1);
    EXPECT_EQ(IntersectSlopeLines(*ctx, rising, parallel, x, y), -1);
    EXPECT_EQ(IntersectSlopeLines(*ctx, horizontal, LineSlopeIntercept({0, 9}, {7, 9}), x, y), -1);
    EXPECT_EQ(x, -7);
    // A crossing off the image is no point either.
    EXPECT_EQ(IntersectSlopeLines(*ctx, LineSlopeIntercept({4000, 0}, {4000, 10}), horizontal, x, y), -1);
}

TEST(FinderBox, ParallelogramCompletesAMissingPoint) {
    auto ctx = std::make_unique<EngineContext>();
    ctx->Geometry.ImageWidth = 100;
    ctx->Geometry.ImageHeight = 100;
    FinderRingPoint ring[kQrRingPointSlots];
    // Sets a point with status 0; a status of -1 marks it as missing. Slots 0, 2, 6, 8 form one
    // parallelogram and 3, 5, 9, 11 another.
    const auto set = [&ring](int k, int x, int y) { ring[k] = {x, y, 0}; };
    set(0, 1000, 1500), set(2, 600, 1500), set(6, 600, 500), set(8, 1000, 500);
    set(3, 500, 1400), set(5, 500, 600), set(9, 1500, 600), set(11, 1500, 1400);
    // The missing corner follows from the other three: slot 2 + slot 8 - slot 0 is (600 + 1000 -
    // 1000, 1500 + 500 - 1500) = (600, 500).
    ring[6] = {0, 0, -1};
    EXPECT_EQ(CompleteParallelogram(*ctx, ring), 0);
    EXPECT_EQ(ring[6].x, 600);
    EXPECT_EQ(ring[6].y, 500);
    EXPECT_EQ(ring[6].Status, -1) << "a completed point keeps its status";
    // Completion that lands off the image fails.
    ring[3] = {0, 0, -1};
    // Slot 3 would now be completed at x = 500 + 1500 - 5000 = -3000, left of the image.
    ring[9].x = 5000;
    EXPECT_EQ(CompleteParallelogram(*ctx, ring), -1);
}

TEST(FinderBox, ThresholdTriesAndLookup) {
    const GreyImage image = testing::ZintQrImage("tries", 2, "TRIES");
    ASSERT_GT(image.Width, 0);
    PreparedQrArea area(image);
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    ASSERT_GE(QrResetAndFindFinders(ctx), 3);
    // A reference into the context, so the changes to threshold below are seen by the next search.
    QrFinderRecord& record = ctx.Qr.QrFinderRecords[0];

    ctx.Qr.QrFinderLookupSwitch = 0;
    ASSERT_EQ(QrFindFinderTries(ctx, 0), 0);
    const ImagePoint* box = ctx.Qr.QrFinderCornerSets.Sets[0].Corners;
    // The box runs through the corner-module centres: 6 modules a side.
    for (int k = 0; k < 4; ++k) {
        const ImagePoint& a = box[k];
        const ImagePoint& b = box[(k + 1) % 4];
        // A finder is seven modules wide, so its outer module centres are six apart. Dividing by
        // 32 turns the units into pixels, and one pixel of error is allowed.
        EXPECT_NEAR(std::hypot(a.x - b.x, a.y - b.y) / 32.0, 6 * testing::kQrModulePixels, 1.0) << k;
    }

    // Looked up by centre: an exact match only, and a record with a threshold.
    ctx.Qr.QrFinderLookupSwitch = 1;
    // Entry 1 gets the centre of record 0, so success at index 1 shows that the record was found
    // by its centre and not by its index.
    ctx.Qr.QrRefindCentres[1] = {record.X, record.Y};
    EXPECT_EQ(QrFindFinderTries(ctx, 1), 0);
    const int threshold = record.Threshold;
    record.Threshold = 0;
    EXPECT_EQ(MicroQrSearchFinder(ctx, 1, 0), -1);
    record.Threshold = threshold;
    ctx.Qr.QrRefindCentres[1] = {record.X + 1, record.Y};
    EXPECT_EQ(MicroQrSearchFinder(ctx, 1, 0), -1);
    // Back to access by index, which the remaining checks rely on.
    ctx.Qr.QrFinderLookupSwitch = 0;
    EXPECT_EQ(MicroQrSearchFinder(ctx, kQrMaxFinderRecords, 0), -1) << "index past the records";

    // A threshold at which nothing is dark fails; the 3/4-dark mix then finds the box and
    // becomes the record's threshold.
    record.Threshold = 0;
    ASSERT_EQ(QrFindFinderTries(ctx, 0), 0);
    // The expected value repeats the integer arithmetic, each quotient cut off by itself. Dark 40
    // and Light 200, for instance, would give 30 + 50 = 80.
    EXPECT_EQ(record.Threshold, (3 * record.Dark) / 4 + record.Light / 4);
}

}  // namespace
}  // namespace vistrel
