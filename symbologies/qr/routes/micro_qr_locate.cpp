/*
 * Reads one finder record as a Micro QR symbol by first locating its outline, then gridding and
 * sampling it and reading the data. The steps pass their results through the engine context: the
 * finder box and MicroQrOutline carry the geometry, and CurrentSymbol carries version, size and
 * failure bits. Locating must therefore succeed before sampling, and sampling before reading. Both
 * point sets are held in 1/32 pixel, except between paired ScalePoints calls around the pitch and
 * corner steps.
 */
#include "symbologies/qr/routes/micro_qr_locate.h"

#include <cstring>

#include "engine/context.h"
#include "engine/primitives/module_grid.h"
#include "engine/primitives/module_sampling.h"
#include "symbologies/qr/finder/micro_qr_box_order.h"
#include "symbologies/qr/decode/micro_qr_format.h"
#include "symbologies/qr/corners/micro_qr_outline.h"
#include "symbologies/qr/qr_points.h"
#include "symbologies/qr/timing/micro_qr_timing.h"
#include "symbologies/qr/timing/micro_qr_timing_ends.h"
#include "symbologies/qr/decode/qr_bitstream.h"
#include "symbologies/qr/finder/qr_finder_box.h"
#include "symbologies/qr/corners/qr_fourth_corner.h"

