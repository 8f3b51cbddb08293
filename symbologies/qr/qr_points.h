// Point arithmetic of the QR stages, per coordinate. Sums and products are formed in 64 bits
// and clamped, so that far-off constructed points never overflow; divisions truncate toward
// zero. Points are in 1/32 pixel unless a helper says otherwise.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/lines.h"
#include "engine/primitives/pixel_access.h"
#include "engine/primitives/quad_curve.h"
#include "engine/primitives/saturate.h"

namespace vistrel {

inline ImagePoint PtAdd(ImagePoint a, ImagePoint b) {
    return {ClampToInt(int64_t{a.x} + b.x), ClampToInt(int64_t{a.y} + b.y)};
}
inline ImagePoint PtSub(ImagePoint a, ImagePoint b) {
    return {ClampToInt(int64_t{a.x} - b.x), ClampToInt(int64_t{a.y} - b.y)};
}
// k x v per coordinate.
inline ImagePoint PtScale(ImagePoint v, int k) {
    return {ClampToInt(int64_t{v.x} * k), ClampToInt(int64_t{v.y} * k)};
}
// v / k per coordinate, truncating; v itself for k = 0.
inline ImagePoint PtDivide(ImagePoint v, int k) {
    if (k == 0) return v;
    return {static_cast<int>(v.x / k), static_cast<int>(v.y / k)};
}
// (a + b) / 2 per coordinate, truncating.
inline ImagePoint PtMid(ImagePoint a, ImagePoint b) {
    return {static_cast<int>((int64_t{a.x} + b.x) / 2), static_cast<int>((int64_t{a.y} + b.y) / 2)};
}
// a + k (b - a) / d per coordinate, the product first; a for d = 0.
inline ImagePoint PtAlong(ImagePoint a, ImagePoint b, int64_t k, int64_t d) {
    if (d == 0) return a;
    return {ClampToInt(a.x + k * (int64_t{b.x} - a.x) / d), ClampToInt(a.y + k * (int64_t{b.y} - a.y) / d)};
}
// a x k / d per coordinate (d != 0).
inline ImagePoint PtMulDiv(ImagePoint a, int64_t k, int64_t d) {
    return {ClampToInt(a.x * k / d), ClampToInt(a.y * k / d)};
}
inline int PtMaxAbs(ImagePoint a) { return std::max(std::abs(a.x), std::abs(a.y)); }
// floor(a / b + 1/2) for b > 0: the nearest integer, halves up.
inline int64_t RoundDiv(int64_t a, int64_t b) {
    const int64_t n = 2 * a + b, d = 2 * b;
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}

// Points in 1/1024 pixel: inside the image, and the grey of the pixel they fall in.
inline bool Inside1024(const EngineContext& ctx, ImagePoint p) {
    return p.x >= 0 && p.y >= 0 && int64_t{p.x} <= (int64_t{ctx.Geometry.ImageWidth} - 1) * 1024 &&
           int64_t{p.y} <= (int64_t{ctx.Geometry.ImageHeight} - 1) * 1024;
}
inline int Grey1024(const EngineContext& ctx, ImagePoint p) { return GreyAt(ctx, p.x / 1024, p.y / 1024); }

inline int PtDistance(ImagePoint a, ImagePoint b) { return PointDistance(a.x, a.y, b.x, b.y); }
inline bool PtEqual(ImagePoint a, ImagePoint b) { return a.x == b.x && a.y == b.y; }

// Inside [0, (width - 1) x 32] x [0, (height - 1) x 32].
inline bool PtInsideLimits(const EngineContext& ctx, ImagePoint p) {
    return p.x >= 0 && p.y >= 0 && p.x <= ctx.Geometry.LastColumn32 && p.y <= ctx.Geometry.LastRow32;
}
// Inside [0, width x 32] x [0, height x 32].
inline bool PtInsideImageSpan(const EngineContext& ctx, ImagePoint p) {
    return p.x >= 0 && p.y >= 0 && int64_t{p.x} <= int64_t{ctx.Geometry.ImageWidth} * 32 &&
           int64_t{p.y} <= int64_t{ctx.Geometry.ImageHeight} * 32;
}

// The meeting point of the line p1-p2 with the line p3-p4; false (out untouched) for
// parallel lines, which have none.
inline bool PtIntersect(ImagePoint p1, ImagePoint p2, ImagePoint p3, ImagePoint p4, ImagePoint& out) {
    LineEquation a, b;
    LineFromPoints(p1.x, p1.y, p2.x, p2.y, a);
    LineFromPoints(p3.x, p3.y, p4.x, p4.y, b);
    if (a.kind == kLineVertical && b.kind == kLineVertical) return false;
    if (a.kind != kLineVertical && b.kind != kLineVertical && a.slope == b.slope) return false;
    out = LineIntersection(a, b);
    return true;
}

// FitQuadratic through points[0 .. n), n at most 16: the axis chosen, or -1.
inline int PtFitQuadratic(const ImagePoint* points, int n, QuadCurve& curve) {
    constexpr int kMaxPoints = 16;
    if (n > kMaxPoints) return -1;
    int xs[kMaxPoints], ys[kMaxPoints];
    for (int i = 0; i < n; ++i) {
        xs[i] = points[i].x;
        ys[i] = points[i].y;
    }
    return FitQuadratic(xs, ys, n, curve);
}

// The point of the curve whose coordinate on `axis` (0 x, 1 y) is v: EvalQuadratic when the
// curve is a function of that coordinate, else the crossing of the line through v nearest
// `near`. (0, 0) when there is none inside the image.
inline ImagePoint CurvePointAt(const EngineContext& ctx, const QuadCurve& curve, int axis, int v,
                               ImagePoint near) {
    if (curve.axis == axis)
        return axis == kCurveAxisX ? EvalQuadratic(ctx, v, 0, curve) : EvalQuadratic(ctx, 0, v, curve);
    return axis == kCurveAxisX ? LineQuadraticIntersection(ctx, v, near.y - 32, v, near.y, curve)
                               : LineQuadraticIntersection(ctx, near.x - 32, v, near.x, v, curve);
}

}  // namespace vistrel
