/*
 * Fits a parabola to points in 1/32 pixel and then evaluates, shifts, intersects or samples it.
 * FitQuadratic solves in double, but the coefficients are stored as float with the chosen axis,
 * and the later evaluations go through CurveValue. EvalQuadratic reports "no point" as (0, 0), and
 * LineQuadraticIntersection ends in it, so both share that convention. SampleCurveChecked leaves
 * its samples in the context's scan buffer and their number in the profile; the other functions
 * only read the context or do without it.
 */
#include "engine/primitives/quad_curve.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/pixel_access.h"
#include "engine/primitives/saturate.h"

namespace vistrel {

namespace {

// Both upper limits are inclusive. The 64-bit parameters let SampleAlongCurve test a coordinate
// before narrowing it to int.
bool InsideImage32(const EngineContext& ctx, int64_t x, int64_t y) {
    const ImageGeometry& g = ctx.Geometry;
    return x >= 0 && y >= 0 && x <= g.LastColumn32 && y <= g.LastRow32;
}

// c0 + c1 u + c2 u² in single precision, as the coefficients are stored.
float CurveValue(const QuadCurve& c, float u) { return c.c0 + c.c1 * u + c.c2 * u * u; }

// True when values[0 .. n) holds at least three different values.
bool HasThreeDistinct(const int* values, int n) {
    // `second` means something only once `seen` is 2. For {5, 5, 9, 5, 7} the 9 becomes `second`,
    // the next 5 is skipped as values[0], and the 7 ends the loop with seen = 3.
    int second = 0, seen = 1;
    for (int i = 1; i < n && seen < 3; ++i) {
        if (values[i] == values[0] || (seen == 2 && values[i] == second)) continue;
        second = seen == 1 ? values[i] : second;
        ++seen;
    }
    return seen >= 3;
}

}  // namespace

int FitQuadratic(const int* xs, const int* ys, int n, QuadCurve& curve) {
    // Must precede the minmax calls, whose results are dereferenced and need a non-empty range.
    if (n < 3) return -1;
    const auto [xMin, xMax] = std::minmax_element(xs, xs + n);
    const auto [yMin, yMax] = std::minmax_element(ys, ys + n);
    const int64_t xSpread = static_cast<int64_t>(*xMax) - *xMin;
    const int64_t ySpread = static_cast<int64_t>(*yMax) - *yMin;
    // Equal spreads go to the x axis.
    const int axis = ySpread <= xSpread ? kCurveAxisX : kCurveAxisY;
    const int* u = axis == kCurveAxisX ? xs : ys;
    const int* v = axis == kCurveAxisX ? ys : xs;
    // Two distinct free values would fit infinitely many parabolas and make the normal matrix
    // singular. Passing this test also guarantees uMax > uMin, so the division by `scale` below is
    // defined.
    if (!HasThreeDistinct(u, n)) return -1;

    // Normal equations in double over t = (u - centre) / scale, which keeps the power sums
    // well conditioned at large coordinates; the coefficients are mapped back afterwards.
    const double uMin = axis == kCurveAxisX ? *xMin : *yMin;
    const double uMax = axis == kCurveAxisX ? *xMax : *yMax;
    // Maps the free range onto -1..1: for u from 3200 to 9600, centre is 6400 and scale 3200.
    const double centre = (uMin + uMax) / 2.0, scale = (uMax - uMin) / 2.0;
    double S[5] = {}, T[3] = {};
    for (int i = 0; i < n; ++i) {
        const double t = (u[i] - centre) / scale;
        double p = 1.0;
        // p runs through t^0 .. t^4, so S[k] sums t^k and T[k] sums t^k v.
        for (int k = 0; k < 5; ++k, p *= t) {
            S[k] += p;
            if (k < 3) T[k] += p * v[i];
        }
    }
    double m[3][4];
    for (int h = 0; h < 3; ++h) {
        m[h][0] = S[h];
        m[h][1] = S[h + 1];
        m[h][2] = S[h + 2];
        m[h][3] = T[h];
    }
    // Gauss-Jordan elimination: each column is cleared above and below its pivot, so column 3 ends
    // up holding the solution without back substitution.
    for (int j = 0; j < 3; ++j) {
        const double pivot = m[j][j];
        // Written as a negated comparison so that a NaN pivot is rejected as well as a zero one.
        if (!(std::fabs(pivot) > 0.0)) return -1;
        for (int c = 0; c < 4; ++c) m[j][c] /= pivot;
        for (int k = 0; k < 3; ++k) {
            if (k == j) continue;
            const double f = m[k][j];
            for (int c = 0; c < 4; ++c) m[k][c] -= f * m[j][c];
        }
    }
    const double a0 = m[0][3], a1 = m[1][3], a2 = m[2][3];
    // Expands a0 + a1 t + a2 t² in u. With centre 10, scale 5 and a = (1, 2, 3): c2 = 0.12, c1 =
    // 0.4 - 2.4 = -2, c0 = 1 - 4 + 12 = 9, and at u = 10 the curve gives 1, which is a0.
    const double c2 = a2 / (scale * scale);
    const double c1 = a1 / scale - 2.0 * c2 * centre;
    const double c0 = a0 - a1 * centre / scale + c2 * centre * centre;
    if (!std::isfinite(c0) || !std::isfinite(c1) || !std::isfinite(c2)) return -1;
    curve.c0 = static_cast<float>(c0);
    curve.c1 = static_cast<float>(c1);
    curve.c2 = static_cast<float>(c2);
    curve.axis = axis;
    return axis;
}

float FloatPower(float x, int k) {
    float p = 1.0f;
    for (int i = 0; i < k; ++i) p *= x;
    return p;
}

void FloatMinMax(const float* values, int n, float& maximum, float& minimum) {
    if (n <= 0) return;
    float hi = values[0], lo = values[0];
    for (int i = 1; i < n; ++i) {
        hi = std::max(hi, values[i]);
        lo = std::min(lo, values[i]);
    }
    maximum = hi;
    minimum = lo;
}

ImagePoint EvalQuadratic(const EngineContext& ctx, int x, int y, const QuadCurve& curve) {
    ImagePoint p{x, y};
    if (curve.axis == kCurveAxisX) p.y = SaturatingTrunc(CurveValue(curve, static_cast<float>(x)));
    else p.x = SaturatingTrunc(CurveValue(curve, static_cast<float>(y)));
    return InsideImage32(ctx, p.x, p.y) ? p : ImagePoint{};
}

void QuadraticThroughPoint(const QuadCurve& curve, QuadCurve& moved, int x, int y) {
    const float u = static_cast<float>(curve.axis == kCurveAxisX ? x : y);
    const float v = static_cast<float>(curve.axis == kCurveAxisX ? y : x);
    // The copy lets `moved` be the same object as `curve`.
    const QuadCurve c = curve;
    moved.c2 = c.c2;
    // Substitutes (free - u) and adds v. Coefficients (0, 1, 2) moved to u = 3, v = 5 become (20,
    // -11, 2), which gives 20 - 33 + 18 = 5 at 3.
    moved.c1 = c.c1 - 2.0f * c.c2 * u;
    moved.c0 = c.c0 + c.c2 * u * u - c.c1 * u + v;
    moved.axis = c.axis;
}

ImagePoint LineQuadraticIntersection(const EngineContext& ctx, int x1, int y1, int x2, int y2,
                                     const QuadCurve& curve) {
    const bool axisX = curve.axis == kCurveAxisX;
    // Here the line fixes the free coordinate and has no finite slope in the curve's frame.
    // Coinciding end points are caught here too.
    if ((x1 == x2 && axisX) || (y1 == y2 && !axisX)) return EvalQuadratic(ctx, x1, y1, curve);

    // The line in the curve's frame: v = g u + f.
    LineEquation line;
    LineFromPoints(x1, y1, x2, y2, line);
    double g, f;
    if (axisX) {
        g = line.kind == kLineSloped ? line.slope : 0.0;
        f = line.kind == kLineSloped ? line.intercept : static_cast<double>(y1);
    } else if (line.kind == kLineSloped) {
        // Inverts y = slope x + intercept: slope 2 and intercept 6 give x = 0.5 y - 3.
        g = 1.0 / line.slope;
        f = -static_cast<double>(line.intercept) / line.slope;
    } else {
        g = 0.0;
        f = x1;
    }
    // Setting curve equal to line leaves c2 u² + d u + e = 0.
    const double c2 = curve.c2, d = curve.c1 - g, e = curve.c0 - f;

    int roots[2], rootCount = 0;
    if (c2 == 0.0) {
        if (d == 0.0) return {};
        roots[rootCount++] = SaturatingTrunc(-e / d);
    } else {
        // For c2 = 1, d = -96, e = 2048 this is 1024, and the roots are 64 and 32.
        const double disc = d * d - 4.0 * c2 * e;
        if (disc < 0.0 || !std::isfinite(disc)) return {};
        if (disc == 0.0) {
            roots[rootCount++] = SaturatingTrunc(-d / (2.0 * c2));
        } else {
            roots[rootCount++] = SaturatingTrunc((std::sqrt(disc) - d) / (2.0 * c2));
            roots[rootCount++] = SaturatingTrunc((-std::sqrt(disc) - d) / (2.0 * c2));
        }
    }
    // Keep the roots whose point lies in the image; a free coordinate of 0 means none.
    ImagePoint kept[2];
    int keptU[2], keptCount = 0;
    for (int i = 0; i < rootCount; ++i) {
        const int u = roots[i];
        const int v = SaturatingTrunc(f + g * u);
        const ImagePoint p = axisX ? ImagePoint{u, v} : ImagePoint{v, u};
        if (u == 0 || !InsideImage32(ctx, p.x, p.y)) continue;
        kept[keptCount] = p;
        keptU[keptCount++] = u;
    }
    if (keptCount == 0) return {};
    int pick = 0;
    // The strict comparison keeps the first root when both are equally far from p2.
    if (keptCount == 2 &&
        PointDistance(kept[1].x, kept[1].y, x2, y2) < PointDistance(kept[0].x, kept[0].y, x2, y2))
        pick = 1;
    const int u = keptU[pick];
    // The dependent coordinate is taken from the curve again, not from the line; the 0 passed
    // beside u is ignored.
    return axisX ? EvalQuadratic(ctx, u, 0, curve) : EvalQuadratic(ctx, 0, u, curve);
}

int SampleAlongCurve(const EngineContext& ctx, int x1, int y1, int x2, int y2,
                     const QuadCurve& curve, uint8_t* out, size_t capacity) {
    const int64_t dx = static_cast<int64_t>(x2) - x1, dy = static_cast<int64_t>(y2) - y1;
    const bool alongX = std::llabs(dx) >= std::llabs(dy);
    const int64_t extent = alongX ? std::llabs(dx) : std::llabs(dy);
    const int64_t step = (alongX ? dx : dy) >= 0 ? 32 : -32;
    const int64_t start = alongX ? x1 : y1;
    // The end point is not sampled: an extent of 320 gives 10 samples at offsets 0 to 288, and one
    // below 32 gives none.
    const int64_t n = extent / 32;
    int written = 0;
    for (int64_t i = 0; i < n && static_cast<size_t>(written) < capacity; ++i) {
        const int64_t free = start + i * step;
        const int64_t other = SaturatingTrunc(CurveValue(curve, static_cast<float>(free)));
        const int64_t x = alongX ? free : other, y = alongX ? other : free;
        // Stopping instead of skipping keeps out[] an unbroken run from p1, and the test guards
        // the pixel read below.
        if (!InsideImage32(ctx, x, y)) break;
        out[written++] = WorkingGreyAt(ctx, static_cast<int>(x / 32), static_cast<int>(y / 32));
    }
    return written;
}

int SampleCurveChecked(EngineContext& ctx, int x1, int y1, int x2, int y2, const QuadCurve& curve) {
    ScanProfile& p = ctx.Profile;
    // Cleared before the end test, so a rejected call leaves no count from an earlier scan.
    p.Count = 0;
    if (!InsideImage32(ctx, x1, y1) || !InsideImage32(ctx, x2, y2)) return 0;
    p.Count = SampleAlongCurve(ctx, x1, y1, x2, y2, curve, ctx.Linear.ScanGrey.get(),
                               ctx.Linear.ScanGrey.size);
    return p.Count;
}

int QuadraticPoints(const int* xs, const int* ys, int n, ImagePoint* points) {
    QuadCurve curve;
    // Has to come first: success proves n >= 3, which the accesses to xs[n - 1] and ys[n - 1] rely
    // on.
    if (FitQuadratic(xs, ys, n, curve) < 0) return -1;
    const bool alongX = std::llabs(static_cast<int64_t>(xs[n - 1]) - xs[0]) >=
                        std::llabs(static_cast<int64_t>(ys[n - 1]) - ys[0]);
    const int64_t first = alongX ? xs[0] : ys[0], last = alongX ? xs[n - 1] : ys[n - 1];
    // The division is in integers: a span of 1000 gives step 3, so the last of the 300 points lies
    // 897 from the first.
    const float step = static_cast<float>((last - first) / kQuadraticPointCount);
    float t = static_cast<float>(first);
    for (int i = 0; i < kQuadraticPointCount; ++i, t += step) {
        const int along = SaturatingTrunc(t), across = SaturatingTrunc(CurveValue(curve, t));
        points[i] = alongX ? ImagePoint{along, across} : ImagePoint{across, along};
    }
    return 0;
}

}  // namespace vistrel
