#include "engine/primitives/grey_profile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "engine/context.h"
#include "engine/primitives/lines.h"
#include "engine/primitives/pixel_access.h"
#include "engine/primitives/saturate.h"
#include "engine/primitives/scan_line.h"

namespace vistrel {

namespace {

enum class Kind { None, Minimum, Maximum };

struct Extreme {
    Kind kind = Kind::None;
    int level = -255;
    int index = 0;
};

// Position in 1/16 sample of the first crossing of level t at or after sample `from` (up to
// `to`): the first sample below t (falling) or above it (rising); -1 when there is none.
// `closing` selects the form the closing edges use when the two samples are equal.
int Crossing(const uint8_t* s, int from, int to, int t, bool falling, bool closing) {
    for (int a = from; a <= to; ++a) {
        if (falling ? s[a] >= t : s[a] <= t) continue;
        const int before = a > 0 ? s[a - 1] : s[a];
        if (s[a] == before) {
            const int beyond = (falling != closing) ? t - s[a] : s[a] - t;
            return (a + beyond + 1) * 16;
        }
        return 16 * a + 16 + ((t - s[a]) * 16) / (s[a] - before);
    }
    return -1;
}

// The width list being built: widths[0 .. n), u the position of the last edge.
struct WidthList {
    int* widths;
    int capacity;
    int n = 0;
    int u = 0;

