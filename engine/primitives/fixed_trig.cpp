#include "engine/primitives/fixed_trig.h"

#include <cmath>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/saturate.h"
#include "engine/primitives/trig_tables.h"

namespace vistrel {

namespace {

constexpr int kTan = 0, kSin = 1, kCos = 2;
constexpr int kMaxTenths = 600;
constexpr int kMaxSlope = 1773;   // tan of row 300
constexpr int kMaxTanSlope = 11703;

// Value of a column at an angle of 2 r (+ 1 when odd) tenths: row r, or the mean of rows
// r and r + 1 for the odd tenth.
int Column(const FixedTrigTable& t, int r, bool odd, int column) {
    if (!odd) return t.Rows[r][column];
    return (t.Rows[r][column] + t.Rows[r + 1][column]) / 2;
}

}  // namespace

void FixedTrigInit(EngineContext& ctx) {
    constexpr double kPi = 3.141592654;
    FixedTrigTable& t = ctx.Stacked.Trig;
    // The angle is accumulated in 0.2-degree steps as the rows were always built; the row
    // bound keeps rounding of the sum from adding a row past 60 degrees.
    double angle = 0.0;
    for (int k = 0; k < kFixedTrigRows && angle < 60.2; ++k, angle += 0.2) {
        const double radians = angle * kPi / 180.0;
        t.Rows[k][kTan] = static_cast<int16_t>(SaturatingTrunc(std::tan(radians) * 1024.0));
        t.Rows[k][kSin] = static_cast<int16_t>(SaturatingTrunc(std::sin(radians) * 1024.0));
        t.Rows[k][kCos] = static_cast<int16_t>(SaturatingTrunc(std::cos(radians) * 1024.0));
    }
}

int FixedTrig(const EngineContext& ctx, int type, int value) {
    const FixedTrigTable& t = ctx.Stacked.Trig;
    const int64_t magnitude = std::llabs(static_cast<int64_t>(value));
    const int sign = value < 0 ? -1 : 1;
    if (type >= 0 && type <= 2) {
        if (magnitude > kMaxTenths) return kFixedTrigNone;
        const int r = static_cast<int>(magnitude / 2);
        const int v = Column(t, r, magnitude % 2 != 0, type);
        return type == kCos ? v : sign * v;
    }
    if (type < 3 || type > 5) return kFixedTrigNone;
    if (magnitude > kMaxSlope) return kFixedTrigNone;
    const int v = static_cast<int>(magnitude);
    // Binary search for the row r with tan[r] <= v < tan[r + 1] (or the exact last row).
    int lo = 0, hi = kFixedTrigRows;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (t.Rows[mid][kTan] <= v) lo = mid;
        else hi = mid;
    }
    if (t.Rows[lo][kTan] > v) return kFixedTrigNone;
    int r = lo;
    bool odd = false;
    if (t.Rows[r][kTan] != v && r + 1 < kFixedTrigRows) {
        const int pair = t.Rows[r][kTan] + t.Rows[r + 1][kTan];
        if (pair < 2 * v) ++r;
        else if (pair == 2 * v) odd = true;
    }
    if (type == 3) return sign * (2 * r + (odd ? 1 : 0));
    const int column = type == 4 ? kSin : kCos;
    const int result = Column(t, r, odd, column);
    return column == kCos ? result : sign * result;
}

int AtanDegrees(int slope) {
    const int64_t magnitude = std::llabs(static_cast<int64_t>(slope));
    const int sign = slope < 0 ? -1 : 1;
    if (magnitude > kMaxTanSlope) return sign * (kTanTableSize - 1);
    const int v = static_cast<int>(magnitude);
    int lo = 0, hi = kTanTableSize;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (TanTable[mid] <= v) lo = mid;
        else hi = mid;
    }
    int k = lo;
    // Between k and k + 1 the nearer entry wins; an exact middle goes to k + 1.
    if (TanTable[k] != v && k + 1 < kTanTableSize && TanTable[k] + TanTable[k + 1] <= 2 * v) ++k;
    return sign * k;
}

int TanDegrees(int degrees) {
    const int64_t magnitude = std::llabs(static_cast<int64_t>(degrees));
    const int k = magnitude > kTanTableSize - 1 ? kTanTableSize - 1 : static_cast<int>(magnitude);
    return degrees < 0 ? -TanTable[k] : TanTable[k];
}

}  // namespace vistrel