namespace vistrel {

namespace {

constexpr int kFallbackSize = 11;  // M1, assumed when the format cannot be read

// Both limits are inclusive: a point lying exactly on LastColumn32 or LastRow32 still counts as
// inside.
bool Inside32(const EngineContext& ctx, ImagePoint p) {
    return p.x >= 0 && p.y >= 0 && p.x <= ctx.Geometry.LastColumn32 &&
           p.y <= ctx.Geometry.LastRow32;
}

// The 1/1024-pixel steps work on the finder box and the outline corners.
void ScalePoints(EngineContext& ctx, bool up) {
    ImagePoint* box = ctx.Qr.QrFinderCornerSets.Sets[0].Corners;
    ImagePoint* c = ctx.Qr.MicroQrOutline;
    for (int k = 0; k < 4; ++k) box[k] = up ? PtScale(box[k], 32) : PtDivide(box[k], 32);
    for (int k = 0; k < 4; ++k) c[k] = up ? PtScale(c[k], 32) : PtDivide(c[k], 32);
}

}  // namespace

int MicroQrDecodeCandidate(EngineContext& ctx, int finder) {
    CurrentSymbol& s = ctx.Symbol;
    s.SymbolModel = 2;
    if (MicroQrLocate(ctx, finder) != 0) return -1;
    const int n = s.SymbolSize;
    if (MicroQrSetupSampling(ctx, n) != 0) return -1;
    if (SymbolInfo* work = ctx.Source.WorkRecord) {
        (*work)[3] = 2;
        (*work)[4] = s.SymbolVersion;
    }
    // -1 alone means failure here; a length of 0 is passed on as a successful reading.
    int r = MicroQrReadData(ctx, s.SymbolData);
    if (r != -1) return r;
    // The retry replaces C2 alone and keeps n, so the version and format found by MicroQrLocate
    // stay in force.
    if (MicroQrReestimateCorner(ctx) == 0 && MicroQrSetupSampling(ctx, n) == 0) {
        r = MicroQrReadData(ctx, s.SymbolData);
        if (r != -1) return r;
    }
    return -1;
}

int MicroQrLocate(EngineContext& ctx, int finder) {
    CurrentSymbol& s = ctx.Symbol;
    QrWorkArea& qr = ctx.Qr;
    ImagePoint* box = qr.QrFinderCornerSets.Sets[0].Corners;
    ImagePoint* c = qr.MicroQrOutline;
    // Written before anything can fail: the candidate loop reads SymbolSize afterwards.
    s.FailBits = 0;
    qr.QrRefineUnsettled = 0;
    qr.QrFinderLookupSwitch = 0;
    s.SymbolVersion = 1;
    s.SymbolSize = kFallbackSize;

    if (QrFindFinderTries(ctx, finder) == -1) return -1;
    if (QrRefineFinderBox(ctx, box) != 0) return -1;
    if (MicroQrDecodeFormat(ctx) != 0) {
        // Unreadable format: assume M1, and when its timing patterns trace, read the format
        // again beside a finder box rebuilt from them (module 6 of 11 on each).
        s.SymbolSize = kFallbackSize;
        if (MicroQrTraceTiming(ctx, box, kFallbackSize) == 0) {
            // Eleven modules have ten steps between their outer centres, so module 6 lies 6/10
            // along the side: with C0.x = 320 and C1.x = 640, box[1].x is 320 + 320 * 6 / 10 =
            // 512. Scaling before dividing keeps the fraction that integer division would drop.
            box[1] = PtAdd(c[0], PtDivide(PtScale(PtSub(c[1], c[0]), 6), 10));
            box[3] = PtAdd(c[0], PtDivide(PtScale(PtSub(c[3], c[0]), 6), 10));
            box[2] = PtSub(PtAdd(box[1], box[3]), box[0]);
            if (MicroQrDecodeFormat(ctx) != 0) return -1;
        }
    }
    // Versions 1 to 4 give 11, 13, 15 and 17 modules; this replaces the fallback size set above.
    const int n = 2 * s.SymbolVersion + 9;
    s.SymbolSize = n;
    if (SymbolInfo* work = ctx.Source.WorkRecord) {
        (*work)[5] = n;
        (*work)[6] = s.EcLevel;
    }
    c[0] = box[0];  // the symbol's corner module is the finder's outer corner

    ScalePoints(ctx, true);
    // The result is kept until the points are scaled back, because an early return here would
    // leave the box and outline in 1/1024 pixel for later users.
    const int pitch = MicroQrModulePitch(ctx, box, n);
    ScalePoints(ctx, false);
    if (pitch != 0) return -1;
    if (MicroQrFourthCorner(ctx, n) != 0) {
        s.FailBits |= kQrFailCorners;
        return -1;
    }
    ScalePoints(ctx, true);
    if (MicroQrRefineCorners(ctx, c, n) != 0) {
        ScalePoints(ctx, false);
        s.FailBits |= kQrFailCorners;
        return -1;
    }
    MicroQrCheckGeometry(ctx, c, n);
    const int r = MicroQrCheckCorners(ctx, c, n);
    ScalePoints(ctx, false);
    return r == 0 ? 0 : -1;
}

int MicroQrSetupSampling(EngineContext& ctx, int n) {
    if (n < 1 || n > kGridSide) return -1;
    ModuleSamplingState& m = ctx.Sampling;
    for (int r = 0; r < n; ++r) {
        // Rows are packed eight modules to a byte, rounded up: 11 modules clear 2 bytes and 17
        // clear 3.
        std::memset(m.ModuleMatrix[r], 0, static_cast<size_t>(n + 7) / 8);
        std::memset(m.MappingMatrix[r], 0, static_cast<size_t>(n + 7) / 8);
    }
    const ImagePoint* c = ctx.Qr.MicroQrOutline;
    ctx.Grid.AreaCorners = CornerQuad{c[0], c[1], c[2], c[3]};
    if (BuildGridByDistortion(ctx, n, n, 0, 0) != 0) return -1;
    return SampleModules(ctx, n, 0) < 0 ? -1 : 0;
}

int MicroQrReestimateCorner(EngineContext& ctx) {
    ImagePoint* c = ctx.Qr.MicroQrOutline;
    const ImagePoint p = PtSub(PtAdd(c[1], c[3]), c[0]);
    // The two lines meet at P; should they coincide, the corner stays P.
    ImagePoint& corner = ctx.Qr.QrFinderCornerSets.FinderLineCorner;
    corner = p;
    QrIntersectFinderLines(ctx, c[3], p, c[1], p);
    c[2] = corner;
    // C2 is already overwritten when this test runs, so a failure leaves the new corner in the
    // outline.
    for (int k = 0; k < 4; ++k)
        if (!Inside32(ctx, c[k])) return -1;
    return 0;
}

}  // namespace vistrel
