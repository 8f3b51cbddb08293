#include "symbologies/qr/corners/qr_edge_timing.h"

#include "engine/context.h"
#include "symbologies/qr/timing/qr_timing_edges.h"
#include "symbologies/qr/qr_points.h"

namespace vistrel {

int QrFourthCornerFromEdges(EngineContext& ctx, int n) {
    QrFinderCornerSetList& sets = ctx.Qr.QrFinderCornerSets;
    const ImagePoint* f1 = sets.Sets[1].Corners;
    const ImagePoint* f2 = sets.Sets[2].Corners;
    // Right edge from the top-right finder's outer corner, bottom edge from the bottom-left
    // finder's; each trial end lies n modules along the finder's side.
    const ImagePoint right = f2[1], bottom = f1[3];
    ImagePoint rightEnd, bottomEnd;
    QrOuterEdgeLine(ctx, right, PtSub(right, PtDivide(PtScale(PtSub(right, f2[2]), n), 6)),
                    PtSub(f2[1], f2[0]), n, rightEnd);
    QrOuterEdgeLine(ctx, bottom, PtSub(bottom, PtDivide(PtScale(PtSub(bottom, f1[2]), n), 6)),
                    PtSub(f1[3], f1[0]), n, bottomEnd);
    ImagePoint corner;
    if (!PtIntersect(right, rightEnd, bottom, bottomEnd, corner) || !PtInsideImageSpan(ctx, corner))
        return -1;
    sets.FourthCorner = corner;
    return 0;
}

}  // namespace vistrel
