/*
 * Finds border points by sorting light and dark reads beside an expected line into cases, then
 * placing the crossing from grey values. QrSelectFinderCorners derives an edge from one finder's
 * corners and passes it to QrTraceBorder, which walks it in segments, each aimed from the point
 * before. QrTraceBorderSteps instead scans pairs laid across a band and settles on one point. Both
 * classify with QrPixelBounded, where a pixel outside the image counts as dark, and both treat (0,
 * 0) from a grey search as nothing found.
 */
#include "symbologies/qr/curvature/qr_curvature_borders.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/pixel_access.h"
#include "symbologies/qr/qr_points.h"

namespace vistrel {

namespace {

constexpr int kSegmentPoints = 36;
constexpr int kFirstProbe = 14;  // only the far part of each segment is probed
// Segments that find no border point still advance; a trace ends after this many at most.
constexpr int kMaxSegments = 4 * kQrTracePoints;
constexpr int kLight = 255;

bool InsidePixels(const EngineContext& ctx, int64_t px, int64_t py) {
    return px >= 0 && py >= 0 && px < ctx.Geometry.ImageWidth && py < ctx.Geometry.ImageHeight;
}

int FloatLength(int64_t dx, int64_t dy) {
    const float fx = static_cast<float>(dx), fy = static_cast<float>(dy);
    return SaturatingTrunc(std::sqrt(fx * fx + fy * fy));
}

// Three consecutive hits of a pattern; the index of the middle one when they complete.
struct Run3 {
    int count = 0;
    // Stays true as a run grows past three: hits at k = 4 to 7 complete at 6 and again at 7, with
    // middles 5 and 6.
    bool Step(bool hit) {
        count = hit ? count + 1 : 0;
        return count >= 3;
    }
};

}  // namespace

int QrPixelBounded(const EngineContext& ctx, int x, int y, int value, int mode) {
    const int px = x / 32, py = y / 32;
    if (!InsidePixels(ctx, px, py)) return 0;
    return mode == 1 ? BinaryAtThreshold(ctx, px, py, value) : BinaryAtOffset(ctx, px, py, value);
}

// Samples a pixel apart along the longer axis and keeps the earliest of equally strong steps. From
// (320, 320) to (640, 480) it takes 11 samples, the first at (352, 336), since y gains 32 * 160 /
// 320 = 16.
ImagePoint QrFirstDarkRunY(const EngineContext& ctx, ImagePoint p, ImagePoint q, int direction) {
    const int64_t dx = int64_t{q.x} - p.x, dy = int64_t{q.y} - p.y;
    const bool alongX = std::llabs(dx) > std::llabs(dy);
    const int64_t dMajor = alongX ? dx : dy, dMinor = alongX ? dy : dx;
    const int64_t span = std::llabs(dMajor), sign = dMajor < 0 ? -1 : 1;
    const int64_t steps = span / 32 + 1;  // one step beyond q
    int previous = GreyAt(ctx, p.x / 32, p.y / 32);
    int best = 0;
    ImagePoint found{};
    for (int64_t k = 1; k <= steps; ++k) {
        const int64_t major = (alongX ? p.x : p.y) + sign * 32 * k;
        const int64_t minor = (alongX ? p.y : p.x) + (span != 0 ? 32 * k * dMinor / span : 0);
        const int64_t x = alongX ? major : minor, y = alongX ? minor : major;
        // A pixel outside the image repeats the sample before it.
        int current = previous;
        if (InsidePixels(ctx, x / 32, y / 32))
            current = GreyAt(ctx, static_cast<int>(x / 32), static_cast<int>(y / 32));
        const int step = direction == 0 ? current - previous : previous - current;
        if (step > best) {
            best = step;
            found = {ClampToInt(x), ClampToInt(y)};
        }
        previous = current;
    }
    return found;
}

// Only the longer axis is walked, the other coordinate staying at p's, and the dark level is the
// middle between the stretch's own darkest and lightest samples.
ImagePoint QrFirstDarkRunX(const EngineContext& ctx, ImagePoint p, ImagePoint q, int e) {
    const bool alongX = std::llabs(int64_t{p.x} - q.x) > std::llabs(int64_t{p.y} - q.y);
    const int64_t extent = alongX ? int64_t{q.x} - p.x : int64_t{q.y} - p.y;
    const int count = static_cast<int>(std::llabs(extent) / 32);
    const int sign = extent < 0 ? -1 : 1;
    const int fixed = (alongX ? p.y : p.x) / 32, start = (alongX ? p.x : p.y) / 32;
    auto grey = [&](int i) {
        const int v = start + sign * i;
        return static_cast<int>(alongX ? GreyAt(ctx, v, fixed) : GreyAt(ctx, fixed, v));
    };
    if (count == 0) return {};
    int darkest = 255, lightest = 0;
    for (int i = 0; i < count; ++i) {
        darkest = std::min(darkest, grey(i));
        lightest = std::max(lightest, grey(i));
    }
    const int m = (darkest + lightest) / 2;
    // A sample equal to m is dark along x but not along y. Either way the sample before a run is
    // brighter than the one opening it, so the interpolation does not divide by zero.
    auto dark = [&](int v) { return alongX ? v <= m : v < m; };

    // The run's start and length in 1/32 px, its edges interpolated at the mid level.
    bool inRun = false;
    int64_t o = 0, t = 0;
    int previous = 0;
    const int passes = alongX ? count : count + 2;
    for (int i = 0; i < passes; ++i) {
        const int v = grey(i);
        if (!inRun) {
            if (dark(v)) {
                const int64_t at = 32 * int64_t{i};
                // o is the part of the last pixel step that is already dark: with previous 200, v
                // 40 and m 120 it is 32 * 80 / 160 = 16, so the run begins 16 units before this
                // sample. Without a brighter sample to interpolate from, a whole pixel is taken.
                o = i == 0 || previous == 0 ? 32 : 32 * (m - v) / (previous - v);
                t = i == 0 || previous == 0 ? at - 32 : at - o;
                inRun = true;
            }
        } else if (v > m) {
            o += 32 * (m - previous) / (v - previous);
            if (!(4 * int64_t{e} / 10 < o && o < 16 * int64_t{e} / 10)) return {};
            break;
        } else if (dark(v)) {
            o += 32;
        }
        previous = v;
    }
    if (o <= 0) return {};
    const int64_t offset = sign * (t + o / 2);
    return alongX ? ImagePoint{ClampToInt(p.x + offset), p.y} : ImagePoint{p.x, ClampToInt(p.y + offset)};
}

// Each segment is classified, its border point located and stored, and the next segment aimed from
// it; a segment without a point moves on and stores nothing. At most one point is added per
// segment, so the loop's test on count keeps out within kQrTracePoints.
int QrTraceBorder(EngineContext& ctx, const QrEdgeDescriptor& edge, ImagePoint* out, int a, int value,
                  int cont, int pixmode, int yMajor) {
    const ImagePoint s = edge.Step;
    auto read = [&](ImagePoint p) { return QrPixelBounded(ctx, p.x, p.y, value, pixmode); };
    auto major = [&](ImagePoint p) { return int64_t{yMajor ? p.y : p.x}; };
    const int64_t travel = major(edge.FarEnd) >= major(edge.Start) ? 1 : -1;
    out[0] = edge.Start;
    int count = 1;
    ImagePoint p = edge.Start, r = edge.FirstTarget;
    for (int segment = 0; segment < kMaxSegments && count < kQrTracePoints; ++segment) {
        int xs[kSegmentPoints], ys[kSegmentPoints];
        PointsBetween(p.x, p.y, r.x, r.y, kSegmentPoints, xs, ys);
        // O: the line on the border's dark modules with light outside; L: the line just
        // outside with the modules one step in; M: the border lies beyond the line.
        int o = -1, l = -1, m = -1, runO = 0, runL = 0;
        bool previousOuterDark = false;
        for (int i = kFirstProbe; i < kSegmentPoints; ++i) {
            const ImagePoint pt{xs[i], ys[i]};
            const int outer = read(PtAdd(pt, s)), on = read(pt), inner = read(PtSub(pt, s));
            const bool outerDark = outer == 0;
            // Two samples in a row must be dark one module out, with light a module further at the
            // second. Later hits overwrite earlier ones, so the hit farthest along the segment is
            // used. Once m is set, o and l are no longer updated.
            if (outerDark && previousOuterDark && read(PtAdd(pt, PtScale(s, 2))) == kLight) m = i;
            if (m < 0) {
                runO = outer == kLight && on == 0 ? runO + 1 : 0;
                if (runO == 2) {
                    o = i;
                    runO = 0;
                }
            }
            if (m < 0 && o < 0) {
                runL = outer == kLight && on == kLight && inner == 0 ? runL + 1 : 0;
                if (runL == 2) {
                    l = i;
                    runL = 0;
                }
            }
            previousOuterDark = outerDark;
        }

        ImagePoint x = r;
        // The outermost border wins: when dark modules lie beyond the line, those on the line are
        // interior ones and o would place the border too far in.
        const int chosen = m >= 0 ? m : o >= 0 ? o : l;
        if (chosen >= 0) {
            const ImagePoint q = PtMid({xs[chosen - 1], ys[chosen - 1]}, {xs[chosen], ys[chosen]});
            // The search covers one module and starts on the dark side: s to 2s for m, 0 to s for
            // o, -s to 0 for l. The border is therefore a rise in each case.
            const ImagePoint from = m >= 0 ? PtAdd(q, s) : o >= 0 ? q : PtSub(q, s);
            const ImagePoint to = m >= 0 ? PtAdd(q, PtScale(s, 2)) : o >= 0 ? PtAdd(q, s) : q;
            const ImagePoint rise = QrFirstDarkRunY(ctx, from, to, 0);
            if (!PtEqual(rise, ImagePoint{})) {
                x = PtSub(rise, PtDivide(s, 2));  // half a module back onto the border modules
                out[count++] = x;
            }
        }

        // The next segment continues from x away from the reference point.
        const ImagePoint reference = cont == 1 ? out[0] : ImagePoint{xs[0], ys[0]};
        const int d = FloatLength(int64_t{x.x} - reference.x, int64_t{x.y} - reference.y);
        // Without a usable direction the segment just walked is repeated beyond its end: a p at
        // 100 and an r at 400 give the next r at 700.
        if (d > 0 && x.x != 0) {
            p = x;
            r = PtAlong(x, PtAdd(x, PtSub(x, reference)), a, d);
        } else {
            const ImagePoint next = PtSub(PtScale(r, 2), p);
            p = r;
            r = next;
        }
        // This test follows the storing, so the last point in out may lie past FarEnd: with travel
        // 1 and FarEnd at 6400, a point found at 6410 ends the trace but is kept.
        if ((major(x) - major(edge.FarEnd)) * travel > 0 || !PtInsideImageSpan(ctx, x)) break;
    }
    return count;
}

int QrSelectFinderCorners(EngineContext& ctx, int type, int* xs, int* ys, int cont, int pixmode) {
    if (type < 0 || type > 5) return -1;
    const QrFinderCornerSet* sets = ctx.Qr.QrFinderCornerSets.Sets;
    // Per type: the finder, its outer corner u, the next corner g along the edge and the
    // corner e opposite g across the finder.
    static constexpr int kFinder[6] = {0, 0, 2, 1, 1, 2};
    static constexpr int kCorners[6][3] = {{0, 1, 2}, {0, 3, 2}, {1, 0, 3}, {3, 0, 1}, {3, 2, 1}, {1, 2, 3}};
    const QrFinderCornerSet& f = sets[kFinder[type]];
    const ImagePoint u = f.Corners[kCorners[type][0]], g = f.Corners[kCorners[type][1]];
    const ImagePoint e = f.Corners[kCorners[type][2]];
    const int value = type >= 4 && pixmode == 0 ? f.Offset : f.Threshold;
    const int n = ctx.Symbol.SymbolSize;
    const int k = ctx.Symbol.SymbolVersion <= 2 ? 1 : 2;

    // A finder side counts as six modules, so for n = 21 a side of 192 units is stretched to 672.
    // Types 4 and 5 in mode 0 instead complete a parallelogram, laying the opposite edge's vector,
    // taken from finder 0's outer corner, off from u.
    ImagePoint far = PtAdd(u, PtDivide(PtScale(PtSub(g, u), n), 6));
    const ImagePoint topLeft = sets[0].Corners[0];
    if (type == 4 && pixmode == 0) far = PtAdd(u, PtSub(sets[2].Corners[1], topLeft));
    if (type == 5 && pixmode == 0) far = PtAdd(u, PtSub(sets[1].Corners[3], topLeft));
    const ImagePoint middle = PtMid(u, far);
    // g - u gives the edge's direction, and g - e, pointing away from the finder's opposite
    // corner, gives the outward step of one module.
    const QrEdgeDescriptor edge{g, PtAdd(g, PtScale(PtSub(g, u), k)), PtDivide(PtSub(g, e), 6), far};
    const int yMajor =
        int64_t{k} * std::llabs(int64_t{g.y} - u.y) >= int64_t{k} * std::llabs(int64_t{u.x} - g.x);

    ImagePoint traced[kQrTracePoints];
    const int count = QrTraceBorder(ctx, edge, traced, k * PtDistance(g, u), value, cont, pixmode, yMajor);
    if (count < 2) return -1;
    auto major = [&](ImagePoint p) { return int64_t{yMajor ? p.y : p.x}; };
    // The trace's start is returned separately, so the search begins at 1. With only two points
    // traced, the nearest and the last are the same point and both output slots hold it.
    int nearest = -1;
    int64_t best = int64_t{ctx.Geometry.LastColumn32};
    for (int i = 1; i < count; ++i) {
        const int64_t off = std::llabs(major(traced[i]) - major(middle));
        if (off < best) {
            best = off;
            nearest = i;
        }
    }
    if (nearest < 0) return -1;
    const ImagePoint points[4] = {u, traced[0], traced[nearest], traced[count - 1]};
    for (int i = 0; i < 4; ++i) {
        xs[i] = points[i].x;
        ys[i] = points[i].y;
    }
    return 0;
}

ImagePoint QrTraceBorderSteps(EngineContext& ctx, const ImagePoint* outer, const ImagePoint* inner, int e,
                              int n, int axis) {
    if (n < 1) return {};
    const int offset = ctx.Blocks.BinaryOffset;
    auto light = [&](ImagePoint p) { return QrPixelBounded(ctx, p.x, p.y, offset, 0) == kLight; };
    auto along = [&](ImagePoint p) { return int64_t{axis == 1 ? p.y : p.x}; };
    const int64_t middle = (along(outer[0]) + along(outer[n - 1])) / 2;
    auto beyond = [&](int k) { return PtAdd(outer[k], PtDivide(PtSub(outer[k], inner[k]), 2)); };

    // A: the border module between light on both sides; B: light outside, dark half a step in
    // (nearest the middle); C: dark outside with light beyond; D: the border a module in.
    Run3 runA, runB, runC, runD;
    int a = -1, b = -1, c = -1, dIndex = -1, furtherC = 0;
    int64_t bestB = 0;
    for (int k = 0; k < n; ++k) {
        const bool o = light(outer[k]), mi = light(PtMid(outer[k], inner[k])), in = light(inner[k]);
        if (runA.Step(o && !mi && in) && a < 0) a = k - 1;
        if (runB.Step(o && !mi)) {
            // Every middle of a long run is weighed here and the one nearest the band's middle
            // kept, whereas the other cases keep their first.
            const int64_t f = std::llabs(along(outer[k - 1]) - middle);
            if (b < 0 || f < bestB) {
                b = k - 1;
                bestB = f;
            }
        }
        if (runC.Step(!o && light(beyond(k)))) {
            if (c < 0)
                c = k - 1;
            else
                ++furtherC;
            // Restarting the count makes furtherC count separate triples: six matching pairs in a
            // row give c and one further hit.
            runC.count = 0;
        }
        if (runD.Step(o && mi && !in) && dIndex < 0) dIndex = k - 1;
    }
    // One C hit does not displace A, but a further one does, and c is then set for the branch
    // below. The dark run's centre is already the module's centre, so no half module is added.
    if (a >= 0 && furtherC == 0) return QrFirstDarkRunX(ctx, outer[a], inner[a], e);

    ImagePoint from, to;
    if (c >= 0) {
        from = beyond(c);
        to = outer[c];
    } else if (b >= 0) {
        from = outer[b];
        to = PtMid(outer[b], inner[b]);
    } else if (dIndex >= 0) {
        from = PtMid(outer[dIndex], inner[dIndex]);
        to = inner[dIndex];
    } else {
        return {};
    }
    ImagePoint fall = QrFirstDarkRunY(ctx, from, to, 1);
    if (PtEqual(fall, ImagePoint{})) return {};
    // Half a module on across the edge, in the direction of the fall: the module's centre.
    const bool acrossX = axis == 1;
    const int64_t toward = acrossX ? int64_t{to.x} - from.x : int64_t{to.y} - from.y;
    const int half = (toward < 0 ? -e : e) / 2;
    if (acrossX)
        fall.x = ClampToInt(int64_t{fall.x} + half);
    else
        fall.y = ClampToInt(int64_t{fall.y} + half);
    return fall;
}

}  // namespace vistrel
