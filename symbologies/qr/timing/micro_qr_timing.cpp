/*
 * Follows the two timing patterns of a Micro QR symbol outward from its finder box and builds the
 * symbol's outline from them. MicroQrTraceTiming fills outline corners 0, 1 and 3, running
 * MicroQrTimingSteps along the row and then the column; where a walk fails, the corner is
 * extrapolated from the finder and checked for alternation. MicroQrFourthCorner needs those three
 * corners and FinderSideExtent, so it runs afterwards. The walks read their directions from slots
 * of StoredLineSteps, which must be set up before a walk and are re-aimed as better module
 * positions are found.
 */
#include "symbologies/qr/timing/micro_qr_timing.h"

#include "engine/context.h"
#include "engine/primitives/line_trace.h"
#include "engine/primitives/pixel_access.h"
#include "symbologies/qr/corners/qr_edge_trace.h"
#include "symbologies/qr/qr_points.h"
#include "symbologies/qr/timing/qr_timing_lines.h"

namespace vistrel {

namespace {

// Stored line steps of the timing traces.
constexpr int kStepF0ToF3 = 1, kStepF3ToF0 = 2, kStepF1ToF0 = 5, kStepF0ToF1 = 6;
// Slots 1 and 2 also hold the F0 to F3 steps of the timing traces. MicroQrFourthCorner overwrites
// them, so both timing walks must be finished by then.
constexpr int kStepC1ToC2 = 1, kStepC2ToC1 = 2, kStepC3ToC2 = 3, kStepC2ToC3 = 4;
// Stored-line selectors of LineMidGrey.
constexpr int kSelectRow = 0, kSelectColumn = 1, kSelectRightEdge = 2, kSelectBottomEdge = 3;

bool Inside32(const EngineContext& ctx, ImagePoint p) {
    return p.x >= 0 && p.y >= 0 && p.x <= ctx.Geometry.LastColumn32 &&
           p.y <= ctx.Geometry.LastRow32;
}

// A grey equal to the threshold counts as light. FinderThreshold must already belong to this
// finder.
bool DarkAt(const EngineContext& ctx, ImagePoint p) {
    return GreyAtSubpixel(ctx, p.x, p.y) < ctx.Lines.FinderThreshold;
}

bool SetupStep(EngineContext& ctx, int k, ImagePoint from, ImagePoint to) {
    return LineStepSetup(from.x, from.y, to.x, to.y, ctx.Lines.StoredLineSteps[k]) == 0;
}

// A failed timing walk: the far corner extrapolated from the finder, accepted when the quiet
// zone one module beyond the timing line shows at most one dark sample.
int ExtrapolatedTiming(EngineContext& ctx, ImagePoint c0, ImagePoint& far, ImagePoint f,
                       ImagePoint f2, int n) {
    MicroQrExtrapolateCorner(far, c0, f, n);
    // One module across the timing line, pointing from the inner corner outwards; box corners lie
    // six module pitches apart.
    const ImagePoint u = PtDivide(PtSub(f, f2), 6);
    int thr[5] = {};
    if (QrCheckTimingAlternation(ctx, f, f2, u, n, thr, kAlternationSingle) < 0 ||
        QrCountTimingAlternation(ctx, c0, far, u, n, thr, kAlternationSingle) < 0)
        return -1;
    return 0;
}

}  // namespace

int MicroQrTraceTiming(EngineContext& ctx, const ImagePoint box[4], int n) {
    ImagePoint* outline = ctx.Qr.MicroQrOutline;
    const ImagePoint f0 = box[0], f1 = box[1], f2 = box[2], f3 = box[3];
    if (!SetupStep(ctx, kStepF0ToF1, f0, f1) || !SetupStep(ctx, kStepF1ToF0, f1, f0) ||
        !SetupStep(ctx, kStepF0ToF3, f0, f3) || !SetupStep(ctx, kStepF3ToF0, f3, f0))
        return -1;
    outline[0] = f0;
    ctx.Lines.FinderSideExtent = PtMaxAbs(PtSub(f0, f1));

    // The across steps of the row are the along steps of the column and the reverse, so the two
    // calls pass the same four slots in exchanged roles. A row that fails both ways ends the trace
    // before the column is tried.
    ctx.Qr.StoredLineSelector = kSelectRow;
    if (MicroQrTimingSteps(ctx, f0, outline[1], f1, kStepF0ToF1, kStepF1ToF0, kStepF3ToF0,
                           kStepF0ToF3, 0, n) != 0 &&
        ExtrapolatedTiming(ctx, f0, outline[1], f1, f2, n) != 0)
        return -1;
    ctx.Qr.StoredLineSelector = kSelectColumn;
    if (MicroQrTimingSteps(ctx, f0, outline[3], f3, kStepF0ToF3, kStepF3ToF0, kStepF1ToF0,
                           kStepF0ToF1, 1, n) == 0)
        return 0;
    return ExtrapolatedTiming(ctx, f0, outline[3], f3, f2, n);
}

int MicroQrTimingSteps(EngineContext& ctx, ImagePoint c0, ImagePoint& far, ImagePoint f,
                       int alongOut, int alongBack, int acrossOut, int acrossIn, int side, int n) {
    // The upper bound protects e: with n = 17 the last pair is modules 15 and 16, the final entry.
    if (n < 9 || n > kMicroQrMaxSide) return -1;
    struct Entry {
        ImagePoint p;
        int mark = 0;  // -1 once the entry was re-centred
    };
    Entry e[kMicroQrMaxSide];
    ImagePoint v = PtDivide(PtSub(f, c0), 6);
    e[0].p = c0;
    e[6].p = f;
    // The helpers capture v by reference, so a corrected pitch takes effect at the next
    // prediction.
    auto at = [&](int k) { return PtAdd(c0, PtScale(v, k)); };
    auto centre = [&](ImagePoint& p) {
        return MicroQrCentreTimingModule(ctx, p, alongOut, alongBack, acrossOut, acrossIn, v);
    };
    // Measuring from c0 spreads the correction over all modules so far: entry 8 found at 1312
    // instead of 1280 changes the pitch from 160 to 164.
    auto restart = [&](int k) {  // the along steps and v from the re-centred entry k
        if (!SetupStep(ctx, alongOut, c0, e[k].p) || !SetupStep(ctx, alongBack, e[k].p, c0))
            return false;
        e[k].mark = -1;
        v = PtDivide(PtSub(e[k].p, c0), k);
        return true;
    };

    bool extrapolate = false;
    for (int i = 7; i < n && !extrapolate;) {
        // Module i, expected light.
        e[i].p = at(i);
        if (!Inside32(ctx, e[i].p)) return -1;
        // A dark sample here means the prediction has drifted. The dark module before it is
        // centred again and the light run after it is searched within about two modules; its
        // middle then sets the pitch.
        if (DarkAt(ctx, e[i].p)) {
            centre(e[i - 1].p);
            ImagePoint q = e[i - 1].p;
            if (MicroQrCentreLightModule(ctx, q, alongOut, 2 * (std::abs(v.x) + std::abs(v.y))) != 0) {
                extrapolate = true;
                break;
            }
            e[i].p = q;
            v = PtDivide(PtSub(q, c0), i);
        }
        // Module i + 1, expected dark.
        const int d = i + 1;
        e[d].p = at(d);
        if (!Inside32(ctx, e[d].p)) return -1;
        if (!DarkAt(ctx, e[d].p)) {
            // A light module 8 is passed over uncorrected. Its predicted place stays in e[8] and
            // is centred only if module 10 is missed too.
            if (d == 8) {
                i += 2;
                continue;
            }
            const int k = i - 1;
            // The mark allows one retry per module, which keeps the loop finite: if module 10 is
            // light, module 8 is centred and module 10 is tried again; a second miss falls through
            // to the test below.
            if (e[k].mark != -1) {
                if (centre(e[k].p) != 0) {
                    extrapolate = true;
                    break;
                }
                if (!restart(k)) return -1;
                continue;  // module k + 1 again, with the new v
            }
        }
        ImagePoint beside;
        // Dark beside the line means that the walk runs inside the symbol, so it moves out to that
        // dark point and is aimed again from there.
        if (MicroQrBesideTest(ctx, e[d].p, v, side, beside) != 0 && e[d].mark != -1) {
            e[d].p = beside;
            if (centre(e[d].p) != 0) {
                extrapolate = true;
                break;
            }
            if (!restart(d)) return -1;
        }
        i += 2;
    }
    if (extrapolate) e[n - 1].p = at(n - 1);
    // The result is not checked: if centring fails, the point as it then stands still becomes the
    // far corner.
    centre(e[n - 1].p);
    if (!SetupStep(ctx, alongOut, c0, e[n - 1].p) || !SetupStep(ctx, alongBack, e[n - 1].p, c0))
        return -1;
    far = e[n - 1].p;
    return 0;
}

// From a dark start, the walk finds the first and last light points ahead and takes their middle:
// 1296 and 1424 give 1360. p is left alone when either walk fails.
int MicroQrCentreLightModule(EngineContext& ctx, ImagePoint& p, int step, int length) {
    const LineStep& line = ctx.Lines.StoredLineSteps[step];
    ImagePoint first = p;
    if (WalkLineToFirstLight(ctx, first.x, first.y, line, length) != 0) return -1;
    ImagePoint last = first;
    if (WalkLineToLastLight(ctx, last.x, last.y, line, length) != 0) return -1;
    p = {(first.x + last.x) / 2, (first.y + last.y) / 2};
    return 0;
}

int MicroQrCentreTimingModule(EngineContext& ctx, ImagePoint& p, int alongOut, int alongBack,
                              int acrossOut, int acrossIn, ImagePoint v) {
    const LineStep* steps = ctx.Lines.StoredLineSteps;
    // A pitch so large that three modules exceed the image height is refused.
    const int d = 3 * PtMaxAbs(v);  // three modules
    if (d > ctx.Geometry.LastRow32) return -1;
    ImagePoint a = p, b = p;
    if (WalkGreyLineToFirstLight(ctx, a.x, a.y, steps[alongOut], d) != 0 ||
        WalkGreyLineToFirstLight(ctx, b.x, b.y, steps[alongBack], d) != 0)
        return -1;
    const ImagePoint m{(a.x + b.x) / 2, (a.y + b.y) / 2};
    ImagePoint b1 = m, b2 = m;
    // The inward walk gets 21 modules, because a timing module can join dark data modules below it
    // into one long run.
    if (WalkGreyLineToLastDark(ctx, b1.x, b1.y, steps[acrossOut], d) != 0 ||
        WalkGreyLineToLastDark(ctx, b2.x, b2.y, steps[acrossIn], 7 * d) != 0)
        return -1;
    // The dark run across the line in modules; the module length is the along vector's
    // larger component.
    const int dx = std::abs(b2.x - b1.x), dy = std::abs(b2.y - b1.y);
    const int run = dy > dx ? dy : dx, module = std::abs(dy > dx ? v.x : v.y);
    if (module == 0) return -1;
    const int modules = static_cast<int>(RoundDiv(run, module));
    // Half a module in from the outer end is the middle of the outermost module. A run from 100 to
    // 580 at pitch 160 holds 3 modules, so the point is 100 + 480 / 6 = 180.
    if (modules > 0) {
        p = {ClampToInt(b1.x + RoundDiv(int64_t{b2.x} - b1.x, 2 * modules)),
             ClampToInt(b1.y + RoundDiv(int64_t{b2.y} - b1.y, 2 * modules))};
    } else {
        // The run is shorter than half a module, so its length says nothing useful, and half a
        // module is stepped in from the outer end instead.
        p = b1;
        StepLine(ctx, p.x, p.y, steps[acrossIn], d / 6);
    }
    // p has been moved even when this returns -1, which matters to callers that ignore the result.
    return DarkAt(ctx, p) ? 0 : -1;
}

int MicroQrBesideTest(const EngineContext& ctx, ImagePoint p, ImagePoint v, int side,
                      ImagePoint& test) {
    // The test point lies outward: above row 0 (side 0), left of column 0 (side 1).
    if (side == 0) {
        // v turned by a quarter and lengthened by a quarter: v = (160, 0) puts the point 200 above
        // p.
        test = {p.x + (5 * v.y) / 4, p.y - (5 * v.x) / 4};
    } else {
        test = {p.x - (5 * v.y) / 4, p.y + (5 * v.x) / 4};
        const int px = test.x >> 5, py = test.y >> 5;
        if (px < 0 || py < 0 || px >= ctx.Geometry.ImageWidth || py >= ctx.Geometry.ImageHeight)
            return -1;
    }
    return DarkAt(ctx, test) ? -1 : 0;
}

void MicroQrExtrapolateCorner(ImagePoint& out, ImagePoint c0, ImagePoint f, int n) {
    // With F 960 away from C0 and n = 17, the corner lies 960 * 16 / 6 = 2560 away.
    out = PtAdd(c0, PtMulDiv(PtSub(f, c0), n - 1, 6));
}

int MicroQrFourthCorner(EngineContext& ctx, int n) {
    QrWorkArea& qr = ctx.Qr;
    ImagePoint* c = qr.MicroQrOutline;
    // This completion is exact only for a parallelogram; perspective shifts the true corner, hence
    // the edge traces below.
    c[2] = PtSub(PtAdd(c[1], c[3]), c[0]);
    if (!Inside32(ctx, c[2])) return -1;
    if (!SetupStep(ctx, kStepC1ToC2, c[1], c[2]) || !SetupStep(ctx, kStepC2ToC1, c[2], c[1]) ||
        !SetupStep(ctx, kStepC3ToC2, c[3], c[2]) || !SetupStep(ctx, kStepC2ToC3, c[2], c[3]))
        return -1;
    ctx.Lines.StoredLength1 = ctx.Lines.StoredLength2 = ctx.Lines.FinderSideExtent;

    // A failed edge trace keeps the corner it started from.
    ImagePoint kept = c[2];
    qr.StoredLineSelector = kSelectRightEdge;
    if (QrTraceTimingLine(ctx, c[1], c[2], c[3], kStepC1ToC2, kStepC2ToC1, kStepC3ToC2,
                          kStepC2ToC3, n) != 0)
        c[2] = kept;
    // Saved again, so a failed bottom trace keeps what the right edge has corrected.
    kept = c[2];
    qr.StoredLineSelector = kSelectBottomEdge;
    if (QrTraceTimingLine(ctx, c[3], c[2], c[1], kStepC3ToC2, kStepC2ToC3, kStepC1ToC2,
                          kStepC2ToC1, n) != 0)
        c[2] = kept;
    ImagePoint meet;
    if (QrIntersectLines(c[1], c[2], c[3], c[2], meet) == 0) c[2] = meet;
    return Inside32(ctx, c[2]) ? 0 : -1;
}

}  // namespace vistrel
