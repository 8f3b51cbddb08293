// Conversions to int that never overflow: every float-to-int conversion of a value that
// may be non-finite or out of range goes through these.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

namespace vistrel {

// Truncates toward zero; NaN gives 0, values beyond int's range give its nearest limit.
inline int SaturatingTrunc(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// Rounds to nearest, halves up (floor(v + 0.5)), saturated like SaturatingTrunc.
inline int SaturatingRound(double v) { return SaturatingTrunc(std::floor(v + 0.5)); }

// A 64-bit integer clamped to int's range.
inline int ClampToInt(int64_t v) {
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// a x b in 64 bits; false (out untouched) when the product does not fit.
inline bool CheckedMultiply(int64_t a, int64_t b, int64_t& out) {
    if (a != 0 && b != 0) {
        const int64_t limit = std::numeric_limits<int64_t>::max();
        const uint64_t ua = a < 0 ? 0 - static_cast<uint64_t>(a) : static_cast<uint64_t>(a);
        const uint64_t ub = b < 0 ? 0 - static_cast<uint64_t>(b) : static_cast<uint64_t>(b);
        if (ua > static_cast<uint64_t>(limit) / ub) return false;
    }
    out = a * b;
    return true;
}

}  // namespace vistrel
