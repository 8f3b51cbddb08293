#include "symbologies/qr/timing/qr_timing_edges.h"

#include <cmath>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/grey_profile.h"
#include "engine/primitives/pixel_access.h"
#include "engine/primitives/saturate.h"
#include "symbologies/qr/qr_points.h"

namespace vistrel {

namespace {

constexpr int kNoScore = 999999;
constexpr int kMaxSweepCandidates = 96;
constexpr int kTimingWidthCapacity = 256;

// y of the line a-b at x (a.y for a vertical line), and x at y.
int LineYAtX(ImagePoint a, ImagePoint b, int64_t x) {
    if (b.x == a.x) return a.y;
    return ClampToInt(a.y + (x - a.x) * (int64_t{b.y} - a.y) / (int64_t{b.x} - a.x));
}
int LineXAtY(ImagePoint a, ImagePoint b, int64_t y) {
    if (b.y == a.y) return a.x;
    return ClampToInt(a.x + (y - a.y) * (int64_t{b.x} - a.x) / (int64_t{b.y} - a.y));
}

// Where the line from s through p crosses x = 0 or y = 0 (the border p lies beyond).
ImagePoint OntoLowBorder(ImagePoint s, ImagePoint p) {
    return p.x < p.y ? ImagePoint{0, LineYAtX(s, p, 0)} : ImagePoint{LineXAtY(s, p, 0), 0};
}
// The same with x = xMax or y = yMax.
ImagePoint OntoHighBorder(ImagePoint s, ImagePoint p, int xMax, int yMax) {
    return int64_t{p.x} - xMax > int64_t{p.y} - yMax ? ImagePoint{xMax, LineYAtX(s, p, xMax)}
                                                     : ImagePoint{LineXAtY(s, p, yMax), yMax};
}

// base + k s per coordinate.
ImagePoint Stepped(ImagePoint base, ImagePoint s, int k) { return PtAdd(base, PtScale(s, k)); }

}  // namespace

int QrTransitionRate(EngineContext& ctx, ImagePoint start, ImagePoint end, int n) {
    if (n < 1) return 0;
    const int64_t w32 = int64_t{ctx.Geometry.ImageWidth} * 32;
    const int64_t h32 = int64_t{ctx.Geometry.ImageHeight} * 32;
    const int64_t dx = int64_t{end.x} - start.x, dy = int64_t{end.y} - start.y;
    const int64_t samples = 2 * int64_t{n};
    int previous = 1, changes = 0;
    // The start is read twice; the last sample lies two steps short of the end.
    for (int64_t k = 0; k < samples; ++k) {
        const int64_t step = k == 0 ? 0 : k - 1;
        const int64_t x = start.x + step * dx / samples, y = start.y + step * dy / samples;
        if (x < 0 || x > w32 || y < 0 || y > h32) break;
        const int colour = BinaryAtNotBelow(ctx, static_cast<int>(x / 32), static_cast<int>(y / 32));
        if (colour != previous) ++changes;
        previous = colour;
    }
    return changes * 100 / n;
}

int QrOuterEdgeLine(EngineContext& ctx, ImagePoint p, ImagePoint e, ImagePoint v, int n, ImagePoint& out) {
    const int xMax = ctx.Geometry.LastColumn32, yMax = ctx.Geometry.LastRow32;
    // The far end, moved along the line from p onto the image border when outside.
    ImagePoint f = e;
    if (e.x > xMax || e.y > yMax) f = OntoHighBorder(p, e, xMax, yMax);
    if (e.x < 0 || e.y < 0) f = OntoLowBorder(p, e);

    const float fx = static_cast<float>(v.x), fy = static_cast<float>(v.y);
    const int length = SaturatingTrunc(std::sqrt(fx * fx + fy * fy));
    // Sweep step: a 24th of the side vector, at least one pixel along its major axis.
    ImagePoint s{v.x / 24, v.y / 24};
    if (std::abs(s.x) < 32 && std::abs(s.y) < 32) {
        if (std::abs(s.y) < std::abs(s.x))
            s = {32, static_cast<int>(int64_t{v.y} * 32 / v.x)};
        else if (v.y != 0)
            s = {static_cast<int>(int64_t{v.x} * 32 / v.y), 32};
        else
            s = {32, 0};
    }

    // Coarse sweep: the line must lie on symbol modules while the line a sixth of the side
    // further out lies in the quiet zone.
    const ImagePoint outward = PtDivide(v, 6);
    const ImagePoint sweepStart = Stepped(f, s, -24);
    int firstHit = -1, lastHit = -1;
    for (int i = 0; i < 12; ++i) {
        const ImagePoint t = Stepped(sweepStart, s, 4 * i);
        const int inner = QrTransitionRate(ctx, p, t, n);
        const int outer = QrTransitionRate(ctx, PtAdd(p, outward), PtAdd(t, outward), n);
        if (inner > 20 && outer < 15) {
            if (firstHit < 0) firstHit = i;
            lastHit = i;
        }
    }
    ImagePoint fineStart = sweepStart;
    int count = 48;
    if (firstHit >= 0) {
        fineStart = Stepped(sweepStart, s, 4 * firstHit - 4);
        count = 4 * (lastHit - firstHit) + 8;
    }

    // Fine search: the line whose two flanks lie in one module row scores lowest.
    const int percent = n <= 45 ? 25 : 33;
    int best = kOuterEdgeNoScore;
    out = f;
    for (int i = 0; i < count; ++i) {
        const ImagePoint t = Stepped(fineStart, s, i);
        const int score = EdgeStrengthAlongLine(ctx, p.x, p.y, t.x, t.y, length / 6, percent, 0);
        if (score < best) {
            best = score;
            out = t;
        }
    }
    return best;
}

ImagePoint ExtendSegment(ImagePoint p, ImagePoint q) {
    const int d = PtDistance(p, q);
    if (p.x == q.x) return {p.x, ClampToInt(2 * int64_t{q.y} - p.y)};
    const float m = static_cast<float>(int64_t{q.y} - p.y) / static_cast<float>(int64_t{q.x} - p.x);
    const float g = static_cast<float>(d) / std::sqrt(m * m + 1.0f);
    const double along = q.x > p.x ? static_cast<double>(g) : -static_cast<double>(g);
    const int x = SaturatingTrunc(q.x + along);
    const int y = SaturatingTrunc((static_cast<double>(x) - q.x) * m + q.y);
    return {x, y};
}

int QrEdgeLineByTiming(EngineContext& ctx, ImagePoint s, ImagePoint m, ImagePoint p, ImagePoint& out, int n,
                       int h, int flag) {
    out = m;
    if (h < 1) return kNoScore;
    if (flag == 1 && n < 97) p = PtMid(m, p);
    ImagePoint r = ExtendSegment(p, m);

    // Bring the sweep inside the image; each fix moves the whole segment p, m, r.
    const int xMax = ctx.Geometry.LastColumn32, yMax = ctx.Geometry.LastRow32;
    const ImagePoint entry = p;
    auto moveByP = [&](ImagePoint moved) {
        m = PtAdd(m, PtSub(moved, p));
        p = moved;
        r = ExtendSegment(p, m);
    };
    if (p.x < 0 || p.y < 0) moveByP(OntoLowBorder(s, p));
    if (entry.x > xMax || entry.y > yMax) moveByP(OntoHighBorder(s, p, xMax, yMax));
    // The far end's fixes both start from the segment as the first two left it; the upper
    // one wins when both apply.
    ImagePoint fixedP = p, fixedM = m, fixedR = r;
    auto moveByR = [&](ImagePoint moved) {
        fixedM = PtAdd(m, PtSub(moved, r));
        fixedR = moved;
        fixedP = ExtendSegment(moved, fixedM);
    };
    if (r.x < 0 || r.y < 0) moveByR(OntoLowBorder(s, r));
    if (r.x > xMax || r.y > yMax) moveByR(OntoHighBorder(s, r, xMax, yMax));
    p = fixedP;
    m = fixedM;
    r = fixedR;

    const int percent = n <= 45 ? 15 : 30;
    const int module = PtDistance(m, p) / h;
    const int alternate = n > 45 ? 1 : 0;
    const int count = 8 * h < kMaxSweepCandidates ? 8 * h : kMaxSweepCandidates;
    int xs[kMaxSweepCandidates], ys[kMaxSweepCandidates], scores[kMaxSweepCandidates];
    PointsBetween(p.x, p.y, r.x, r.y, count, xs, ys);
    auto score = [&](int i) {
        return EdgeStrengthAlongLine(ctx, s.x, s.y, xs[i], ys[i], module, percent, alternate);
    };

    // Every other candidate first, then the two neighbours of the winner.
    int best = count / 2, bestScore = kNoScore;
    for (int i = 0; i <= count - 2; i += 2) {
        scores[i] = score(i);
        if (scores[i] < bestScore) {
            bestScore = scores[i];
            best = i;
        }
    }
    const int before = best > 0 ? score(best - 1) : kNoScore;
    const int after = best + 1 < count ? score(best + 1) : kNoScore;
    if (before < after && before < bestScore) {
        --best;
        bestScore = before;
    } else if (after < before && after < bestScore) {
        ++best;
        bestScore = after;
    }
    out = {xs[best], ys[best]};
    return bestScore;
}

int QrCountTimingModules(EngineContext& ctx, ImagePoint s, ImagePoint e, ImagePoint v, ImagePoint& last) {
    last = s;
    const int g = PtDistance(s, e);
    if (g == 0) return 0;
    const float fx = static_cast<float>(v.x), fy = static_cast<float>(v.y);
    const float length = std::sqrt(fx * fx + fy * fy);
    // The count starts one finder side beyond s.
    const ImagePoint s0{SaturatingTrunc(s.x + length * static_cast<float>(int64_t{e.x} - s.x) / g),
                        SaturatingTrunc(s.y + length * static_cast<float>(int64_t{e.y} - s.y) / g)};
    // Two module widths in the width unit (1/16 sample) equal one module in 1/32 px.
    float u = length / 6.0f;

    int w[kTimingWidthCapacity];
    int nw = 0;
    if (ScanLineSetup(ctx, s0.x, s0.y, e.x, e.y) > 0) nw = ScanLineEdges(ctx, 0, w, kTimingWidthCapacity);
    if (nw == 0) return 0;
    auto fail = [&]() {
        last = {0, 0};
        return 0;
    };
    if (u == 0.0f) {
        if (nw < 3) return fail();
        u = static_cast<float>(w[1] + w[2]);
    }
    // Modules skipped before the first dark element (the margin beyond one and a half).
    const int skipped = SaturatingTrunc((4.0f * w[0] - 64.0f) / u - 3.0f);
    const int gap = skipped >= 0 ? 2 * ((skipped + 2) / 4) : 0;
    if (gap > 8 || nw / 2 <= 1) return fail();

    // Dark and light pairs, each within 77 % to 130 % of the one before.
    float previous = u;
    int v16 = w[0], lastPair = 0;
    for (int i = 1; i < nw / 2; ++i) {
        const int k = w[2 * i - 1] + w[2 * i];
        if (77 * k / 100 > previous || 13 * k / 10 < previous) break;
        v16 += k;
        previous = static_cast<float>(k);
        lastPair = 2 * i;
    }
    if (lastPair == 0) return fail();
    // The centre of the last dark module counted (the widths carry a one-sample offset).
    const int64_t t = 2 * (int64_t{v16} - w[lastPair - 1] / 2 - w[lastPair] - 16);
    last = PtAlong(s0, PtAdd(s0, PtSub(e, s)), t, g);
    return gap + lastPair - 1;
}

}  // namespace vistrel
