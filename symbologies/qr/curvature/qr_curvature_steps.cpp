/*
 * Turns fitted border curves into module positions and border lists. Both timing patterns are read
 * first, because their scores decide whether the symbol size may be corrected. The gap filling and
 * the final grid then depend on that size, so the order of the steps matters.
 */
#include "symbologies/qr/curvature/qr_curvature_steps.h"

#include "engine/context.h"
#include "symbologies/qr/curvature/qr_curved_grid.h"
#include "symbologies/qr/timing/qr_timing_between_finders.h"
#include "symbologies/qr/timing/qr_timing_curved.h"

namespace vistrel {

namespace {

constexpr int kPerfect = 100;

}  // namespace

int QrMeasureCurvedSymbol(EngineContext& ctx, int variant, const QrCurvatureBorders& borders, bool checkGrid,
                          ImagePoint* first, ImagePoint* last) {
    // Variant 1 measures row 6 along its curve (positions by module column) and column 6
    // straight; variant 0 the reverse.
    ImagePoint* curvedList = variant == 1 ? ctx.Grid.ModuleColumnPositions : ctx.Grid.ModuleRowPositions;
    ImagePoint* straightList = variant == 1 ? ctx.Grid.ModuleRowPositions : ctx.Grid.ModuleColumnPositions;
    QrTimingSpan curvedSpan, straightSpan;
    const int curved = QrCurvedTiming(ctx, variant, borders.Timing, curvedSpan, curvedList);
    const int straight = QrTimingBetweenFinders(ctx, variant, straightSpan, straightList);
    if (curved == 0 || straight == 0) return -1;

    // A perfect timing pattern tells the size; two perfect ones must agree.
    int size = -1;
    if (curved == kPerfect && straight == kPerfect && curvedSpan.SizeEstimate != straightSpan.SizeEstimate)
        return -1;
    if (curved == kPerfect)
        size = curvedSpan.SizeEstimate;
    else if (straight == kPerfect)
        size = straightSpan.SizeEstimate;
    // Only sizes of the form 17 + 4v are taken: 25 gives version 2, while 27 leaves the stored
    // size in force. With checkGrid, size 45 needs 31 / 28 + 4 = 5 alignment lines.
    if (size > 0 && (size - 17) % 4 == 0) {
        if (checkGrid && ctx.Qr.AlignmentLineCount != (size - 14) / 28 + 4) return -1;
        ctx.Symbol.SymbolSize = size;
        ctx.Symbol.SymbolVersion = (size - 17) / 4;
    }
    const int n = ctx.Symbol.SymbolSize;

    // A complete forward walk ends at module n - 8, which is 13 for size 21, just before the far
    // finder. Any other end means modules still have to be filled in.
    if (curvedSpan.LastForward + 8 != n)
        QrCurvedEdgeModules(ctx, curvedSpan.LastForward, curvedSpan.FirstBackward, curvedSpan.SizeEstimate,
                            curvedList, borders.Timing, 0);
    if (straightSpan.LastForward + 8 != n)
        QrCurvedEdgeModules(ctx, straightSpan.LastForward, straightSpan.FirstBackward,
                            straightSpan.SizeEstimate, straightList, borders.Timing, 1);
    // Far is passed before Near, so last goes before first; swapping one pair alone would exchange
    // the borders.
    QrCurvedGrid(ctx, n, variant, borders.Far, borders.Near, curvedList, last, first);
    return variant;
}

}  // namespace vistrel
