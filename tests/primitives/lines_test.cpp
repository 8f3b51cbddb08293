/*
 * Checks integer plane geometry: line equations and their crossings, points spread along a
 * segment, distances and the integer root. LineFromPoints produces the kind, slope and intercept
 * that LineIntersection combines, while IntersectLines goes from four points to the crossing in
 * one call. Coordinates come back as integers, so the tables mostly pin down rounding, sign and
 * range. Cases without an answer return the point (0, 0), which looks the same as a real result at
 * the origin.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/primitives/lines.h"

namespace vistrel {
namespace {

// For a vertical line the intercept is its x; for the other kinds it is y at x = 0.
LineEquation Line(int kind, float slope, float intercept) { return {kind, slope, intercept}; }

TEST(LineFromPoints, KindsSlopesAndIntercepts) {
    struct Case { int x1, y1, x2, y2, kind; float slope, intercept; };
    // Equal x is decided first, so two equal points make a vertical line. Vertical lines carry the
    // fixed slope 10000. For (2, 5) to (4, 1) the slope is -4 / 2 = -2 and the intercept 5 + 2 * 2
    // = 9.
    const Case cases[] = {
        {5, 1, 5, 9, kLineVertical, 10000.0f, 5.0f},
        {1, 7, 9, 7, kLineHorizontal, 0.0f, 7.0f},
        {3, 3, 3, 3, kLineVertical, 10000.0f, 3.0f},
        {0, 0, 2, 1, kLineSloped, 0.5f, 0.0f},
        {2, 5, 4, 1, kLineSloped, -2.0f, 9.0f},
        // y1 x2 - x1 y2 passes 32 bits here: 300000 x 400000 - 100000 x 100000.
        {100000, 300000, 400000, 100000, kLineSloped, -2.0f / 3.0f, 366666.66f},
    };
    for (const Case& c : cases) {
        LineEquation l;
        LineFromPoints(c.x1, c.y1, c.x2, c.y2, l);
        EXPECT_EQ(l.kind, c.kind) << c.x1 << "," << c.y1;
        EXPECT_FLOAT_EQ(l.slope, c.slope) << c.x1 << "," << c.y1;
        EXPECT_FLOAT_EQ(l.intercept, c.intercept) << c.x1 << "," << c.y1;
    }
}

TEST(LineIntersection, RoundsHalfUpAndKeepsTheSign) {
    struct Case { LineEquation a, b; int x, y; };
    // Rounding is the floor of the value plus a half: 3.5 gives 4, -0.5 gives 0, -0.6 gives -1 and
    // -3.7 gives -4. The vertical and horizontal pair appears in both orders because the result
    // must not depend on which comes first.
    const Case cases[] = {
        {Line(kLineSloped, 0.5f, 0.0f), Line(kLineVertical, 10000.0f, 4.0f), 4, 2},
        {Line(kLineHorizontal, 0.0f, 2.4f), Line(kLineVertical, 10000.0f, 3.5f), 4, 2},
        {Line(kLineVertical, 10000.0f, 3.5f), Line(kLineHorizontal, 0.0f, 2.4f), 4, 2},
        {Line(kLineVertical, 10000.0f, -3.7f), Line(kLineHorizontal, 0.0f, -0.4f), -4, 0},
        {Line(kLineVertical, 10000.0f, -0.5f), Line(kLineHorizontal, 0.0f, -0.6f), 0, -1},
        {Line(kLineSloped, 1.0f, 0.0f), Line(kLineSloped, -1.0f, 10.0f), 5, 5},
        {Line(kLineHorizontal, 0.0f, 7.0f), Line(kLineSloped, 2.0f, 1.0f), 3, 7},
        {Line(kLineSloped, 1.0f, -100.0f), Line(kLineHorizontal, 0.0f, 0.0f), 100, 0},
    };
    for (const Case& c : cases) {
        const ImagePoint p = LineIntersection(c.a, c.b);
        EXPECT_EQ(p.x, c.x) << c.a.intercept << " " << c.b.intercept;
        EXPECT_EQ(p.y, c.y) << c.a.intercept << " " << c.b.intercept;
    }
}

TEST(LineIntersection, ParallelLinesHaveNoPoint) {
    // One pair of each kind: equal slopes would otherwise mean a division by zero.
    const LineEquation pairs[][2] = {
        {Line(kLineVertical, 10000.0f, 3.0f), Line(kLineVertical, 10000.0f, 8.0f)},
        {Line(kLineHorizontal, 0.0f, 3.0f), Line(kLineHorizontal, 0.0f, 8.0f)},
        {Line(kLineSloped, 0.25f, 3.0f), Line(kLineSloped, 0.25f, -8.0f)},
    };
    for (const auto& pair : pairs) {
        const ImagePoint p = LineIntersection(pair[0], pair[1]);
        EXPECT_EQ(p.x, 0);
        EXPECT_EQ(p.y, 0);
    }
}

TEST(LineIntersection, NearlyParallelLinesSaturate) {
    const ImagePoint p =
        LineIntersection(Line(kLineSloped, 1.0f, 0.0f), Line(kLineSloped, 1.0000001f, 1e30f));
    EXPECT_EQ(p.x, INT32_MIN);
    EXPECT_EQ(p.y, INT32_MIN);
}

TEST(IntersectLines, CrossingSegmentsOffTheImage) {
    // Lines through (-10, -10)-(-2, -2) and (-10, 0)-(0, -10) meet at (-5, -5).
    const ImagePoint p = IntersectLines(-10, -10, -2, -2, -10, 0, 0, -10);
    EXPECT_EQ(p.x, -5);
    EXPECT_EQ(p.y, -5);
    const ImagePoint q = IntersectLines(0, 0, 10, 10, 0, 5, 10, 15);  // parallel
    EXPECT_EQ(q.x, 0);
    EXPECT_EQ(q.y, 0);
}

TEST(SteppedQuotient, MatchesTheTruncatedDivision) {
    const struct {
        int64_t d;
        int n;
    } cases[] = {{0, 1}, {7, 1}, {7, 3}, {-7, 3}, {3, 7}, {-3, 7}, {96, 32}, {-96, 32}, {1000003, 499}, {-5000, 500}};
    for (const auto& c : cases) {
        SteppedQuotient q(c.d, c.n);
        // Going past 2n checks that the carried remainder stays right after whole turns. For -7 /
        // 3 the values run 0, -2, -4, -7, where a floor would give -3 and -5. The 64-bit d keeps
        // the product i * c.d from overflowing.
        for (int i = 0; i <= 2 * c.n + 3; ++i, q.Next()) ASSERT_EQ(q.Value(), i * c.d / c.n) << c.d << " / " << c.n << " at " << i;
    }
}

TEST(PointsBetween, SpreadsTheRemainderEvenly) {
    int xs[8], ys[8];
    ASSERT_EQ(PointsBetween(0, 0, 10, 0, 4, xs, ys), 0);
    // Four points leave three gaps, and 10 / 3 leaves 1 over, which goes to the first gap: 4, 3,
    // 3.
    EXPECT_EQ(std::vector<int>(xs, xs + 4), (std::vector<int>{0, 4, 7, 10}));
    EXPECT_EQ(std::vector<int>(ys, ys + 4), (std::vector<int>{0, 0, 0, 0}));

    ASSERT_EQ(PointsBetween(10, 20, 0, -1, 8, xs, ys), 0);  // negative remainders
    // Over seven gaps -10 leaves -3, so three of the gaps are -2 and the others -1; -21 divides
    // evenly into -3.
    EXPECT_EQ(std::vector<int>(xs, xs + 8), (std::vector<int>{10, 8, 7, 6, 4, 3, 1, 0}));
    EXPECT_EQ(std::vector<int>(ys, ys + 8), (std::vector<int>{20, 17, 14, 11, 8, 5, 2, -1}));

    // Markers that the end point must overwrite, since two points have nothing in between.
    xs[1] = ys[1] = 77;
    ASSERT_EQ(PointsBetween(1, 2, 3, 4, 2, xs, ys), 0);
    EXPECT_EQ(xs[0], 1);
    EXPECT_EQ(ys[0], 2);
    EXPECT_EQ(xs[1], 3);
    EXPECT_EQ(ys[1], 4);
    xs[0] = 55;
    // A single point has no gap to divide by, so it is refused before the arrays are touched.
    EXPECT_EQ(PointsBetween(1, 2, 3, 4, 1, xs, ys), -1);
    EXPECT_EQ(xs[0], 55);
}

TEST(PointOnSide, EndsInterpolationAndPerspective) {
    struct Case { int k, n; bool inclusive; int L1, L2, x, y; };
    // Without inclusive, k runs from 1 to n and the fraction is (k - 1) / (n - 1); with it, k runs
    // from 0 and the fraction is k / n. Unequal lengths shift inner points but not the ends: for k
    // = 2, n = 4, L1 = 2, L2 = 1 the fraction is 2 * 2 / (2 * 2 + 2 * 1) = 2/3.
    const Case cases[] = {
        {5, 5, false, 3, 7, 100, 50},  // k = n: the end point
        {1, 5, false, 3, 7, 0, 0},     // k = 1: the start point
        {0, 4, true, 3, 7, 0, 0},
        {4, 4, true, 3, 7, 100, 50},
        {1, 4, true, 5, 5, 25, 13},    // equal weights: plain k / n (12.5 rounds away from 0)
        {2, 4, true, 2, 1, 67, 33},    // far end seen half as large: 2/3 of the way
    };
    for (const Case& c : cases) {
        const ImagePoint p = PointOnSide(c.k, c.n, 0, 0, 100, 50, c.L1, c.L2, c.inclusive);
        EXPECT_EQ(p.x, c.x) << c.k << "/" << c.n;
        EXPECT_EQ(p.y, c.y) << c.k << "/" << c.n;
    }
    // The offset is rounded, not the coordinate: -12.5 becomes -13 and 50 - 13 = 37, whereas
    // rounding 37.5 would give 38.
    const ImagePoint back = PointOnSide(1, 4, 100, 50, 0, 0, 5, 5, true);  // negative offsets
    EXPECT_EQ(back.x, 75);
    EXPECT_EQ(back.y, 37);
    const ImagePoint none = PointOnSide(0, 0, 10, 10, 20, 20, 5, 5, true);  // zero denominator
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
}

TEST(PointDistance, TruncatesAndHandlesLargeCoordinates) {
    struct Case { int x1, y1, x2, y2, d; };
    // In the last row each difference is 2^32 - 1, so the sum of squares passes even 64 bits, and
    // the distance, about 6.07e9, is capped at the largest int.
    const Case cases[] = {
        {0, 0, 3, 4, 5},
        {0, 0, 1, 1, 1},
        {7, 7, 7, 7, 0},
        {-3, -4, 0, 0, 5},
        {0, 0, 300000, 400000, 500000},  // squares pass 32 bits
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 2147483647},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PointDistance(c.x1, c.y1, c.x2, c.y2), c.d) << c.x2 << "," << c.y2;
        // Both functions must agree on each row, the capped one included.
        EXPECT_EQ(PointDistanceAlt(c.x1, c.y1, c.x2, c.y2), c.d) << c.x2 << "," << c.y2;
    }
}

TEST(ISqrt, IsTheFloorOfTheRoot) {
    const uint32_t n[] = {0, 1, 3, 4, 8, 9, 4294967295u};
    const uint32_t r[] = {0, 1, 1, 2, 2, 3, 65535};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(ISqrt(n[i]), r[i]) << n[i];
    // The counter is 64 bits wide because a 32-bit one would wrap before passing the limit and
    // never end the loop.
    for (uint64_t v = 0; v <= 0xFFFFFFFFull; v += 9973) {
        const uint32_t root = ISqrt(static_cast<uint32_t>(v));
        ASSERT_LE(static_cast<uint64_t>(root) * root, v);
        // For the largest input root + 1 is 65536, whose square needs more than 32 bits.
        ASSERT_GT(static_cast<uint64_t>(root + 1) * (root + 1), v);
    }
    for (uint64_t s = 1; s < 65536; s += 7) {  // around every kind of perfect square
        // The root changes exactly here: s * s - 1 must give s - 1 and s * s must give s, so an
        // error of one in rounding shows up.
        for (uint64_t v : {s * s - 1, s * s, s * s + 1}) {
            const uint32_t root = ISqrt(static_cast<uint32_t>(v));
            ASSERT_LE(static_cast<uint64_t>(root) * root, v);
            ASSERT_GT(static_cast<uint64_t>(root + 1) * (root + 1), v);
        }
    }
}

}  // namespace
}  // namespace vistrel
