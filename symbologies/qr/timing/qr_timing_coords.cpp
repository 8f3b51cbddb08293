#include "symbologies/qr/timing/qr_timing_coords.h"

#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/module_grid.h"
#include "engine/primitives/quad_curve.h"
#include "engine/primitives/saturate.h"
#include "symbologies/qr/timing/qr_timing_points.h"

namespace vistrel {

namespace {

ImagePoint GridPoint(const EngineContext& ctx, int r, int c) {
    const QrGridPoint& g = ctx.Qr.QrAlignmentPoints[r][c];
    return {g.x, g.y};
}

}  // namespace

int QrTimingModuleCoords(EngineContext& ctx, int flag, const ImagePoint* first, const ImagePoint* last,
                         const ImagePoint* reference) {
    const int n = ctx.Symbol.SymbolSize;
    if (n < 2 || n > kGridSide) return -1;
    const ImagePoint r0 = reference[0], rn = reference[n - 1];
    const bool alongX = std::llabs(int64_t{r0.y} - rn.y) < std::llabs(int64_t{r0.x} - rn.x);
    auto axis = [&](ImagePoint p) { return int64_t{alongX ? p.x : p.y}; };
    const int64_t d = std::llabs(axis(rn) - axis(r0));
    if (d == 0) return -1;
    int64_t a[kGridSide];
    for (int j = 0; j < n; ++j) a[j] = std::llabs(axis(reference[j]) - axis(r0));

    ModuleGridTables& grid = ctx.Grid.ModuleGrid;
    MarkModuleGridUsed(grid, n, n);
    for (int i = 0; i < n; ++i) {
        const int64_t dx = int64_t{last[i].x} - first[i].x, dy = int64_t{last[i].y} - first[i].y;
        for (int j = 0; j < n; ++j) {
            const int x = ClampToInt(first[i].x + (a[j] * dx + d / 2) / d);
            const int y = ClampToInt(first[i].y + (a[j] * dy + d / 2) / d);
            const int row = flag == 1 ? j : i, column = flag == 1 ? i : j;
            grid.x[row][column] = x;
            grid.y[row][column] = y;
        }
    }
    return 0;
}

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