    bool Edge(int position) {
        if (position < 0 || n >= capacity) return false;
        widths[n++] = position - u;
        u = position;
        return true;
    }
    void WithdrawTwo() {
        for (int i = 0; i < 2 && n > 0; ++i) u -= widths[--n];
    }
};

// Places the falling and rising edge of the dark element between an earlier maximum, a
// minimum and a new maximum at their mid level.
bool PlaceDarkElement(const uint8_t* s, WidthList& list, const Extreme& earlier,
                      const Extreme& minimum, const Extreme& later) {
    const int t = (std::min(earlier.level, later.level) + minimum.level) / 2;
    return list.Edge(Crossing(s, earlier.index, minimum.index, t, true, false)) &&
           list.Edge(Crossing(s, minimum.index, later.index, t, false, false));
}

}  // namespace

int ScanLineSetup(EngineContext& ctx, int x1, int y1, int x2, int y2) {
    ScanProfile& p = ctx.Profile;
    p.Count = 0;
    const ImageGeometry& g = ctx.Geometry;
    const int64_t w32 = static_cast<int64_t>(g.ImageWidth) * 32, h32 = static_cast<int64_t>(g.ImageHeight) * 32;
    if (x1 < 0 || y1 < 0 || x2 < 0 || y2 < 0 || x1 >= w32 || x2 >= w32 || y1 >= h32 || y2 >= h32)
        return 0;
    const int X1 = x1 / 32, Y1 = y1 / 32, X2 = x2 / 32, Y2 = y2 / 32;
    const int ax = std::abs(X2 - X1), ay = std::abs(Y2 - Y1);
    if (ax == 0 && ay == 0) return 0;
    const bool yMajor = ax < ay;
    const float ratio = yMajor ? static_cast<float>(X2 - X1) / static_cast<float>(Y2 - Y1)
                               : static_cast<float>(Y2 - Y1) / static_cast<float>(X2 - X1);
    DirectionSet& set = yMajor ? ctx.Direction.YMajor : ctx.Direction.XMajor;
    set.Tan = SaturatingTrunc(ratio * 1024.0f);
    const float q = static_cast<float>(set.Tan) / 1024.0f;
    const float v = std::sqrt(q * q + 1.0f);
    set.Cos = SaturatingTrunc(1024.0f / v);
    set.Sin = SaturatingTrunc(q / v * 1024.0f);
    const int direction = (yMajor ? Y2 < Y1 : X2 < X1) ? -1 : 1;
    p.Count = SampleScanLine(ctx, yMajor ? kScanAxisColumns : kScanAxisRows, direction, Y1, X1,
                             yMajor ? ay : ax, ctx.Linear.ScanGrey.get(), ctx.Linear.ScanGrey.size);
    return p.Count;
}

int ScanProfileStatistics(EngineContext& ctx, int& contrast, int& imbalance, int& darkLevel,
                          int& lightLevel, int& runs, int& largest) {
    const int count = ctx.Profile.Count;
    WorkBuffer<int16_t>& d = ctx.Linear.ScanDerivative;
    if (count <= 0 || static_cast<size_t>(count) > d.size ||
        static_cast<size_t>(count) > ctx.Linear.ScanGrey.size)
        return 0;
    const int b = ProfileStatistics(ctx.Linear.ScanGrey.get(), count, d.get(), contrast, imbalance,
                                    darkLevel, lightLevel, runs, largest);
    if (b > 0 && static_cast<size_t>(count) < d.size) d[count] = 0;
    return b;
}

int FindFirstEdge(EngineContext& ctx, int minimumAmplitude, int& noise) {
    const int count = ctx.Profile.Count;
    noise = 0;
    if (count <= 0 || static_cast<size_t>(count) > ctx.Linear.ScanGrey.size) return 0;
    return FindLeftQuietZone(ctx.Linear.ScanGrey.get(), count, minimumAmplitude, noise);
}

int ScanLineEdges(EngineContext& ctx, int mode, int* widths, int capacity) {
    int contrast, imbalance, darkLevel, lightLevel, runs, largest;
    if (ScanProfileStatistics(ctx, contrast, imbalance, darkLevel, lightLevel, runs, largest) == 0)
        return 0;
    const int T = (mode == 0 || mode == 9) ? 15 : 20;
    int noise = 0;
    const int c = mode == 0 ? FindFirstEdge(ctx, 15, noise) : 0;
    const int count = ctx.Profile.Count;
    if (count < c + 1) return 0;
    const uint8_t* s = ctx.Linear.ScanGrey.get();
    const int16_t* D = ctx.Linear.ScanDerivative.get();
    auto slope = [&](int i) { return i < count ? static_cast<int>(D[i]) : 0; };

    WidthList list{widths, capacity};
    Extreme last, previous;           // the last two accepted extremes
    Extreme placedEarlier, placedMin; // the dark element whose edges the last maximum placed
    bool placed = false;
    for (int i = c + 1; i <= count; ++i) {
        const int d0 = slope(i - 1), d1 = slope(i);
        Kind kind;
        if (d0 >= 0 && d1 < 0) kind = Kind::Maximum;
        else if (d0 < 0 && d1 >= 0) kind = Kind::Minimum;
        else continue;
        const int g = s[i - 1];
        const bool examined = last.kind == Kind::Maximum || g > darkLevel || g < last.level;
        const bool accepted = examined &&
                              (last.kind == Kind::Minimum || g < lightLevel || g > last.level) &&
                              std::abs(last.level - g) > T;
        if (!accepted) continue;
        const Extreme here{kind, g, i - 1};
        if (kind == last.kind) {
            // A deeper minimum or a higher maximum in a row replaces the one before.
            if (kind == Kind::Minimum && g < last.level) last = here;
            if (kind == Kind::Maximum && g > last.level) {
                last = here;
                if (placed) {
                    list.WithdrawTwo();
                    if (!PlaceDarkElement(s, list, placedEarlier, placedMin, last)) return 0;
                }
            }
            continue;
        }
        placed = false;
        if (kind == Kind::Maximum && last.kind == Kind::Minimum && previous.kind == Kind::Maximum) {
            if (!PlaceDarkElement(s, list, previous, last, here)) return 0;
            placedEarlier = previous;
            placedMin = last;
            placed = true;
        }
        previous = last;
        last = here;
    }
    if (list.n == 0) return 0;

    // Close the profile at the mean level of the last two extremes.
    const int l = (last.level + previous.level) / 2;
    const int end = count - 1, trailing = count * 16;
    if (last.kind == Kind::Minimum) {
        if (!list.Edge(Crossing(s, previous.index, last.index, l, true, true))) return 0;
        if (l < s[end] && !list.Edge(Crossing(s, last.index, end, l, false, true))) return 0;
    } else if (s[end] < l) {
        if (!list.Edge(Crossing(s, last.index, end, l, true, true))) return 0;
    }
    if (!list.Edge(trailing)) return 0;
    return list.n;
}

int EdgeStrengthAlongLine(EngineContext& ctx, int x1, int y1, int x2, int y2, int module,
                          int percent, int alternate) {
    const int g = PointDistance(x1, y1, x2, y2);
    if (g <= 0) return kEdgeStrengthNone;
    const int64_t pitch = std::max<int64_t>(static_cast<int64_t>(module) * percent / 100, 32);
    const int n = static_cast<int>(std::min<int64_t>(g / pitch, 500));
    const int r = std::max(module / 5, 16);
    const int64_t dx = static_cast<int64_t>(x2) - x1, dy = static_cast<int64_t>(y2) - y1;
    const float fr = static_cast<float>(r), fg = static_cast<float>(g);
    const int64_t ox = SaturatingTrunc(fr * static_cast<float>(dy) / fg);
    const int64_t oy = SaturatingTrunc(fr * static_cast<float>(dx) / fg);
    const int64_t ax = x1 + ox, ay = y1 - oy, bx = x1 - ox, by = y1 + oy;
    const ImageGeometry& geo = ctx.Geometry;
    auto inside = [&](int64_t px, int64_t py) {
        return px >= 0 && py >= 0 && px < geo.ImageWidth && py < geo.ImageHeight;
    };
    // Sample t (t = 0, 1, ... for the samples taken) lies t x (dx, dy) / n (truncated) from
    // both starts. The pixels (by floor division, so points left of or above the image stay
    // outside) move monotonically with t: the first and the last samples decide whether all
    // lie in the image.
    int samples = n;
    if (alternate) {
        samples = 0;
        for (int i = 1; i <= n; ++i) samples += (i / 20) % 2 != 0 ? 0 : 1;
    }
    if (samples > 0) {
        const int64_t lx = (samples - 1) * dx / n, ly = (samples - 1) * dy / n;
        if (!inside(ax >> 5, ay >> 5) || !inside(bx >> 5, by >> 5) || !inside((ax + lx) >> 5, (ay + ly) >> 5) ||
            !inside((bx + lx) >> 5, (by + ly) >> 5))
            return kEdgeStrengthNone;
    }
    int64_t across = 0, along = 0;
    int previous = 0;
    const GreyRows grey = GreyRows::OrDark(ctx);
    auto walk = [&](auto read, auto skips) {
        SteppedQuotient stepX(dx, std::max(n, 1)), stepY(dy, std::max(n, 1));
        for (int i = 1; i <= n; ++i) {
            if (skips && (i / 20) % 2 != 0) continue;
            const int64_t sx = stepX.Value(), sy = stepY.Value();
            stepX.Next(), stepY.Next();
            const int64_t pax = (ax + sx) >> 5, pay = (ay + sy) >> 5;
            const int64_t pbx = (bx + sx) >> 5, pby = (by + sy) >> 5;
            const int gA = read(static_cast<int>(pax), static_cast<int>(pay));
            const int gB = read(static_cast<int>(pbx), static_cast<int>(pby));
            across += std::abs(gA - gB);
            along += std::abs(gA - previous);
            previous = gA;
        }
    };
    // The samples lie in the image: where it is below the reader's limits they are read
    // without the bounds checks.
    // `skips` is a constant of each walk, so the common walk without skipped runs tests nothing.
    const auto within = [&](int x, int y) { return grey.Within(x, y); };
    const bool holds = grey.Holds(geo.ImageWidth - 1, geo.ImageHeight - 1);
    if (holds && !alternate)
        walk(within, std::false_type{});
    else if (holds)
        walk(within, std::true_type{});
    else
        walk(grey, alternate != 0);
    if (along <= 200) return kEdgeStrengthNone;
    return ClampToInt(across * 1024 / along);
}

}  // namespace vistrel
