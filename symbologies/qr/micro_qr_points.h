// Point arithmetic of the Micro QR location and the edge traces: per coordinate, divisions
// truncating toward zero, products in 64 bits.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine/primitives/lines.h"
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

}  // namespace vistrel::qr_points
