/*
 * Computes lines, intersections, evenly or perspectively spaced points, distances and integer
 * roots from plain integer coordinates, keeping no state between calls. IntersectLines chains the
 * line code: two LineFromPoints results go through LineIntersection, which branches on each line's
 * kind before it uses a slope. Differences are widened to 64 bits before subtracting, and results
 * pass through float or double before they are cut back to int, so the order of roundings is part
 * of each result.
 */
#include "engine/primitives/lines.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/primitives/saturate.h"

namespace vistrel {

namespace {

// One intersection coordinate: stored as float, v + 0.5 formed and stored as float, then
// floored, so a negative coordinate stays negative (-3.7 gives -4).
int RoundCoordinate(double v) {
    const float f = static_cast<float>(v);
    const float shifted = static_cast<float>(static_cast<double>(f) + 0.5);
    return SaturatingTrunc(std::floor(static_cast<double>(shifted)));
}

// Exact sum of two squares while it fits in 64 bits (the differences of ints do).
double SquaredLength(int64_t dx, int64_t dy) {
    const uint64_t ax = static_cast<uint64_t>(dx < 0 ? -dx : dx);
    const uint64_t ay = static_cast<uint64_t>(dy < 0 ? -dy : dy);
    const uint64_t sx = ax * ax, sy = ay * ay;
    // Two int differences can each square to almost 2^64, so the test asks whether the sum fits
    // before adding; a wrapped sum would be far too small.
    if (sx <= std::numeric_limits<uint64_t>::max() - sy) return static_cast<double>(sx + sy);
    return static_cast<double>(sx) + static_cast<double>(sy);
}

}  // namespace

void LineFromPoints(int x1, int y1, int x2, int y2, LineEquation& line) {
    // Testing x first sends equal points here and keeps dx nonzero for the divisions below.
    if (x1 == x2) {
        line.kind = kLineVertical;
        line.slope = kVerticalSlope;
        line.intercept = static_cast<float>(x1);
        return;
    }
    if (y1 == y2) {
        line.kind = kLineHorizontal;
        line.slope = 0.0f;
        line.intercept = static_cast<float>(y1);
        return;
    }
    const int64_t dx = static_cast<int64_t>(x2) - x1;
    const int64_t dy = static_cast<int64_t>(y2) - y1;
    // From (10, 10) to (20, 30): slope 20 / 10 = 2, cross 10 * 20 - 10 * 30 = -100, intercept -100
    // / 10 = -10.
    const int64_t cross = static_cast<int64_t>(y1) * x2 - static_cast<int64_t>(x1) * y2;
    line.kind = kLineSloped;
    line.slope = static_cast<float>(static_cast<double>(dy) / static_cast<double>(dx));
    line.intercept = static_cast<float>(cross) / static_cast<float>(dx);
}

ImagePoint LineIntersection(const LineEquation& a, const LineEquation& b) {
    const double ma = a.slope, ca = a.intercept, mb = b.slope, cb = b.intercept;
    double x, y;
    if (a.kind == kLineVertical) {
        if (b.kind == kLineVertical) return {};
        x = ca;
        y = b.kind == kLineHorizontal ? cb : mb * ca + cb;
    } else if (b.kind == kLineVertical) {
        x = cb;
        y = a.kind == kLineHorizontal ? ca : ma * cb + ca;
    } else {
        // Two horizontal lines also end here, with both slopes 0. For y = 2x - 10 and y = 5, den
        // is -2 and x is -15 / -2 = 7.5, rounded to 8.
        const double den = mb - ma;
        if (den == 0.0) return {};
        x = (ca - cb) / den;
        y = (mb * ca - ma * cb) / den;
    }
    return {RoundCoordinate(x), RoundCoordinate(y)};
}

ImagePoint IntersectLines(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    LineEquation a, b;
    LineFromPoints(x1, y1, x2, y2, a);
    LineFromPoints(x3, y3, x4, y4, b);
    return LineIntersection(a, b);
}

int PointsBetween(int x1, int y1, int x2, int y2, int n, int* xs, int* ys) {
    if (n < 2) return -1;
    const int64_t steps = n - 1, half = steps >> 1;
    auto spread = [&](int from, int to, int* out) {
        const int64_t d = static_cast<int64_t>(to) - from;
        const int64_t q = d / steps, r = d % steps;
        const int64_t unit = r < 0 ? -1 : 1, absR = r < 0 ? -r : r;
        int64_t v = from, acc = 0;
        out[0] = from;
        if (r == 0) {
            for (int i = 1; i < n - 1; ++i) out[i] = static_cast<int>(v += q);
        } else {
            for (int i = 1; i < n - 1; ++i) {
                v += q, acc += absR;
                // absR is below steps, so one carry per step is enough. From 0 to 10 with n = 5: q
                // = 2, r = 2, half = 2, giving 0, 3, 5, 8, 10.
                if (acc >= half) v += unit, acc -= steps;
                out[i] = static_cast<int>(v);
            }
        }
        out[n - 1] = to;
    };
    spread(x1, x2, xs);
    spread(y1, y2, ys);
    return 0;
}

ImagePoint PointOnSide(int k, int n, int x1, int y1, int x2, int y2, int L1, int L2,
                       bool inclusive) {
    int64_t kk = k, nn = n;
    if (!inclusive) {
        --kk;
        --nn;
    }
    // The shorter extent draws points toward its end: with kk = 1, nn = 2, L1 = 10, L2 = 30, the
    // middle point lies 10 / 40 of the way.
    const int64_t D = kk * L1 + (nn - kk) * L2;
    if (D <= 0) return {};
    const double weight = static_cast<double>(kk * L1);
    const double half = static_cast<double>(D) / 2.0;
    auto along = [&](int from, int to) {
        const double m = weight * (static_cast<double>(to) - from);
        // Half of D is added with the sign of m, so truncation rounds to nearest in both
        // directions.
        const double offset = (m >= 0 ? m + half : m - half) / static_cast<double>(D);
        return ClampToInt(static_cast<int64_t>(from) + SaturatingTrunc(offset));
    };
    return {along(x1, x2), along(y1, y2)};
}

int PointDistance(int x1, int y1, int x2, int y2) {
    const float squared = static_cast<float>(
        SquaredLength(static_cast<int64_t>(x1) - x2, static_cast<int64_t>(y1) - y2));
    return SaturatingTrunc(static_cast<float>(std::sqrt(static_cast<double>(squared))));
}

int PointDistanceAlt(int x1, int y1, int x2, int y2) {
    const float dx = static_cast<float>(static_cast<int64_t>(x1) - x2);
    const float dy = static_cast<float>(static_cast<int64_t>(y1) - y2);
    return SaturatingTrunc(std::sqrt(dx * dx + dy * dy));
}

uint32_t ISqrt(uint32_t n) {
    // Without this return r would fall to 0 and the next division would be by zero.
    if (n == 0) return 0;
    uint32_t r = 1, m = n;
    // Stops at a power of two not below the whole root, so the loop below only descends. For 30:
    // start 8, then 5, then 5 again, which is returned.
    while (r < m) {
        r <<= 1;
        m >>= 1;
    }
    for (;;) {
        const uint32_t next = (r + n / r) >> 1;
        if (next >= r) return r;
        r = next;
    }
}

}  // namespace vistrel
