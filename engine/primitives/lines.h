// Lines, intersections and distances on integer points, in any unit (whole pixels or,
// mostly, 1/32 pixel). The absence of a point is the point (0, 0).
#pragma once
#include <cstdint>

namespace vistrel {

struct ImagePoint {
    int x = 0;  // column
    int y = 0;  // row
};

constexpr int kLineVertical = 0;    // x = intercept
constexpr int kLineHorizontal = 1;  // y = intercept
constexpr int kLineSloped = 3;      // y = slope x + intercept
constexpr float kVerticalSlope = 10000.0f;  // placeholder slope of a vertical line

struct LineEquation {
    int kind = kLineVertical;
    float slope = kVerticalSlope;
    float intercept = 0.0f;
};

// The line through (x1, y1) and (x2, y2); two equal points give a vertical line.
void LineFromPoints(int x1, int y1, int x2, int y2, LineEquation& line);

// Intersection of two lines, each coordinate rounded to nearest (halves up, sign kept,
// saturated to int). Parallel lines have no point: (0, 0).
ImagePoint LineIntersection(const LineEquation& a, const LineEquation& b);

// LineIntersection of the line through p1, p2 with the line through p3, p4.
ImagePoint IntersectLines(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);

// i x d / n truncated towards zero (n > 0) for i = 0, 1, 2, ...: the offsets of evenly spaced
// samples along a segment, stepped with a remainder instead of divided at every sample.
class SteppedQuotient {
public:
    // The magnitude's quotient and remainder are stepped; the value carries d's sign, so each
    // step adds the signed quotient and a carry moves it one further from zero.
    SteppedQuotient(int64_t d, int n)
        : sign_(d < 0 ? -1 : 1), step_(d / n), rest_((d < 0 ? -d : d) % n), n_(n) {}
    int64_t Value() const { return value_; }
    void Next() {
        value_ += step_, remainder_ += rest_;
        if (remainder_ >= n_) value_ += sign_, remainder_ -= n_;
    }

private:
    int64_t sign_, step_, rest_, n_;
    int64_t value_ = 0, remainder_ = 0;
};

// n points from (x1, y1) to (x2, y2), both ends included, the remainder of the division
// spread evenly over the steps. Returns 0, or -1 (nothing written) when n < 2.
int PointsBetween(int x1, int y1, int x2, int y2, int n, int* xs, int* ys);

// Point k of n on the side (x1, y1) -> (x2, y2) under perspective weights L1 (extent
// across the side at its start) and L2 (at its end). k and n count from 1 unless
// `inclusive` is set (then from 0). A denominator k L1 + (n - k) L2 <= 0 gives (0, 0).
ImagePoint PointOnSide(int k, int n, int x1, int y1, int x2, int y2, int L1, int L2,
                       bool inclusive);

// Distance of two points, truncated: the exact sum of squares rounded to float, its root.
int PointDistance(int x1, int y1, int x2, int y2);
// The same with the differences converted to float before squaring.
int PointDistanceAlt(int x1, int y1, int x2, int y2);

// The largest r with r x r <= n.
uint32_t ISqrt(uint32_t n);

}  // namespace vistrel
