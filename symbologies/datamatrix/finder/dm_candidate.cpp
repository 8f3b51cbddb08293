#include "symbologies/datamatrix/finder/dm_candidate.h"

#include <algorithm>
#include <cmath>

#include "engine/context.h"
#include "engine/primitives/pixel_walks.h"
#include "symbologies/datamatrix/clock/dm_clock.h"
#include "symbologies/datamatrix/decode/dm_data.h"
#include "symbologies/datamatrix/decode/dm_placement.h"
#include "symbologies/datamatrix/dm_corners.h"
#include "symbologies/datamatrix/finder/dm_edge_trace.h"
#include "symbologies/datamatrix/finder/dm_lines.h"
#include "symbologies/datamatrix/grid/dm_grid.h"
#include "symbologies/datamatrix/grid/dm_grid_refine.h"
#include "symbologies/datamatrix/grid/dm_sample.h"
#include "symbologies/datamatrix/grid/dm_symbol_tables.h"
#include "symbologies/datamatrix/search/dm_visited.h"
#include "symbologies/datamatrix/second/dm_second_route.h"

namespace vistrel {

namespace {

constexpr int kTraceFailed = -2;  // ReadFromClockTracks: a clock track could not be traced

// One solid side: its traced points (1/32 px) and its line.
struct Side {
    ImagePoint points[kDmEdgePoints];
    LineEquation line;
};

void ToSubpixel(const ImagePoint* in, ImagePoint* out) {
    for (int k = 0; k < kDmEdgePoints; ++k) out[k] = DmPixelCentre(in[k].x, in[k].y);
}

bool SameDirection(const LineEquation& a, const LineEquation& b) {
    if (a.kind != b.kind) return false;
    return a.kind != kLineSloped || a.slope == b.slope;
}

void Record(EngineContext& ctx, int field, int value) {
    if (ctx.Source.WorkRecord) (*ctx.Source.WorkRecord)[field] = value;
}

// Refits both sides on their snapped edge points and intersects them into A.
bool RefitSides(EngineContext& ctx, Side& ab, Side& ad, int sx, int sy, ImagePoint& A) {
    DmCollectEdgePoints(ctx, 0, sx, ab.points, kDmEdgePoints, ab.line);
    if (!DmFitLine(ab.points, kDmEdgePoints, ab.line)) return false;
    DmCollectEdgePoints(ctx, 1, sy, ad.points, kDmEdgePoints, ad.line);
    if (!DmFitLine(ad.points, kDmEdgePoints, ad.line)) return false;
    A = DmIntersectLines(ab.line, ad.line);
    return true;
}

int SecondRoute(EngineContext& ctx) { return DmReadByEdgeThickness(ctx, ctx.DataMatrix.Request) ? ctx.Symbol.DataLength : 0; }

// Blocks that do not correct on a grid built from straight sides (a curved or strongly tilted
// symbol): the region corners moved until the finder and clock modules sample right, then the
// columns and then the rows spaced as the clock tracks measured them, each decoded once more.
bool MendedGridDecodes(EngineContext& ctx, const DmClockProfile& K1, const DmClockProfile& K2) {
    if (DmRefineGridNodes(ctx) && (DmReadCodewords(ctx), DmDecodeData(ctx) == 1)) return true;
    const bool rowsAlongAB = DmRowsAlongAB(ctx);
    const DmClockProfile& columnTrack = rowsAlongAB ? K2 : K1;
    const DmClockProfile& rowTrack = rowsAlongAB ? K1 : K2;
    for (int axis = 0; axis < 2; ++axis) {
        if (!DmBuildModuleGrid(ctx)) return false;
        if (DmSpaceByClockTrack(ctx, axis == 0 ? columnTrack : rowTrack, axis) &&
            (DmReadCodewords(ctx), DmDecodeData(ctx) == 1))
            return true;
    }
    return false;
}

// Threshold and trace of the clock track that starts at P (D for the track along y, a = -1; B
// for the one along x), s the slope of the solid side ending there.
bool TraceTrack(EngineContext& ctx, int a, int sx, int sy, ImagePoint P, int s, DmModulePair pair,
                ImagePoint* points, int& count) {
    const int t = DmClockThreshold(ctx, -a, sx, sy, P, s, pair);
    return t != 0 && DmTraceClockEdge(ctx, a, sx, sy, P, points, count, s, pair, t) == 1 && count >= 2;
}

// The thickness of both solid sides measured again an eighth, a quarter and three eighths of the
// side back from its far end, the thinnest of the three: at a far end on the very tip of the
// corner module of a turned symbol, the walk across the side runs along the clock track's edge
// and measures a sliver. True when a side measured more than half as thick again.
bool RemeasureThickness(EngineContext& ctx, int sx, int sy, int limit) {
    DataMatrixWorkArea& dm = ctx.DataMatrix;
    const ImagePoint A = DmCorner(dm, kDmCornerA), B = DmCorner(dm, kDmCornerB), D = DmCorner(dm, kDmCornerD);
    auto thinnest = [&](int axis, ImagePoint F, int slope, int length, int& thickness, int& shift) {
        bool changed = false;
        int best = 0, bestShift = 0;
        for (int k = 1; k <= 3; ++k) {
            ImagePoint q;
            int t, h;
            const int tx = axis == 1 ? -sx : sx, ty = axis == 1 ? sy : -sy;
            if (!StepAlongLine(ctx, axis, tx, ty, F, q, k * length / 8, slope) ||
                !DmCornerModuleSize(ctx, axis, sx, sy, q, limit, slope, t, h))
                continue;
            if (best == 0 || t < best) best = t, bestShift = h;
        }
        if (best > 0 && 2 * best > 3 * thickness) thickness = best, shift = bestShift, changed = true;
        return changed;
    };
    const bool ad = thinnest(1, D, dm.slopeAD, std::abs(D.x - A.x), dm.moduleAB, dm.moduleABAcross);
    const bool ab = thinnest(-1, B, dm.slopeAB, std::abs(B.y - A.y), dm.moduleAD, dm.moduleADAcross);
    return ad || ab;
}

// The clock tracks, size, grid, sampling and decoding after the L is measured; the data length,
// 0 when the candidate ends here, -1 to hand it to the second route (kTraceFailed when a track
// could not be traced).
int ReadFromClockTracks(EngineContext& ctx, const Side& ab, const Side& ad, int sx, int sy) {
    DataMatrixWorkArea& dm = ctx.DataMatrix;
    ImagePoint B = DmCorner(dm, kDmCornerB), D = DmCorner(dm, kDmCornerD);
    DmModulePair P{dm.moduleAB, dm.moduleAD}, Q{dm.moduleAD, dm.moduleAB};
    ImagePoint P1[kDmClockPoints], P2[kDmClockPoints];
    int m1 = 0, m2 = 0;
    if (!TraceTrack(ctx, -1, sx, sy, D, dm.slopeAD, P, P1, m1)) return kTraceFailed;
    dm.moduleAB = sy * (P1[m1 - 1].y - P1[0].y + (m1 - 1)) / (2 * (m1 - 1));
    if (dm.moduleAB <= 0) return -1;
    dm.moduleABAcross = std::abs((P1[m1 - 1].x - P1[0].x + (m1 - 1)) / (2 * (m1 - 1)));
    if (!TraceTrack(ctx, 1, sx, sy, B, dm.slopeAB, Q, P2, m2)) return kTraceFailed;
    dm.moduleAD = sx * (P2[m2 - 1].x - P2[0].x + (m2 - 1)) / (2 * (m2 - 1));
    if (dm.moduleAD <= 0) return -1;
    dm.moduleADAcross = std::abs((P2[m2 - 1].y - P2[0].y + (m2 - 1)) / (2 * (m2 - 1)));
    P = DmModulePair{dm.moduleAB, dm.moduleAD}, Q = DmModulePair{dm.moduleAD, dm.moduleAB};

    LineEquation C1, C2;
    if (!DmFitClockLine(ctx, -1, sx, sy, D, P1, m1, P, C1)) {
        ctx.Symbol.FailBits |= 0x02000000;
        return -1;
    }
    SetDmCorner(dm, kDmCornerD, D);
    if (!DmFitClockLine(ctx, 1, sx, sy, B, P2, m2, Q, C2)) {
        ctx.Symbol.FailBits |= 0x01000000;
        return -1;
    }
    SetDmCorner(dm, kDmCornerB, B);
    const ImagePoint C = DmIntersectLines(C1, C2);
    if (!DmInsideImage(ctx, C)) return -1;
    SetDmCorner(dm, kDmCornerC, C);
    DmClockProfile& K1 = dm.Tracks[0];
    DmClockProfile& K2 = dm.Tracks[1];
    if (!DmCountClockModules(ctx, -1, sx, sy, D, C, dm.slopeAD, P, C1, K1) ||
        !DmCountClockModules(ctx, 1, sx, sy, B, C, dm.slopeAB, Q, C2, K2))
        return -1;
    if (K1.count < 8 && K2.count < 8) return -1;

    // Size: the counts, even, and the sides' lengths for a rectangle.
    int rows = K1.count - 1, columns = K2.count - 1;
    Record(ctx, 4, rows);
    Record(ctx, 5, columns);
    rows += rows % 2, columns += columns % 2;
    const ImagePoint A = DmCorner(dm, kDmCornerA);
    const int lAB = PointDistanceAlt(A.x, A.y, B.x, B.y), lAD = PointDistanceAlt(A.x, A.y, D.x, D.y);
    const int longer = std::max(lAB, lAD), shorter = std::min(lAB, lAD);
    const int big = std::max(rows, columns), small = std::min(rows, columns);
    const bool rectangle = longer > shorter * 12 / 10 &&
                           (small == 8 || (small == 12 && (big == 26 || big == 36)) ||
                            (small == 16 && (big == 36 || big == 48)));
    dm.rows = rectangle ? small : big;
    dm.columns = big;
    Record(ctx, 3, rectangle ? 1 : 0);
    Record(ctx, 4, dm.rows);
    Record(ctx, 5, dm.columns);
    Record(ctx, 9, DmSymbolAttr(kDmAttrTotal, dm.rows, dm.columns));
    DmMarkVisited(ctx);
    dm.regionSize = DmSymbolAttr(kDmAttrRegionSize, dm.rows, dm.columns);
    if (dm.regionSize < 0) {
        ctx.Symbol.FailBits |= 0x00400000;
        return -1;
    }
    dm.moduleAD = sx * (D.x - A.x) / dm.columns;
    dm.moduleAB = sy * (B.y - A.y) / dm.rows;

    const int grid = DmCornersAndGrid(ctx, ab.line, ad.line, C1, C2, K1, K2);
    if (grid == kDmGridSecondRoute) return -1;
    if (grid == kDmGridCornerOutside) return 0;
    if (grid == kDmGridMeshFailed) {
        ctx.Symbol.FailBits |= 0x00200000;
        return 0;
    }
    dm.DmSampleRetry = 0;
    if (!DmSampleModules(ctx)) {
        ctx.Symbol.FailBits |= 0x00080000;
        return -1;
    }
    DmReadCodewords(ctx);
    if (DmDecodeData(ctx) != 1 && (!DmBlocksFailed(ctx) || !MendedGridDecodes(ctx, K1, K2))) {
        ctx.Symbol.FailBits |= 0x00080000;
        return -1;
    }
    return ctx.Symbol.DataLength > 0 ? ctx.Symbol.DataLength : 0;
}

}  // namespace

int DmReadCandidate(EngineContext& ctx, int o, int d, int x, int y) {
    DataMatrixWorkArea& dm = ctx.DataMatrix;
    ctx.Symbol.FailBits = 0;
    if (DmVisited(ctx, x, y)) return 0;
    if (!DmScreenEdge(ctx, o, d, x, y)) return 0;

    ImagePoint negEnd, posEnd, firstPoints[kDmEdgePoints];
    int slope1 = 0;
    if (!DmTraceFirstEdge(ctx, o, d, x, y, negEnd, posEnd, slope1, firstPoints)) {
        ctx.Symbol.FailBits |= 0x40000000;
        return 0;
    }
    Side first, second;
    ToSubpixel(firstPoints, first.points);
    if (!DmFitLine(first.points, kDmEdgePoints, first.line)) return 0;

    // The second side, from the negative end of the first edge, else from its positive end.
    const bool horizontal = o == 1;
    const int alongNeg = horizontal ? negEnd.y : negEnd.x, alongPos = horizontal ? posEnd.y : posEnd.x;
    const int steps = alongPos / 2 - alongNeg / 2;
    const int lean = horizontal ? posEnd.x - negEnd.x : posEnd.y - negEnd.y;
    ImagePoint secondFar, secondPoints[kDmEdgePoints], firstFar = posEnd;
    if (!DmTraceSecondEdge(ctx, o, d, -1, negEnd, secondFar, steps, lean, slope1, secondPoints)) {
        firstFar = negEnd;
        if (!DmTraceSecondEdge(ctx, o, d, 1, posEnd, secondFar, steps, lean, slope1, secondPoints)) {
            ctx.Symbol.FailBits |= 0x20000000;
            return 0;
        }
    }
    ToSubpixel(secondPoints, second.points);
    if (!DmFitLine(second.points, kDmEdgePoints, second.line)) return 0;

    // Name the sides: AB runs more along y, AD more along x.
    if (SameDirection(first.line, second.line)) return 0;
    const bool firstIsAB = first.line.kind == kLineVertical || second.line.kind == kLineHorizontal ||
                           (first.line.kind == kLineSloped && second.line.kind == kLineSloped &&
                            std::fabs(second.line.slope) <= std::fabs(first.line.slope));
    Side& ab = firstIsAB ? first : second;
    Side& ad = firstIsAB ? second : first;
    ImagePoint B = firstIsAB ? DmPixelCentre(firstFar.x, firstFar.y) : DmPixelCentre(secondFar.x, secondFar.y);
    ImagePoint D = firstIsAB ? DmPixelCentre(secondFar.x, secondFar.y) : DmPixelCentre(firstFar.x, firstFar.y);

    ImagePoint A = DmIntersectLines(ab.line, ad.line);
    if (!DmInsideImage(ctx, A)) {
        ctx.Symbol.FailBits |= 0x10000000;
        return 0;
    }
    SetDmCorner(dm, kDmCornerA, A);
    SetDmCorner(dm, kDmCornerB, B);
    SetDmCorner(dm, kDmCornerD, D);
    const int sx = D.x - A.x >= 0 ? 1 : -1, sy = B.y - A.y > 0 ? 1 : -1;
    dm.adRight = sx > 0 ? 1 : 0;
    dm.abUp = sy > 0 ? 0 : 1;
    dm.slopeAB = DmSlopeOnY(ab.line);
    dm.slopeAD = DmSlopeOnX(ad.line);
    WalkToRunEnd(ctx, kWalkDark, -1, sx, sy, B, B, 256, dm.slopeAB);
    WalkToRunEnd(ctx, kWalkDark, 1, sx, sy, D, D, 256, dm.slopeAD);
    SetDmCorner(dm, kDmCornerB, B);
    SetDmCorner(dm, kDmCornerD, D);
    dm.Request = DmSecondRouteRequest{sx, sy, A, B, D, dm.slopeAB, dm.slopeAD};

    // Module thickness of both sides, then the refit; any failure takes the fallback.
    const int limit = (std::max(ctx.Geometry.ImageWidth, ctx.Geometry.ImageHeight) / 11) * 32;
    bool measured = true;
    int thickness, shift;
    if (DmCornerModuleSize(ctx, 1, sx, sy, D, limit, dm.slopeAD, thickness, shift)) {
        dm.moduleAB = thickness, dm.moduleABAcross = shift;
    } else {
        ctx.Symbol.FailBits |= 0x08000000;
        measured = false;
    }
    if (measured) {
        if (DmCornerModuleSize(ctx, -1, sx, sy, B, limit, dm.slopeAB, thickness, shift)) {
            dm.moduleAD = thickness, dm.moduleADAcross = shift;
        } else {
            ctx.Symbol.FailBits |= 0x04000000;
            measured = false;
        }
    }
    if (measured) {
        if (!RefitSides(ctx, ab, ad, sx, sy, A)) {
            measured = false;
        } else if (!DmInsideImage(ctx, A)) {
            ctx.Symbol.FailBits |= 0x10000000;
            measured = false;
        }
    }
    if (!measured) {
        dm.moduleAD = dm.moduleAB = 96;
        // The second route reads the across steps: a side not measured gets none.
        if ((ctx.Symbol.FailBits & 0x08000000) != 0) dm.moduleABAcross = 0;
        if ((ctx.Symbol.FailBits & (0x08000000 | 0x04000000)) != 0) dm.moduleADAcross = 0;
        if (!RefitSides(ctx, ab, ad, sx, sy, A) || !DmInsideImage(ctx, A)) return 0;
        SetDmCorner(dm, kDmCornerA, A);
        dm.slopeAB = DmSlopeOnY(ab.line);
        dm.slopeAD = DmSlopeOnX(ad.line);
        dm.Request.A = A, dm.Request.slopeAB = dm.slopeAB, dm.Request.slopeAD = dm.slopeAD;
        return SecondRoute(ctx);
    }
    SetDmCorner(dm, kDmCornerA, A);
    dm.Request.A = A;

    int n = ReadFromClockTracks(ctx, ab, ad, sx, sy);
    if (n == kTraceFailed && RemeasureThickness(ctx, sx, sy, limit)) n = ReadFromClockTracks(ctx, ab, ad, sx, sy);
    if (n >= 0) return n;
    return SecondRoute(ctx);
}

}  // namespace vistrel
