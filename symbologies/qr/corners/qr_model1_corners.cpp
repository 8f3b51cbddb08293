/*
 * Locates the fourth corner in stages that pass their result through QrFinderCornerSets. The
 * finder edges' meeting point seeds the traced corner, two edge traces shift it, and after a
 * bounds test it becomes the fourth corner and its saved copy. Refinement runs last, because it
 * starts from that corner and may need the copy to fall back on. SymbolVersion must be set
 * beforehand, as the module count comes from it.
 */
#include "symbologies/qr/corners/qr_model1_corners.h"

#include <algorithm>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/line_trace.h"
#include "symbologies/qr/corners/qr_edge_trace.h"
#include "symbologies/qr/routes/micro_qr_locate.h"
#include "symbologies/qr/corners/qr_corner_refine.h"
#include "symbologies/qr/corners/qr_fourth_corner.h"

namespace vistrel {

namespace {

// Stored line steps of the edge traces and the LineMidGrey selectors.
constexpr int kStepBottomToCorner = 1, kStepCornerToBottom = 2;
constexpr int kStepRightToCorner = 3, kStepCornerToRight = 4;
constexpr int kSelectBottomEdge = 2, kSelectRightEdge = 3;

// The larger axis difference, so (100, 900) and (1220, 940) give 1120.
int Extent(ImagePoint a, ImagePoint b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }

}  // namespace

int QrModel1Corners(EngineContext& ctx) {
    if (ctx.Qr.QrTwoFinderPreset != 0) return 0;
    if (QrCheckSymbolStart(ctx) != 0) {
        ctx.Symbol.FailBits |= kQrFailCorners;
        return -1;
    }
    return 0;
}

int QrCheckSymbolStart(EngineContext& ctx) {
    if (QrModel1FourthCorner(ctx) != 0) return -1;
    QrRefinePoint(ctx, 0);
    QrFinderCornerSetList& sets = ctx.Qr.QrFinderCornerSets;
    // The saved copy was taken before refinement, so this undoes any shift of the corner.
    if (ctx.Qr.QrRefineUnsettled) sets.FourthCorner = sets.SavedFourthCorner;
    return 0;
}

int QrModel1FourthCorner(EngineContext& ctx) {
    // Version 1 gives 21 modules and version 2 gives 25.
    const int n = 4 * ctx.Symbol.SymbolVersion + 17;
    ctx.Symbol.SymbolSize = n;
    if (QrFourthCornerFromTimingLines(ctx, n) != 0) return -1;
    QrFinderCornerSetList& sets = ctx.Qr.QrFinderCornerSets;
    const ImagePoint t = sets.TracedCorner;
    // Stricter than the earlier intersection test: x = 20 passes there but fails here, within one
    // pixel of the border.
    if (t.x < 32 || t.y < 32 || t.x > ctx.Geometry.LastColumn32 || t.y > ctx.Geometry.LastRow32)
        return -1;
    sets.FourthCorner = sets.SavedFourthCorner = t;
    return 0;
}

int QrFourthCornerFromTimingLines(EngineContext& ctx, int n) {
    QrWorkArea& qr = ctx.Qr;
    QrFinderCornerSetList& sets = qr.QrFinderCornerSets;
    const QrFinderCornerSet& bottomLeft = sets.Sets[1];
    const QrFinderCornerSet& topRight = sets.Sets[2];
    const ImagePoint bottom = bottomLeft.Corners[3];  // the symbol's bottom-left corner
    const ImagePoint right = topRight.Corners[1];     // the symbol's top-right corner
    if (QrIntersectFinderLines(ctx, bottom, bottomLeft.Corners[2], right, topRight.Corners[2]) != 0)
        return -1;
    sets.TracedCorner = sets.FinderLineCorner;

    // Too close to trace: the corner stays the meeting point of the finder edges.
    LineStep* steps = ctx.Lines.StoredLineSteps;
    const ImagePoint c = sets.TracedCorner;
    // The steps run from the starting corner c in both directions and serve both traces.
    if (LineStepSetup(bottom.x, bottom.y, c.x, c.y, steps[kStepBottomToCorner]) != 0 ||
        LineStepSetup(c.x, c.y, bottom.x, bottom.y, steps[kStepCornerToBottom]) != 0 ||
        LineStepSetup(right.x, right.y, c.x, c.y, steps[kStepRightToCorner]) != 0 ||
        LineStepSetup(c.x, c.y, right.x, right.y, steps[kStepCornerToRight]) != 0)
        return 0;
    ctx.Lines.StoredLength1 = Extent(bottomLeft.Midpoints[0], bottomLeft.Midpoints[2]);
    ctx.Lines.StoredLength2 = Extent(topRight.Midpoints[1], topRight.Midpoints[3]);

    // Each trace moves the working corner in place; a failed one is no error.
    ImagePoint working = c;
    // Selector and threshold reach the trace through ctx, so they are set before each call.
    qr.StoredLineSelector = kSelectBottomEdge;
    ctx.Lines.FinderThreshold = static_cast<uint8_t>(bottomLeft.Threshold & 0xFF);
    QrTraceTimingLine(ctx, bottom, working, right, kStepBottomToCorner, kStepCornerToBottom,
                      kStepRightToCorner, kStepCornerToRight, n);
    qr.StoredLineSelector = kSelectRightEdge;
    ctx.Lines.FinderThreshold = static_cast<uint8_t>(topRight.Threshold & 0xFF);
    // Taken between the traces, since the second may replace the value.
    const int before = qr.QrRefineThreshold;
    // Continues from wherever the first trace left the corner, with the edge roles swapped.
    QrTraceTimingLine(ctx, right, working, bottom, kStepRightToCorner, kStepCornerToRight,
                      kStepBottomToCorner, kStepCornerToBottom, n);
    // Both edges weigh equally, rounded down: 100 and 121 give 110.
    qr.QrRefineThreshold = static_cast<uint8_t>((qr.QrRefineThreshold + before) / 2);
    sets.TracedCorner = working;
    return 0;
}

}  // namespace vistrel
