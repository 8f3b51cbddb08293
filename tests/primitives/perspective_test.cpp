/*
 * Checks the placement of points on a perspective quadrilateral whose corners P0 to P3 arrive as
 * eight integers, P0P1 and P2P3 being opposite sides. One routine divides those two sides at index
 * k of n and reports success through its return value and two output points; the other returns a
 * single grid point directly. Square inputs give exact linear answers, while trapezoids show the
 * uneven spacing.
 */
#include <gtest/gtest.h>

#include "engine/primitives/perspective.h"

namespace vistrel {
namespace {

struct SideCase { int n, k; ImagePoint a, b; };

TEST(PerspectiveSidePoints, ParallelogramIsLinear) {
    const SideCase cases[] = {
        {4, 1, {80, 0}, {80, 320}},
        {4, 0, {0, 0}, {0, 320}},
        {4, 4, {320, 0}, {320, 320}},
        {8, 3, {120, 0}, {120, 320}},
    };
    for (const SideCase& c : cases) {
        ImagePoint a, b;
        // ASSERT rather than EXPECT, because a and b are filled only on success and the checks
        // below must not read them otherwise. With equal opposite sides the spacing is even: k = 3
        // of n = 8 gives 320 * 3 / 8 = 120.
        ASSERT_EQ(PerspectiveSidePoints(0, 0, 320, 0, 0, 320, 320, 320, c.n, c.k, a, b), 0) << c.k;
        EXPECT_EQ(a.x, c.a.x) << c.k;
        EXPECT_EQ(a.y, c.a.y) << c.k;
        EXPECT_EQ(b.x, c.b.x) << c.k;
        EXPECT_EQ(b.y, c.b.y) << c.k;
    }
}

TEST(PerspectiveSidePoints, TrapezoidCrowdsTowardTheShortSide) {
    // P1P3 is half as long as P0P2: the midpoint index lies two thirds of the way along.
    ImagePoint a, b;
    ASSERT_EQ(PerspectiveSidePoints(0, 0, 960, 160, 0, 640, 960, 480, 4, 2, a, b), 0);
    EXPECT_NEAR(a.x, 640, 1);
    EXPECT_NEAR(a.y, 107, 1);
    EXPECT_NEAR(b.x, 640, 1);
    EXPECT_NEAR(b.y, 533, 1);
    // At k = n both points reach the far corners P1 and P3, however uneven the spacing between
    // them.
    ASSERT_EQ(PerspectiveSidePoints(0, 0, 960, 160, 0, 640, 960, 480, 4, 4, a, b), 0);
    EXPECT_NEAR(a.x, 960, 1);
    EXPECT_NEAR(b.y, 480, 1);
}

TEST(PerspectiveSidePoints, FailuresLeaveTheOutputsUntouched) {
    // Neither number occurs among the corner coordinates below, so even a partly written output
    // shows up.
    const ImagePoint keep{1234, 5678};
    struct Case { int p[8]; int n, k; };
    const Case cases[] = {
        {{0, 0, 320, 0, 0, 320, 320, 320}, 0, 0},        // zero denominator
        {{0, 0, 320, 0, 0, 320, 320, 320}, -4, 1},       // negative denominator
        {{32, 0, 32, 0, 0, 320, 320, 320}, 4, 1},        // P0 = P1
        {{0, 0, 0, 320, 320, 0, 320, 320}, 4, 1},        // a construction point at x = 0
        {{10, 10, 1000000000, 10, 10, 1000000000, 1000000000, 1000000000}, 4, 2000000000},  // E k w past 64 bits
    };
    for (const Case& c : cases) {
        ImagePoint a = keep, b = keep;
        EXPECT_EQ(PerspectiveSidePoints(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], c.p[6],
                                        c.p[7], c.n, c.k, a, b), -1);
        EXPECT_EQ(a.x, keep.x);
        EXPECT_EQ(a.y, keep.y);
        EXPECT_EQ(b.x, keep.x);
        EXPECT_EQ(b.y, keep.y);
    }
}

TEST(PerspectivePointOnSide, GridPoints) {
    struct Case { int l, m, o; ImagePoint p; };
    const Case cases[] = {
        {2, 1, 4, {80, 160}},
        {0, 0, 4, {0, 0}},
        {4, 4, 4, {320, 320}},
        {0, 4, 4, {320, 0}},
        {4, 0, 4, {0, 320}},
        {1, 3, 4, {240, 80}},
    };
    for (const Case& c : cases) {
        // l counts steps from P0 towards P2 and m from P0 towards P1, both out of o: l = 2, m = 1,
        // o = 4 gives x = 320 / 4 = 80 and y = 320 * 2 / 4 = 160.
        const ImagePoint p = PerspectivePointOnSide(0, 0, 320, 0, 0, 320, 320, 320, c.l, c.m, c.o);
        EXPECT_EQ(p.x, c.p.x) << c.l << "," << c.m;
        EXPECT_EQ(p.y, c.p.y) << c.l << "," << c.m;
    }
}

TEST(PerspectivePointOnSide, TrapezoidAndDegenerateDivision) {
    // P1P3 half as long as P0P2: column 2 of 4 lies two thirds across, on the top side.
    const ImagePoint p = PerspectivePointOnSide(0, 0, 960, 160, 0, 640, 960, 480, 0, 2, 4);
    EXPECT_NEAR(p.x, 640, 1);
    EXPECT_NEAR(p.y, 107, 1);
    // There is no status here: o = 0 yields (0, 0), the same value as a genuine hit on corner P0
    // in the grid cases.
    const ImagePoint none = PerspectivePointOnSide(0, 0, 320, 0, 0, 320, 320, 320, 1, 1, 0);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
}

}  // namespace
}  // namespace vistrel
