#include "symbologies/datamatrix/second/dm_second_route.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/perspective.h"
#include "symbologies/datamatrix/decode/dm_data.h"
#include "symbologies/datamatrix/decode/dm_placement.h"
#include "symbologies/datamatrix/dm_corners.h"
#include "symbologies/datamatrix/finder/dm_lines.h"
#include "symbologies/datamatrix/grid/dm_grid.h"
#include "symbologies/datamatrix/grid/dm_sample.h"
#include "symbologies/datamatrix/grid/dm_symbol_tables.h"
#include "symbologies/datamatrix/search/dm_visited.h"
#include "symbologies/datamatrix/second/dm_edge_thickness.h"
#include "symbologies/datamatrix/second/dm_border_refinements.h"
#include "symbologies/datamatrix/second/dm_far_borders.h"
#include "symbologies/datamatrix/second/dm_line_analysis.h"
#include "symbologies/datamatrix/second/dm_points.h"

namespace vistrel {

namespace {

ImagePoint Mid(ImagePoint a, ImagePoint b) { return DmHalf(DmPlus(a, b)); }

// The corner-module centres from the centre lines of the two solid sides and the two far borders.
void DmRecomputeCorners(DataMatrixWorkArea& dm, ImagePoint MAB, ImagePoint MAD, const DmBorderPoints& b) {
    const ImagePoint A = DmCorner(dm, kDmCornerA);
    const ImagePoint vAB = DmMinus(DmCorner(dm, kDmCornerB), A), vAD = DmMinus(DmCorner(dm, kDmCornerD), A);
    SetDmCorner(dm, kDmCornerA, DmCross(MAB, DmPlus(MAB, vAB), MAD, DmPlus(MAD, vAD)));
    SetDmCorner(dm, kDmCornerB, DmCross(MAB, DmPlus(MAB, vAB), b.rowNear, b.rowFar));
    SetDmCorner(dm, kDmCornerD, DmCross(MAD, DmPlus(MAD, vAD), b.columnNear, b.columnFar));
    SetDmCorner(dm, kDmCornerC, DmCross(b.columnNear, b.columnFar, b.rowNear, b.rowFar));
}

// The side with the smaller count carried in perspective from its count to the larger one.
bool DmRecomputeCornersEqualised(DataMatrixWorkArea& dm, int& nAB, int& nAD) {
    const ImagePoint A = DmCorner(dm, kDmCornerA), B = DmCorner(dm, kDmCornerB);
    const ImagePoint C = DmCorner(dm, kDmCornerC), D = DmCorner(dm, kDmCornerD);
    ImagePoint a, b;
    if (nAB < nAD) {
        if (nAB < 2 || PerspectiveSidePoints(A.x, A.y, B.x, B.y, D.x, D.y, C.x, C.y, nAB - 1, nAD - 1, a, b) != 0)
            return false;
        SetDmCorner(dm, kDmCornerB, a), SetDmCorner(dm, kDmCornerC, b);
        nAB = nAD;
    } else if (nAD < nAB) {
        if (nAD < 2 || PerspectiveSidePoints(A.x, A.y, D.x, D.y, B.x, B.y, C.x, C.y, nAD - 1, nAB - 1, a, b) != 0)
            return false;
        SetDmCorner(dm, kDmCornerD, a), SetDmCorner(dm, kDmCornerC, b);
        nAD = nAB;
    }
    return true;
}

// The corners carried from counts taken at region boundaries to the symbol's size: the
// smallest square of u-module regions larger than both counts, or a larger one, whichever is
// the first with a quiet band two modules outside it; only the largest size, when it is the
// one choice, is taken untested.
bool DmRecomputeCornersByRegion(EngineContext& ctx, int& nAB, int& nAD, int u) {
    DataMatrixWorkArea& dm = ctx.DataMatrix;
    const int sizes = (u == 16 || u == 18 || u == 26) ? 2 : 3;
    const int larger = std::max(nAB, nAD);
    int first = 0;
    while (first < sizes && 2 * (first + 1) * u <= larger) ++first;
    if (first == sizes || nAB < 2 || nAD < 2) return false;
    const ImagePoint A = DmCorner(dm, kDmCornerA), B = DmCorner(dm, kDmCornerB);
    const ImagePoint C = DmCorner(dm, kDmCornerC), D = DmCorner(dm, kDmCornerD);
    // The corners B, C, D of an N-module square (positions N - 1 from A on both sides).
    auto carry = [&](int N, ImagePoint& b, ImagePoint& c, ImagePoint& d) {
        ImagePoint c1;
        return PerspectiveSidePoints(A.x, A.y, B.x, B.y, D.x, D.y, C.x, C.y, nAB - 1, N - 1, b, c1) == 0 &&
               PerspectiveSidePoints(A.x, A.y, D.x, D.y, b.x, b.y, c1.x, c1.y, nAD - 1, N - 1, d, c) == 0;
    };
    for (int i = first; i < sizes; ++i) {
        const int N = 2 * (i + 1) * u;
        if (first < sizes - 1) {
            ImagePoint t1, t2, t3, t4;
            if (PerspectiveSidePoints(A.x, A.y, B.x, B.y, D.x, D.y, C.x, C.y, nAB - 1, N + 1, t1, t2) != 0 ||
                PerspectiveSidePoints(A.x, A.y, D.x, D.y, t1.x, t1.y, t2.x, t2.y, nAD - 1, N + 1, t3, t4) != 0)
                continue;
            int* w = nullptr;
            const int across = DmLineWidths(ctx, t1, t4, w), along = DmLineWidths(ctx, t3, t4, w);
            if (across < 0 || along < 0 || across >= (2 * N) / 10 || along >= (2 * N) / 10) continue;
        }
        ImagePoint b, c, d;
        if (!carry(N, b, c, d)) return false;
        SetDmCorner(dm, kDmCornerB, b), SetDmCorner(dm, kDmCornerC, c), SetDmCorner(dm, kDmCornerD, d);
        nAB = nAD = N;
        return true;
    }
    return false;
}

// Completes the region-boundary lines of a square of n x n regions of u modules (n >= 4) that
// the grid takes from the search: every second boundary from the second on (entry i of the tables
// for boundary i), where no refinement left a line. A line runs through the boundary the stop
// line crossed there, parallel to the square's side in perspective and turned onto the track;
// without that crossing it is the boundary's line in perspective between the corners.
void CompleteBoundaryLines(EngineContext& ctx, DmRefinement& s, int side, int u, int n) {
    const DataMatrixWorkArea& dm = ctx.DataMatrix;
    const ImagePoint A = DmCorner(dm, kDmCornerA), B = DmCorner(dm, kDmCornerB);
    const ImagePoint C = DmCorner(dm, kDmCornerC), D = DmCorner(dm, kDmCornerD);
    const int o = side - 1;
    // The module centre at `ad` modules along AD and `ab` along AB from A's.
    auto at = [&](int ad, int ab) { return PerspectivePointOnSide(A.x, A.y, D.x, D.y, B.x, B.y, C.x, C.y, ab, ad, o); };
    for (int k = 0; 2 * k + 1 < n - 1 && 2 * k + 2 < kDmBoundaryLines; ++k) {
        const int e = 2 * k + 1, w = e * u - 1;
        for (const bool alongAB : {true, false}) {  // a column line (parallel to AB), then a row line
            DmBorderPoints& t = s.table[e + 1];
            ImagePoint& near = alongAB ? t.columnNear : t.rowNear;
            ImagePoint& far = alongAB ? t.columnFar : t.rowFar;
            if (!DmIsNoPoint(near) || !DmIsNoPoint(far)) continue;
            // Crossings of a column boundary are recorded along the row line, and the reverse.
            const DmLineAnalysis& crossed = alongAB ? s.test.row : s.test.column;
            const DmCrossingRecord* c = crossed.crossings > e ? &crossed.crossing[e] : nullptr;
            if (c != nullptr && c->position == (e + 1) * u && c->width > 0) {
                const ImagePoint g1 = alongAB ? at(w, u - 1) : at(u - 1, w);
                const ImagePoint g2 = alongAB ? at(w, o) : at(o, w);
                near = c->point, far = DmPlus(c->point, DmMinus(g2, g1));
                const ImagePoint tilt = DmScaled(alongAB ? DmMinus(B, C) : DmMinus(D, C), c->width / 3);
                DmAlignPoint(ctx, near, far, ImagePoint{0, 0}, tilt, 1, c->width);
            } else {
                near = alongAB ? at(w + u, u - 1) : at(u - 1, w + u);
                far = alongAB ? at(w + u, o) : at(o, w + u);
            }
        }
    }
}

// The data-region corner nodes: the four corners (B, A, C, D from the top left, or D, A, C, B
// when the layout is transposed), a rectangle's separator ends and, for 2 x 2 regions, where the
// two alignment lines the search stopped on meet the sides and each other. With more regions
// every second boundary comes from the lines of the tables (the row tables count from A, the grid
// from the top), the boundaries between them are placed in perspective between their neighbours
// on each side, and the inner nodes are where the lines between the side nodes meet. false when a
// node cannot be placed or lies off the image.
bool DmBuildRegionCorners(EngineContext& ctx, int n, int u, bool plain, const DmRefinement& s, bool rectangle) {
    DataMatrixWorkArea& dm = ctx.DataMatrix;
    const ImagePoint A = DmCorner(dm, kDmCornerA), B = DmCorner(dm, kDmCornerB);
    const ImagePoint C = DmCorner(dm, kDmCornerC), D = DmCorner(dm, kDmCornerD);
    auto& N = dm.DmRegionCorners;
    const ImagePoint left = plain ? B : D, right = plain ? D : B;
    if (rectangle) {
        // One region high: the corners, and for two regions the separator column's ends.
        N[0][0] = left, N[1][0] = A, N[0][n] = C, N[1][n] = right;
        if (n == 2) {
            const int o = dm.columns - 1, w = o / 2;
            N[0][1] = PerspectivePointOnSide(left.x, left.y, C.x, C.y, A.x, A.y, right.x, right.y, 0, w, o);
            N[1][1] = PerspectivePointOnSide(left.x, left.y, C.x, C.y, A.x, A.y, right.x, right.y, o, w, o);
        }
        return true;
    }
    N[0][0] = left, N[n][0] = A, N[0][n] = C, N[n][n] = right;
    if (n < 2) return true;
    // The lines across the top and bottom sides (the grid's columns) and across the left and right.
    auto columnLine = [&](const DmBorderPoints& l) {
        return plain ? std::make_pair(l.columnNear, l.columnFar) : std::make_pair(l.rowNear, l.rowFar);
    };
    auto rowLine = [&](const DmBorderPoints& l) {
        return plain ? std::make_pair(l.rowNear, l.rowFar) : std::make_pair(l.columnNear, l.columnFar);
    };
    auto cross = [](ImagePoint p0, ImagePoint p1, std::pair<ImagePoint, ImagePoint> l) {
        return DmCross(p0, p1, l.first, l.second);
    };
    if (n == 2) {
        const auto v = columnLine(s.table[0]), h = rowLine(s.table[0]);
        N[0][1] = cross(left, C, v);
        N[2][1] = cross(A, right, v);
        N[1][0] = cross(left, A, h);
        N[1][2] = cross(C, right, h);
        N[1][1] = cross(v.first, v.second, h);
    } else {
        for (int i = 2; i < n; i += 2) {
            const auto v = columnLine(s.table[i]), h = rowLine(s.table[i]);
            N[0][i] = cross(left, C, v), N[n][i] = cross(A, right, v);
            N[n - i][0] = cross(left, A, h), N[n - i][n] = cross(C, right, h);
        }
        // Node i on a side between nodes i - 1 and i + 1, halfway in modules; next to a corner,
        // whose node is a module centre one module inside the region, a module nearer.
        auto between = [](ImagePoint p0, ImagePoint p1, ImagePoint p2, ImagePoint p3, int l, int m, int o) {
            return PerspectivePointOnSide(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, l, m, o);
        };
        for (int i = 1; i < n; i += 2) {
            const int o = i == 1 ? 2 * u - 1 : 2 * u, m = i == 1 ? u - 1 : u;
            N[0][i] = between(N[0][i - 1], N[0][i + 1], N[n][i - 1], N[n][i + 1], 0, m, o);
            N[n][i] = between(N[0][i - 1], N[0][i + 1], N[n][i - 1], N[n][i + 1], o, m, o);
            const int r0 = n - i + 1, r1 = n - i - 1;
            N[n - i][0] = between(N[r0][0], N[r1][0], N[r0][n], N[r1][n], 0, m, o);
            N[n - i][n] = between(N[r0][0], N[r1][0], N[r0][n], N[r1][n], o, m, o);
        }
        for (int r = 1; r < n; ++r)
            for (int k = 1; k < n; ++k) N[r][k] = DmCross(N[r][0], N[r][n], N[0][k], N[n][k]);
    }
    for (int r = 0; r <= n; ++r)
        for (int k = 0; k <= n; ++k)
            if (!DmInsideImage(ctx, N[r][k])) return false;
    return true;
}

bool CornersInside(const EngineContext& ctx) {
    for (int k = 0; k < 4; ++k)
        if (!DmInsideImage(ctx, DmCorner(ctx.DataMatrix, k))) return false;
    return true;
}

// Counts the modules along one side, directly for small modules, else by maxima with the track
// point half a module on for large ones; an odd count ends half a module further out.
bool CountSide(EngineContext& ctx, int form, int sx, int sy, ImagePoint& point, int& n, int slope, bool small) {
    DataMatrixWorkArea& dm = ctx.DataMatrix;
    int sl = slope;
    if (small) return DmCountTrackModules(ctx, form, sx, sy, point, n, sl, 1) == 1;
    const bool ab = form == kDmFormAB;
    const int module = ab ? dm.moduleAB : dm.moduleAD;
    auto halfStep = [&] {
        return ab ? ImagePoint{(dm.moduleABAcross * sx) / 2, (dm.moduleAB * sy) / 2}
                  : ImagePoint{(dm.moduleAD * sx) / 2, (dm.moduleADAcross * sy) / 2};
    };
    if (module >= 384) point = DmPlus(point, halfStep());
    if (DmCountTrackModules(ctx, form, sx, sy, point, n, sl, 0) != 1) return false;
    if (n % 2 == 0) {
        point = DmMinus(point, halfStep());
    } else {
        point = DmPlus(point, halfStep());
        ++n;
    }
    return true;
}

}  // namespace

bool DmReadByEdgeThickness(EngineContext& ctx, const DmSecondRouteRequest& r) {
    DataMatrixWorkArea& dm = ctx.DataMatrix;
    const int sx = r.sx, sy = r.sy;
    dm.slopeAB = r.slopeAB, dm.slopeAD = r.slopeAD;
    const ImagePoint A = r.A;
    const ImagePoint B{A.x + static_cast<int>(int64_t{r.B.y - A.y} * r.slopeAB / 1024), r.B.y};
    const ImagePoint D{r.D.x, A.y + static_cast<int>(int64_t{r.D.x - A.x} * r.slopeAD / 1024)};
    SetDmCorner(dm, kDmCornerA, A);
    SetDmCorner(dm, kDmCornerB, B);
    SetDmCorner(dm, kDmCornerD, D);

    // Thickness of both solid sides, the centre lines through them, and a refinement for small modules.
    DmBorderPoints lines{A, A, A, A};
    if (DmEdgeThickness(ctx, -1, sx, sy, lines.columnNear, (8 * std::abs(A.y - B.y)) / 10, dm.slopeAB, dm.slopeAD) != 1 ||
        DmEdgeThickness(ctx, 1, sx, sy, lines.rowNear, (8 * std::abs(A.x - D.x)) / 10, dm.slopeAD, dm.slopeAB) != 1)
        return false;
    ImagePoint MAB = Mid(A, lines.columnNear), MAD = Mid(A, lines.rowNear);
    if (dm.moduleAD < 128 && DmRefineEdgeThickness(ctx, 1, sx, sy, lines.columnNear, MAB, dm.slopeAD, A, B) != 1) return false;
    if (dm.moduleAB < 128 && DmRefineEdgeThickness(ctx, -1, sx, sy, lines.rowNear, MAD, dm.slopeAB, A, D) != 1) return false;
    const int s1 = static_cast<int>(std::sqrt(static_cast<double>(dm.moduleAD) * dm.moduleAD +
                                              static_cast<double>(dm.moduleADAcross) * dm.moduleADAcross));
    const int s2 = static_cast<int>(std::sqrt(static_cast<double>(dm.moduleABAcross) * dm.moduleABAcross +
                                              static_cast<double>(dm.moduleAB) * dm.moduleAB));
    const bool small = (dm.moduleAD + dm.moduleAB + 1) / 2 < 128;
    if (s1 < 64 || s2 < 64) return false;

    int nAB = 0, nAD = 0;
    if (!CountSide(ctx, kDmFormAB, sx, sy, lines.rowNear, nAB, dm.slopeAD, small && s2 < 160) ||
        !CountSide(ctx, kDmFormAD, sx, sy, lines.columnNear, nAD, dm.slopeAB, small && s1 < 160))
        return false;
    const int p = std::abs(dm.moduleAD), q = std::abs(dm.moduleAB);
    if (std::max(p, q) > 3 * std::min(p, q)) return false;

    int u = 0;
    DmRefinement stop;
    int stopKind = kDmStopBorders;
    const int found = DmFindFarBorders(ctx, lines, nAB, nAD, u, stop, stopKind);
    if (found == kDmBordersNone) return false;
    DmRecomputeCorners(dm, MAB, MAD, lines);
    if (found == kDmBordersEqualise && !DmRecomputeCornersEqualised(dm, nAB, nAD)) return false;
    if (found == kDmBordersByRegion && !DmRecomputeCornersByRegion(ctx, nAB, nAD, u)) return false;
    if (!CornersInside(ctx)) return false;
    // A square of one region, or of several whose alignment lines the search stopped on; a
    // rectangle of one region, or of two when it is three times as long as high or 16 high.
    const bool rectangle = stopKind == kDmStopRectangle;
    if (u <= 0 || (nAB != nAD) != rectangle) return false;
    const int shorter = std::min(nAB, nAD);
    const int regions = rectangle ? (std::max(nAB, nAD) / shorter >= 3 || shorter == 16 ? 2 : 1) : nAB / u;
    if (regions >= kDmRegionNodes || (!rectangle && regions >= 2 && stopKind != kDmStopAlignment)) return false;

    // Orientation: a standard L with plain mirroring keeps rows along AB.
    const int m = ctx.Run.MirrorBits & 3;
    const bool standard = dm.abUp == dm.adRight;
    const bool plain = ((m == 0 || m == 3) && standard) || ((m == 1 || m == 2) && !standard);
    dm.rows = plain ? nAB : nAD;
    dm.columns = plain ? nAD : nAB;
    if (!rectangle && regions >= 4) CompleteBoundaryLines(ctx, stop, nAB, u, regions);
    if (!DmBuildRegionCorners(ctx, regions, u, plain, stop, rectangle)) return false;
    if (!plain) {
        const ImagePoint b = DmCorner(dm, kDmCornerB);
        SetDmCorner(dm, kDmCornerB, DmCorner(dm, kDmCornerD));
        SetDmCorner(dm, kDmCornerD, b);
    }
    if (dm.columns % 2 == 1) return false;
    dm.regionSize = DmSymbolAttr(kDmAttrRegionSize, dm.rows, dm.columns);
    if (dm.regionSize < 0) return false;
    if (SymbolInfo* rec = ctx.Source.WorkRecord) {
        (*rec)[4] = dm.rows;
        (*rec)[5] = dm.columns;
        (*rec)[9] = DmSymbolAttr(kDmAttrTotal, dm.rows, dm.columns);
    }
    if (!CornersInside(ctx) || !DmBuildModuleGrid(ctx)) return false;
    dm.DmSampleRetry = 0;
    if (DmSampleModules(ctx)) {
        DmReadCodewords(ctx);
        if (DmDecodeData(ctx) == 1 && ctx.Symbol.DataLength > 0) return true;
    }
    DmMarkVisited(ctx);
    return false;
}

}  // namespace vistrel
