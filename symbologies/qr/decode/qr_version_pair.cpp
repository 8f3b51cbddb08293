// Size of a two-finder candidate from its finders, its timing pattern and its version
// information blocks.
#include "symbologies/qr/decode/qr_version_pair.h"

#include "engine/context.h"
#include "engine/primitives/quad_curve.h"
#include "symbologies/qr/curvature/qr_curvature.h"
#include "symbologies/qr/timing/qr_timing_curved.h"
#include "symbologies/qr/qr_points.h"
#include "symbologies/qr/decode/qr_version.h"

namespace vistrel {

int QrEstimateSizeFromPair(EngineContext& ctx) {
    const QrFinderCornerSet* s = ctx.Qr.QrFinderCornerSets.Sets;
    const ImagePoint* c = s[0].Corners;
    const ImagePoint* bl = s[1].Corners;
    const ImagePoint* tr = s[2].Corners;
    switch (ctx.Qr.QrPairRoles) {
        case 1: {  // along the row of the finders' bottom edges
            // Each side spans 6 modules, so the sum of two over 12 is the mean module pitch. Sides
            // of 60 and 60 give 10, and a distance of 200 then gives 20, the n - 1 of a 21-module
            // symbol.
            const int u = (PtDistance(tr[3], tr[2]) + PtDistance(c[3], c[2])) / 12;
            return u == 0 ? 0 : PtDistance(tr[2], c[3]) / u;
        }
        case 2: {  // along the column of the finders' right edges
            const int u = (PtDistance(c[1], c[2]) + PtDistance(bl[1], bl[2])) / 12;
            return u == 0 ? 0 : PtDistance(c[1], bl[2]) / u;
        }
        case 0: {  // to the meeting point of the top-right finder's left side and the
                   // bottom-left finder's top side
            const int tt = PtDistance(tr[0], tr[1]), tl = PtDistance(tr[0], tr[3]);
            const int bt = PtDistance(bl[0], bl[1]), bLeft = PtDistance(bl[0], bl[3]);
            ImagePoint x;
            if (!PtIntersect(tr[0], tr[3], bl[0], bl[1], x)) return 0;
            // The direction with the longer finder sides supplies both the distance and the scale.
            // The total is one finder side, the gap to the meeting point and the other finder
            // side. With sides of 60 and a gap of 80, 200 * 6 / 60 = 20.
            if (tl + bLeft < tt + bt) {
                const int unit = (tt + bt) / 2;
                return unit == 0 ? 0 : static_cast<int>((int64_t{tt} + PtDistance(x, bl[1]) + bt) * 6 / unit);
            }
            const int unit = (tl + bLeft) / 2;
            return unit == 0 ? 0 : static_cast<int>((int64_t{PtDistance(x, tr[3])} + bLeft + tl) * 6 / unit);
        }
        default: return 0;
    }
}

int QrRefineSizeByTiming(EngineContext& ctx, int layout, int distance) {
    if (layout != 2 && layout != 3) return -1;
    // Snaps the distance to a valid size: 19 to 22 all give 21, and 23 gives 25. SymbolSize is set
    // before the curvature and timing calls and keeps this value even when the result is -1.
    ctx.Symbol.SymbolSize = (distance - 15) / 4 * 4 + 17;
    int rowFlag = 0, columnFlag = 0;
    QuadCurve rowCurve, columnCurve;
    QrEdgeCurvature(ctx, layout, rowFlag, columnFlag, rowCurve, columnCurve);
    const bool alongRow = layout == 2;  // the horizontal timing pattern, else the vertical one
    ImagePoint* points = alongRow ? ctx.Grid.ModuleColumnPositions : ctx.Grid.ModuleRowPositions;
    QrTimingSpan span;
    const int score = QrCurvedTiming(ctx, alongRow ? 1 : 0, alongRow ? rowCurve : columnCurve, span, points);
    const int c = span.PairCount;
    // A full score needs no gap repair: a count of 5 gives 20, which is n - 1 for 21 modules.
    if (score == 100) return c + 15;
    if (score < 90) return -1;
    const int j = span.LastForward, k = span.FirstBackward;
    // Keeps the reads at j - 2 and k + 2 inside the point array.
    if (j < 2 || j >= kGridSide || k < 0 || k + 2 >= kGridSide) return -1;
    const int m = (PtDistance(points[j - 2], points[j]) + PtDistance(points[k + 2], points[k])) / 2;
    if (m <= 0) return -1;
    // Adding m / 2 rounds to the nearest step: with m = 40 and 95 between the two ends, 115 / 40 =
    // 2 steps, which adds 4 to the count. More than four missing steps are too many to bridge.
    const int gap = (PtDistance(points[j], points[k]) + m / 2) / m;  // two-module steps missing
    return gap <= 4 ? c + 2 * gap + 15 : -1;
}

int QrReadVersionInfoPair(EngineContext& ctx) {
    const int roles = ctx.Qr.QrPairRoles;
    // An unread block keeps 0 errors, which is harmless because the errors are compared only for
    // roles 0, where both blocks are read.
    int e1 = 0, e2 = 0, size1 = 0, size2 = 0;
    if (roles == 1 || roles == 0) size1 = QrReadVersionBlock(ctx, kVersionBlockTopRight, e1);
    if (roles == 2 || roles == 0) size2 = QrReadVersionBlock(ctx, kVersionBlockBottomLeft, e2);
    switch (roles) {
        case 1: return size1 == 0 ? -1 : size1;
        case 2: return size2 == 0 ? -1 : size2;
        case 0:
            // There is no estimate to fall back on here, so the caller gets -1, unlike with
            // QrReadVersionInfo.
            if (size1 == 0 && size2 == 0) return -1;
            return e1 < e2 ? size1 : size2;
        default: return -1;
    }
}

}  // namespace vistrel
