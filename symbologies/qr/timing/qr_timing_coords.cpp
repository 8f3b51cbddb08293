/*
 * Fits quadratic curves to the rows and columns of a bent module grid. Both functions read points
 * already stored in ctx.Qr and write the curves back there, so the alignment points and line count
 * must be set first. One uses whole interior grid lines, the other three points per curve.
 */
#include "symbologies/qr/timing/qr_timing_coords.h"

#include "engine/context.h"
#include "symbologies/qr/qr_points.h"

namespace vistrel {

namespace {

ImagePoint GridPoint(const EngineContext& ctx, int r, int c) {
    const QrGridPoint& g = ctx.Qr.QrAlignmentPoints[r][c];
    return {g.x, g.y};
}

}  // namespace

int QrFitGridLines(EngineContext& ctx) {
    QrWorkArea& qr = ctx.Qr;
    const int L = qr.AlignmentLineCount;
    if (L < 5 || L > kQrGridLines) return -1;
    ImagePoint row[kQrGridLines], column[kQrGridLines];
    for (int i = 1; i <= L - 2; ++i) {
        for (int k = 1; k <= L - 2; ++k) {
            row[k - 1] = GridPoint(ctx, i, k);
            column[k - 1] = GridPoint(ctx, k, i);
        }
        // With L = 7, five points per line fill slots 0 to 4; a failure leaves earlier slots
        // already overwritten.
        if (PtFitQuadratic(row, L - 2, qr.QrGridRowCurves[i - 1]) < 0 ||
            PtFitQuadratic(column, L - 2, qr.QrGridColumnCurves[i - 1]) < 0)
            return -1;
    }
    return 0;
}

int QrFitFinderCornerCurves(EngineContext& ctx, int flag, ImagePoint q) {
    QrWorkArea& qr = ctx.Qr;
    const int L = qr.AlignmentLineCount;
    if (L < 4 || L > kQrGridLines) return -1;
    const QrFinderCornerSet* sets = qr.QrFinderCornerSets.Sets;
    const ImagePoint* f0 = sets[0].Corners;
    const ImagePoint* f1 = sets[1].Corners;
    const ImagePoint* f2 = sets[2].Corners;
    const ImagePoint a = GridPoint(ctx, L - 2, L - 2);  // the alignment centre at (N - 7, N - 7)
    // Flag 1 leaves row slot 0 untouched, flag 0 column slot 0.
    if (flag == 1) {
        const ImagePoint column6[3] = {f0[2], f1[1], f1[2]};
        const ImagePoint columnFar[3] = {f2[0], f2[3], a};
        const ImagePoint rowFar[3] = {f1[1], q, a};
        PtFitQuadratic(column6, 3, qr.QrGridColumnCurves[0]);
        PtFitQuadratic(columnFar, 3, qr.QrGridColumnCurves[L - 3]);
        return PtFitQuadratic(rowFar, 3, qr.QrGridRowCurves[L - 3]);
    }
    const ImagePoint row6[3] = {f0[2], f2[3], f2[2]};
    const ImagePoint rowFar[3] = {f1[0], f1[1], a};
    const ImagePoint columnFar[3] = {f2[3], q, a};
    PtFitQuadratic(row6, 3, qr.QrGridRowCurves[0]);
    PtFitQuadratic(rowFar, 3, qr.QrGridRowCurves[L - 3]);
    return PtFitQuadratic(columnFar, 3, qr.QrGridColumnCurves[L - 3]);
}

}  // namespace vistrel
