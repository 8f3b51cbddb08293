/*
 * Places the centres of a symbol's modules in the image from the points in QrAlignmentPoints, then
 * samples them into the module matrix. One route works through the areas between neighbouring grid
 * lines: straight areas are gridded from their four corners, while on a curved symbol only the
 * corner areas are, and edge curves shape the rest. The other route lays out a 21-module symbol in
 * fixed bands. Both clear the matrices first and end in the same sampling step, which records the
 * side only on success. The grid points must be set beforehand, and for the area route also the
 * line count and spacings.
 */
#include "symbologies/qr/grid/qr_sampling_areas.h"

#include <cstring>

#include "engine/context.h"
#include "engine/primitives/module_grid.h"
#include "engine/primitives/module_grid_curved.h"
#include "engine/primitives/module_sampling.h"
#include "symbologies/qr/curvature/qr_curvature.h"
#include "symbologies/qr/timing/qr_timing_coords.h"

namespace vistrel {

namespace {

ImagePoint Pt(const EngineContext& ctx, int r, int c) {
    const QrGridPoint& g = ctx.Qr.QrAlignmentPoints[r][c];
    return ImagePoint{g.x, g.y};
}

// Corners run top left, top right, bottom right, bottom left. Lines i + 1 and j + 1 are read too,
// so i and j may go no higher than L - 2.
CornerQuad AreaQuad(const EngineContext& ctx, int i, int j) {
    return CornerQuad{Pt(ctx, i, j), Pt(ctx, i, j + 1), Pt(ctx, i + 1, j + 1), Pt(ctx, i + 1, j)};
}

void ClearMatrices(EngineContext& ctx, int n) {
    for (int r = 0; r < n; ++r) {
        std::memset(ctx.Sampling.ModuleMatrix[r], 0, (n + 7) / 8);
        std::memset(ctx.Sampling.MappingMatrix[r], 0, (n + 7) / 8);
    }
}

// The finder a two-finder candidate reconstructed, read back from the grid.
void RefreshReconstructedFinder(EngineContext& ctx, int L) {
    // Layout 1 refills set 0 from the top left cell, 2 set 1 from the bottom left, 3 set 2 from
    // the top right; other values change nothing.
    const int layout = ctx.Qr.QrCandidateLayout;
    if (layout < 1 || layout > 3) return;
    const int rows[4][4] = {{}, {0, 0, 1, 1}, {L - 2, L - 2, L - 1, L - 1}, {0, 0, 1, 1}};
    const int columns[4][4] = {{}, {0, 1, 1, 0}, {0, 1, 1, 0}, {L - 2, L - 1, L - 1, L - 2}};
    ImagePoint* corners = ctx.Qr.QrFinderCornerSets.Sets[layout - 1].Corners;
    for (int c = 0; c < 4; ++c) corners[c] = Pt(ctx, rows[layout][c], columns[layout][c]);
}

int FinishSampling(EngineContext& ctx, int n) {
    if (SampleModules(ctx, n, 0) != 0) return -1;
    ctx.Qr.QrMatrixSide = n;
    ctx.Qr.QrMatrixRowBytes = (n + 7) / 8;
    return 0;
}

}  // namespace

int QrSampleAreas(EngineContext& ctx, int variant, int& curvedModel) {
    QrWorkArea& qr = ctx.Qr;
    const int L = qr.AlignmentLineCount;
    const int n = ctx.Symbol.SymbolSize;
    curvedModel = 0;
    // Four lines are the least that give two finder bands with a spacing between them; the upper
    // limits keep s, first and last within their arrays.
    if (L < 4 || L > kQrGridLines || n < 1 || n > kGridSide) return -1;
    RefreshReconstructedFinder(ctx, L);

    ImagePoint first[kGridSide], last[kGridSide];
    int model = -1;
    if (variant == 0 || variant == 2) {
        const int forced = variant == 2 ? 1 : 0;
        model = ctx.Symbol.SymbolVersion > 6 ? QrCurvatureModel(ctx, first, last, forced)
                                             : QrCurvatureModelSmall(ctx, first, last, forced);
    }
    const bool curved = model >= 0;
    curvedModel = curved ? 1 : 0;
    ClearMatrices(ctx, n);

    // Area spacings in modules: the finder bands, then the alignment spacings.
    int s[kQrGridLines];
    s[0] = s[L - 2] = 6;
    for (int k = 1; k <= L - 3; ++k) s[k] = qr.AlignmentSpacings[k - 1];
    // Each area is gridded one module wider and taller than its spacing, so neighbours share a
    // border line. With 45 modules and spacings 16 and 16, areas start at 0, 6, 22 and 38, and the
    // last ends at 38 + 6 = 44.
    for (int i = 0, r0 = 0; i <= L - 2; r0 += s[i], ++i)
        for (int j = 0, c0 = 0; j <= L - 2; c0 += s[j], ++j) {
            const bool cornerArea = (i == 0 || i == L - 2) && (j == 0 || j == L - 2);
            if (curved && !cornerArea) continue;
            ctx.Grid.AreaCorners = AreaQuad(ctx, i, j);
            qr.AreaColumnIndex = static_cast<uint8_t>(j);
            qr.AreaRowIndex = static_cast<uint8_t>(i);
            if (BuildGridByDistortion(ctx, s[j] + 1, s[i] + 1, r0, c0) != 0) return -1;
        }

    if (curved) {
        if (ctx.Symbol.SymbolVersion > 6 && QrFitGridLines(ctx) != 0) return -1;
        // Interior areas along their edge curves; each also grids the border strips beside it.
        for (int i = 1; i <= L - 3; ++i)
            for (int j = 1; j <= L - 3; ++j) {
                // Curve k belongs to grid line k + 1, so area (1, 1) takes row curves 0 and 1,
                // then column curves 1 and 0, right before left.
                ctx.Grid.AreaCurves = AreaCurveSet{qr.QrGridRowCurves[i - 1], qr.QrGridRowCurves[i],
                                                   qr.QrGridColumnCurves[j], qr.QrGridColumnCurves[j - 1]};
                if (CurvedEdgeMesh(ctx, AreaQuad(ctx, i, j), j, i, s[j], s[i], first, last, model) != 0)
                    return -1;
            }
    }
    return FinishSampling(ctx, n);
}

int QrVersion1Grid(EngineContext& ctx) {
    constexpr int n = 21;
    ClearMatrices(ctx, n);
    int lx[n], ly[n], rx[n], ry[n];
    // Two sides of `count` points each, then one grid row of `width` modules per point pair.
    auto band = [&](ImagePoint l0, ImagePoint l1, ImagePoint r0, ImagePoint r1, int count,
                    int width, int row, int column) {
        PointsBetween(l0.x, l0.y, l1.x, l1.y, count, lx, ly);
        PointsBetween(r0.x, r0.y, r1.x, r1.y, count, rx, ry);
        for (int j = 0; j < count; ++j)
            FillModuleGridLine(ctx, lx[j], ly[j], rx[j], ry[j], width, row + j, column);
    };
    // Top band, rows 0..6, in three column spans.
    const int widths[3] = {7, 9, 7}, columns[3] = {0, 6, 14};
    for (int k = 0; k < 3; ++k)
        band(Pt(ctx, 0, k), Pt(ctx, 1, k), Pt(ctx, 0, k + 1), Pt(ctx, 1, k + 1), 7, widths[k], 0,
             columns[k]);
    // Left band below it, columns 0..6: rows 6..14 and 14..20.
    band(Pt(ctx, 1, 0), Pt(ctx, 2, 0), Pt(ctx, 1, 1), Pt(ctx, 2, 1), 9, 7, 6, 0);
    band(Pt(ctx, 2, 0), Pt(ctx, 3, 0), Pt(ctx, 2, 1), Pt(ctx, 3, 1), 7, 7, 14, 0);
    // Main block, rows and columns 6..20.
    band(Pt(ctx, 1, 1), Pt(ctx, 3, 1), Pt(ctx, 1, 3), Pt(ctx, 3, 3), 15, 15, 6, 6);
    return FinishSampling(ctx, n);
}

}  // namespace vistrel
