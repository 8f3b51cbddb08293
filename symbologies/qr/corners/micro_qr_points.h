// Point arithmetic of the Micro QR location and the edge traces: per coordinate, divisions
// truncating toward zero, products in 64 bits.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/lines.h"
#include "engine/primitives/pixel_access.h"
#include "engine/primitives/saturate.h"

namespace vistrel::qr_points {

inline ImagePoint Add(ImagePoint a, ImagePoint b) { return {a.x + b.x, a.y + b.y}; }
inline ImagePoint Sub(ImagePoint a, ImagePoint b) { return {a.x - b.x, a.y - b.y}; }
// a x k / d per coordinate (d != 0).
inline ImagePoint MulDiv(ImagePoint a, int64_t k, int64_t d) {
    return {ClampToInt(a.x * k / d), ClampToInt(a.y * k / d)};
}
inline ImagePoint Div(ImagePoint a, int d) { return MulDiv(a, 1, d); }
inline ImagePoint Scale(ImagePoint a, int k) {
    return {ClampToInt(int64_t{a.x} * k), ClampToInt(int64_t{a.y} * k)};
}
inline bool Same(ImagePoint a, ImagePoint b) { return a.x == b.x && a.y == b.y; }
inline int MaxAbs(ImagePoint a) { return std::max(std::abs(a.x), std::abs(a.y)); }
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

}  // namespace vistrel::qr_points
