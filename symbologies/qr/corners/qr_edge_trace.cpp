/*
 * Follows one edge of a symbol from its fixed corner s and moves the far corner t to where that
 * edge meets the line o-t. QrTraceTimingLine sends probes in from outside the edge, centres a dark
 * hit on its module, and accepts the line through it if enough of it is dark and the strip beside
 * it is light. An accepted line replaces the stored steps ls1 and ls2, which later centring walks
 * use. With QrModelCopy 0 the checks also set QrRefineThreshold, which the corner refinement
 * reads.
 */
#include "symbologies/qr/corners/qr_edge_trace.h"

#include "engine/context.h"
#include "engine/primitives/line_trace.h"
#include "engine/primitives/pixel_access.h"
#include "symbologies/qr/qr_points.h"
#include "symbologies/qr/finder/qr_finder_box.h"
#include "symbologies/qr/timing/qr_timing_lines.h"

namespace vistrel {

namespace {

bool InsideImage32(const EngineContext& ctx, int64_t x, int64_t y) {
    return x >= 0 && y >= 0 && x <= ctx.Geometry.LastColumn32 && y <= ctx.Geometry.LastRow32;
}

// Point k of the walk from `base` by e / 1024 per index (e = ((P2 - P1) << 10) / n).
ImagePoint AlongLine(ImagePoint base, int64_t ex, int64_t ey, int k) {
    // The factor 1024 keeps the fraction of a step: 100 units in 21 parts give e = 4876, and k =
    // 20 gives 97520 >> 10 = 95, where whole steps of 4 would reach only 80.
    return {ClampToInt(base.x + ((k * ex) >> 10)), ClampToInt(base.y + ((k * ey) >> 10))};
}

// A grey walk to the first light pixel that may run out: a run-out end (whole pixels) is
// taken in 1/32 px. False when the walk left the image (the point is then untouched).
bool WalkToFirstLightOrEnd(EngineContext& ctx, ImagePoint& p, const LineStep& line, int length) {
    const ImagePoint start = p;
    if (WalkGreyLineToFirstLight(ctx, p.x, p.y, line, length) == 0) return true;
    if (PtEqual(p, start)) return false;
    p = PtScale(p, 32);
    return true;
}

// Modules in a run from a to b, measured on its longer axis with the module vector m;
// -1 for a zero divisor.
int RunModules(ImagePoint a, ImagePoint b, ImagePoint m) {
    // A run of (100, 20) with m.x = 32 is 100 / 32, so 3 modules. A run under half a module gives
    // 0, which the caller handles apart from -1.
    const int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
    const int run = dx < dy ? dy : dx, module = std::abs(dx < dy ? m.y : m.x);
    return module == 0 ? -1 : static_cast<int>(RoundDiv(run, module));
}

// The centre of the outermost of t modules from a towards b, or a moved `step` along `line`.
ImagePoint OuterModuleCentre(EngineContext& ctx, ImagePoint a, ImagePoint b, int t,
                             const LineStep& line, int step) {
    // With a.x = 100, b.x = 196 and t = 3 the offset is 96 / 6 = 16, half a module in from a. t =
    // 0 would divide by zero, hence the fixed step.
    if (t > 0)
        return {ClampToInt(a.x + RoundDiv(int64_t{b.x} - a.x, 2 * t)),
                ClampToInt(a.y + RoundDiv(int64_t{b.y} - a.y, 2 * t))};
    StepLine(ctx, a.x, a.y, line, step);
    return a;
}

// The quiet-zone checks of an edge from S: thresholds along S -> thresholdEnd, dark samples
// counted along S -> countEnd. 1 passed, 0 the count failed, -1 no threshold.
int EdgeChecks(EngineContext& ctx, ImagePoint s, ImagePoint thresholdEnd, ImagePoint countEnd,
               ImagePoint w, int n) {
    QrWorkArea& qr = ctx.Qr;
    int type;
    switch (qr.QrModelCopy) {
        case 0: type = n < 57 ? kAlternationHalves : kAlternationQuarters; break;
        case 1: type = kAlternationHalves; break;
        case 2: type = kAlternationSingle; break;
        default: return 1;
    }
    int thr[5] = {};
    if (QrCheckTimingAlternation(ctx, s, thresholdEnd, w, n, thr, type) < 0) return -1;
    // Of the thresholds taken, this one lies nearest the far end of the edge; it is stored even
    // when the count below fails.
    if (qr.QrModelCopy == 0)
        qr.QrRefineThreshold = static_cast<uint8_t>(type == kAlternationHalves ? thr[2] : thr[4]);
    return QrCountTimingAlternation(ctx, s, countEnd, w, n, thr, type) == 0 ? 1 : 0;
}

}  // namespace

int QrCheckTimingAlternation(EngineContext& ctx, ImagePoint p1, ImagePoint p2, ImagePoint u,
                             int n, int thresholds[5], int type) {
    if (n < 1) return -1;
    const int64_t ex = (int64_t{p2.x - p1.x} * 1024) / n, ey = (int64_t{p2.y - p1.y} * 1024) / n;
    const ImagePoint base = PtAdd(p1, u);
    const int selector = ctx.Qr.StoredLineSelector;
    auto mid = [&](int k, int& out) {
        const ImagePoint p = AlongLine(base, ex, ey, k);
        out = LineMidGrey(ctx, p.x, p.y, selector);
        return out >= 0;
    };
    // n = 21 gives h = 11, q = 6 and o = 18; n = 57 gives h = 29, q = 15 and o = 49.
    const int h = (n + 1) / 2, q = (n + 3) / 4, o = n - (q + 1) / 2;
    switch (type) {
        case kAlternationSingle:
            return mid(h, thresholds[0]) ? 0 : -1;
        case kAlternationHalves:
            // The first section is judged by the finder's threshold, later ones by greys sampled
            // beside the line. The value taken at o plays no part in the counting.
            thresholds[0] = ctx.Lines.FinderThreshold;
            return mid(h, thresholds[1]) && mid(o, thresholds[2]) ? 0 : -1;
        case kAlternationQuarters:
            thresholds[0] = ctx.Lines.FinderThreshold;
            return mid(q, thresholds[1]) && mid(h, thresholds[2]) && mid(n - q, thresholds[3]) &&
                           mid(o, thresholds[4])
                       ? 0
                       : -1;
        default:
            return -1;
    }
}

int QrCountTimingAlternation(EngineContext& ctx, ImagePoint p1, ImagePoint p2, ImagePoint u,
                             int n, const int thresholds[5], int type) {
    if (n < 1) return -1;
    const int64_t ex = (int64_t{p2.x - p1.x} * 1024) / n, ey = (int64_t{p2.y - p1.y} * 1024) / n;
    // With u = (0, 32) the samples run 160 / 4 = 40 units beside the edge, a module and a quarter.
    const ImagePoint start =
        ctx.Qr.QrCandidateRoute == 1 ? p1 : PtAdd(p1, PtDivide(PtScale(u, 5), 4));
    const int half = (n + 1) / 2, quarter = (n + 3) / 4;
    int dark = 0;
    for (int k = 0; k < n; ++k) {
        int slot = 0;
        // With n = 57, slot 0 covers k = 0..14, slot 1 15..28, slot 2 29..41 and slot 3 the rest.
        if (type == kAlternationHalves) slot = k < half ? 0 : 1;
        else if (type == kAlternationQuarters)
            slot = k < quarter ? 0 : (k < half ? 1 : (k < n - quarter ? 2 : 3));
        const ImagePoint p = AlongLine(start, ex, ey, k);
        if (!InsideImage32(ctx, p.x, p.y)) return -1;
        // One dark sample is tolerated; the second fails the edge.
        if (GreyAtSubpixel(ctx, p.x, p.y) < thresholds[slot] && ++dark > 1) return -1;
    }
    return 0;
}

// A point exactly on the line counts as +1 before any negation. The trace negates the sign of o,
// so a probe off the line whose sign equals sideO lies across it from o.
int LineSideSign(int x, int y, const SlopeLine& line, bool negate) {
    float value, point;
    if (line.Vertical != 0.0f) {
        value = line.Intercept;
        point = static_cast<float>(x);
    } else if (line.Horizontal != 0.0f) {
        value = line.Intercept;
        point = static_cast<float>(y);
    } else {
        value = line.Slope * static_cast<float>(x) + line.Intercept;
        point = static_cast<float>(y);
    }
    const int sign = value < point ? -1 : 1;
    return negate ? -sign : sign;
}

int QrSegmentDarkTest(const EngineContext& ctx, ImagePoint p, ImagePoint q, int n) {
    if (n < 1) return -1;
    const int64_t sx = (int64_t{q.x - p.x} * 1024) / n, sy = (int64_t{q.y - p.y} * 1024) / n;
    // A third of the samples must be dark, 7 of 21; q itself is not sampled.
    const int needed = std::max(1, n / 3);
    int dark = 0;
    for (int k = 0; k < n; ++k) {
        const int x = ClampToInt(p.x + (k * sx) / 1024), y = ClampToInt(p.y + (k * sy) / 1024);
        if (BinaryAtSubpixel(ctx, x, y) == 0 && ++dark >= needed) return 0;
    }
    return -1;
}

// Centres p along the edge first, then across it from the point found. p is overwritten before the
// last two checks, so a result of -1 can leave it moved.
int QrCentreEdgeModule(EngineContext& ctx, ImagePoint& p, int ls1, int ls2, int ls3, int ls4,
                       ImagePoint v, ImagePoint w) {
    const int threshold = ctx.Lines.FinderThreshold;
    const LineStep* steps = ctx.Lines.StoredLineSteps;
    const int64_t limit = ctx.Geometry.LastRow32;
    if (GreyAtSubpixel(ctx, p.x, p.y) >= threshold) return -1;

    // Along the edge: the dark run's outermost module.
    const int64_t d = 6 * int64_t{PtMaxAbs(v)};
    if (d > limit) return -1;
    ImagePoint a1 = p, a2 = p;
    if (!WalkToFirstLightOrEnd(ctx, a1, steps[ls1], static_cast<int>(d)) ||
        !WalkToFirstLightOrEnd(ctx, a2, steps[ls2], static_cast<int>(d)))
        return -1;
    const int t = RunModules(a1, a2, v);
    if (t < 0) return -1;
    const ImagePoint along = OuterModuleCentre(ctx, a1, a2, t, steps[ls2], static_cast<int>(d / 12));

    // Across the edge.
    const int64_t d2 = 6 * int64_t{PtMaxAbs(w)};
    if (d2 > limit) return -1;
    ImagePoint b1 = along, b2 = along;
    if (WalkLineToLastDark(ctx, b1.x, b1.y, steps[ls3], static_cast<int>(d2)) != 0 ||
        WalkLineToLastDark(ctx, b2.x, b2.y, steps[ls4], static_cast<int>(d2)) != 0)
        return -1;
    const int t2 = RunModules(b1, b2, w);
    // A blob that rounds to no module in both directions is rejected; one thin direction alone is
    // accepted.
    if (t2 < 0 || (t == 0 && t2 == 0)) return -1;
    p = OuterModuleCentre(ctx, b1, b2, t2, steps[ls4], static_cast<int>(d2 / 12));

    if (p.x < 0 || p.y < 0 || p.x >= ctx.Geometry.LastColumn32 || p.y >= ctx.Geometry.LastRow32)
        return -1;
    return GreyAtSubpixel(ctx, p.x, p.y) < threshold ? 0 : -1;
}

int QrTraceTimingLine(EngineContext& ctx, ImagePoint s, ImagePoint& t, ImagePoint o, int ls1,
                      int ls2, int ls3, int ls4, int n) {
    for (int ls : {ls1, ls2, ls3, ls4})
        if (ls < 1 || ls > 6) return -1;
    if (n < 2) return -1;
    LineStep* steps = ctx.Lines.StoredLineSteps;
    const int f = n - 1;
    // The n modules are n - 1 steps apart from first to last: for n = 21 and 640 units, v is 32
    // and a is 640 x 768 / 20 = 24576, which is 24 after >> 10.
    ImagePoint v = PtDivide(PtSub(t, s), f);
    ImagePoint a = PtMulDiv(PtSub(t, s), 768, f);  // three quarters of a module, x 1024
    const ImagePoint w = PtDivide(PtSub(t, o), f);
    const ImagePoint r = PtMulDiv(w, 3, 5);      // 0.6 module outward
    SlopeLine line = LineSlopeIntercept(s, t);
    int sideO = LineSideSign(o.x, o.y, line, true);

    // g steps of 0.75 module span the n modules: n = 21 gives g = 28, starting at i = 5 with
    // QrModelCopy 0 and half-way, at 14, otherwise.
    const int g = 4 * n / 3;
    int i = ctx.Qr.QrModelCopy == 0 ? g / 5 : g / 2;
    if (i >= g) return -1;
    bool accepted = false;
    ImagePoint remembered{0, 0}, probe{0, 0};
    ImagePoint acceptedMeet{0, 0};   // meeting point of the accepted edge line
    ImagePoint thresholdEnd{0, 0};   // the same before the remembered-probe correction
    for (; i < g; ++i) {
        // 1.2 modules outside the edge line, 0.75 i modules along it, then inward.
        probe = {ClampToInt(s.x + 2 * int64_t{r.x} + ((i * int64_t{a.x}) >> 10)),
                 ClampToInt(s.y + 2 * int64_t{r.y} + ((i * int64_t{a.y}) >> 10))};
        // Each try goes 0.6 module further in from 1.2 outside: five reach 1.2 modules inside the
        // line, while the three used once a line is accepted stop on it.
        int tries = accepted ? 3 : 5;
        bool dark = false;
        while (tries > 0) {
            --tries;
            if (BinaryAtSubpixel(ctx, probe.x, probe.y) == 0) {
                dark = true;
                break;
            }
            probe = PtSub(probe, r);
        }
        if (!dark) continue;
        if (accepted && tries == 0) remembered = probe;
        // Hits on o's side of the accepted line are passed over, so they cannot pull the edge back
        // inward.
        if (accepted && LineSideSign(probe.x, probe.y, line, false) != sideO) continue;
        if (QrCentreEdgeModule(ctx, probe, ls1, ls2, ls3, ls4, v, w) != 0) continue;
        ImagePoint meet;
        if (QrIntersectLines(s, probe, o, t, meet) != 0) continue;
        if (QrSegmentDarkTest(ctx, s, meet, n) != 0) continue;
        const int checks = EdgeChecks(ctx, s, meet, meet, w, n);
        // A missing threshold ends the whole trace, while a failed count only drops this probe.
        if (checks < 0) return -1;
        if (checks == 0) continue;

        line = LineSlopeIntercept(s, probe);
        accepted = true;
        remembered = {0, 0};
        // Later centring walks must follow the new edge, so both directions are set up again. The
        // slots stay changed even if the trace fails afterwards.
        if (LineStepSetup(s.x, s.y, meet.x, meet.y, steps[ls1]) != 0 ||
            LineStepSetup(meet.x, meet.y, s.x, s.y, steps[ls2]) != 0)
            return -1;
        acceptedMeet = thresholdEnd = meet;
        v = PtDivide(PtSub(meet, s), f);
        a = PtMulDiv(PtSub(meet, s), 768, f);
        sideO = LineSideSign(o.x, o.y, line, true);
        // Skip ahead to the probe's own position along the new line.
        const bool xMajor = std::abs(v.x) > std::abs(v.y);
        const int64_t step = (xMajor ? a.x : a.y) >> 10;
        if (step != 0) {
            // With a step of 24, a module of 32 and a probe 200 units from s, j = (16 + 200) / 24
            // = 9 and the loop goes on at 10. i is never lowered, so the loop ends.
            const int64_t j = (xMajor ? v.x / 2 + int64_t{probe.x} - s.x
                                      : v.y / 2 + int64_t{probe.y} - s.y) / step;
            if (j > i) i = ClampToInt(j);
        }
    }
    if (!accepted) return -1;

    // A probe that met dark only on its last try after the last accepted line.
    if (remembered.x != 0 && remembered.y != 0) {
        ImagePoint last = probe;
        ImagePoint meet;
        if (QrCentreEdgeModule(ctx, last, ls1, ls2, ls3, ls4, v, w) == 0 &&
            QrIntersectLines(s, remembered, o, t, meet) == 0) {
            if (LineStepSetup(s.x, s.y, meet.x, meet.y, steps[ls1]) != 0 ||
                LineStepSetup(meet.x, meet.y, s.x, s.y, steps[ls2]) != 0)
                return -1;
            // thresholdEnd stays on the accepted line: the final check takes its thresholds along
            // that line but counts dark samples along the corrected one.
            acceptedMeet = meet;
        }
    }
    // Earlier failures leave t as it was; from here on t holds the new corner even when the result
    // is -1.
    t = acceptedMeet;
    if (QrSegmentDarkTest(ctx, s, t, n) != 0) return -1;
    return EdgeChecks(ctx, s, thresholdEnd, t, w, n) == 1 ? 0 : -1;
}

}  // namespace vistrel
