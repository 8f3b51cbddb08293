/*
 * Turns the border and clock lines of a Data Matrix candidate into a table of module centres, with
 * coordinates in 1/32 pixel. DmCornersAndGrid moves the four lines onto the centres of the
 * outermost modules and intersects them, DmLocateSeparators finds the nodes where data regions
 * meet, and DmBuildModuleGrid spans a mesh between the four nodes of each region. The stages share
 * the DataMatrix work area, so the nodes must be set before a mesh is built. The clock profiles
 * start as element widths and become running positions halfway through.
 */
#include "symbologies/datamatrix/grid/dm_grid.h"

#include <algorithm>
#include <cmath>

#include "engine/context.h"
#include "engine/primitives/module_grid.h"
#include "engine/primitives/pixel_access.h"
#include "engine/primitives/saturate.h"
#include "symbologies/datamatrix/dm_corners.h"
#include "symbologies/datamatrix/finder/dm_lines.h"
#include "symbologies/datamatrix/grid/dm_symbol_tables.h"

namespace vistrel {

namespace {

constexpr int kNoScore = 99999;
constexpr int kMaxSeparators = kDmRegionNodes - 1;

int Dist(ImagePoint a, ImagePoint b) { return PointDistanceAlt(a.x, a.y, b.x, b.y); }

ImagePoint Intersect(ImagePoint a, ImagePoint b, ImagePoint c, ImagePoint d) {
    return IntersectLines(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y);
}

// The centre line through the point of the profile `n` elements on, or near the far point.
LineEquation DmShiftLine(int a, int sx, int sy, ImagePoint F, int n, const LineEquation& L, const LineEquation& O,
                       DmClockProfile& K) {
    // Reads K.e as widths, so it must run before RunningPositions, and leaves the profile's
    // direction in K.vx, K.vy for AlongProfile. The direction is scaled by 1024: d = 0.75 with sx
    // = 1 gives (819, 614).
    double d = 0;
    if (O.kind == kLineSloped) d = a == -1 ? (O.slope != 0 ? 1.0 / O.slope : 0) : O.slope;
    d = SaturatingTrunc(d * 1024) / 1024.0f;
    const double e = std::sqrt(d * d + 1);
    if (a == 1) {
        K.vx = sx * SaturatingTrunc(1024 / e), K.vy = sx * SaturatingTrunc(1024 * d / e);
    } else {
        K.vx = sy * SaturatingTrunc(1024 * d / e), K.vy = sy * SaturatingTrunc(1024 / e);
    }
    ImagePoint T;
    // The point is the middle of element n, counted from 0: widths 20, 30, 32 and n = 2 give u =
    // 16 + 20 + 30 = 66.
    if (n >= 0 && n < K.count) {
        int64_t u = (K.e[n] + 1) / 2;
        for (int i = 0; i < n; ++i) u += K.e[i];
        T = ImagePoint{K.x + static_cast<int>(u * K.vx / 1024), K.y + static_cast<int>(u * K.vy / 1024)};
    } else {
        const int c = K.count;
        int w = 0;
        // The track does not reach element n, so the far point F is pulled back by half a module,
        // taken from two even-indexed widths: 30 and 34 give (30 + 34 + 2) / 4 = 16. Below four
        // elements F itself is used.
        if (c >= 4) w = c % 2 == 1 ? (K.e[c - 1] + K.e[c - 3] + 2) / 4 : (K.e[c - 2] + K.e[c - 4] + 2) / 4;
        T = ImagePoint{F.x - static_cast<int>(int64_t{w} * K.vx / 1024), F.y - static_cast<int>(int64_t{K.vy} * w / 1024)};
    }
    return DmMoveLine(L, T);
}

// The point `b` (1/32 px) along the profile's direction from its start.
ImagePoint AlongProfile(const DmClockProfile& K, int b) {
    return ImagePoint{K.x + static_cast<int>(int64_t{K.vx} * b / 1024), K.y + static_cast<int>(int64_t{b} * K.vy / 1024)};
}

// Widths into running positions: e[k] = the sum of the first k widths, k = 0..count.
void RunningPositions(DmClockProfile& K) {
    int sum = 0;
    // The total needs one slot more than the widths, hence the limit. Widths 3, 4, 5 become 0, 3,
    // 7, 12, and element k spans e[k] to e[k + 1].
    const int n = std::min(K.count, kDmClockWidths - 1);
    for (int k = 0; k < n; ++k) {
        const int w = K.e[k];
        K.e[k] = sum;
        sum += w;
    }
    K.e[n] = sum;
}

// Separator positions on the clock track (type 1 forwards, 2 backwards): the centre of the
// module that closes each region, or (-1, -1) where the profile does not reach.
int DmSeparatorPositions(int type, int count, int modules, ImagePoint* out, const DmClockProfile& K) {
    if (count <= 0) return 0;
    int a, index;
    if (type == 1 || type == 4) {
        // Element 0 precedes the first module, so element k is module k - 1: for 32 columns in 2
        // regions, index 16 is column 15, the last of the left region.
        a = modules / count, index = 0;
    } else if (type == 2 || type == 3) {
        // This profile starts at the bottom, so counting down lists the separators from the top:
        // 64 rows in 4 regions give elements 48, 32, 16, which are rows 16, 32, 48.
        a = -(modules / count), index = modules;
    } else {
        return 0;
    }
    for (int i = 0; i < count - 1; ++i) {
        index += a;
        if (index >= 0 && index < K.count) {
            const int b = K.e[index] + (K.e[index + 1] - K.e[index] + 1) / 2;
            out[i] = AlongProfile(K, b);
        } else {
            out[i] = ImagePoint{-1, -1};
        }
    }
    return 1;
}

// Slides E along (ax, ay) and keeps the end whose line from P scores lowest. With n = 1 the
// offsets run from 3 steps down to -2; the first of equal scores wins, and E stays put if no line
// scores below kNoScore.
int DmAlignSeparatorEnd(EngineContext& ctx, ImagePoint P, ImagePoint& E, int ax, int ay, int n, int offset, int spacing) {
    int best = kNoScore;
    const ImagePoint start = E;
    for (int j = 0; j < 6 * n; ++j) {
        const ImagePoint Z{start.x + (3 * n - j) * ax, start.y + (3 * n - j) * ay};
        const int score = DmSeparatorScore(ctx, P, Z, offset, spacing);
        if (score == -1) continue;
        if (score < best) best = score, E = Z;
    }
    return best;
}

// `percent` counts tenths: a length of 3100 over 31 modules has a pitch of 100, and 4 yields 40.
// The floor of 32 units is one pixel.
int Percent(int length, int modules, int percent) {
    if (modules <= 0) return 32;
    return std::max(32, (((modules / 2 + length) / modules) * percent + 5) / 10);
}

// DmCorners is written only after all four points lie inside the image and the separators are
// found, so a failure leaves the old corners in place.
bool DmAlignRegionSeparators(EngineContext& ctx, const LineEquation& L1, const LineEquation& L2, const LineEquation& L3,
                           const LineEquation& L4, const DmClockProfile& KA, const DmClockProfile& KB) {
    const ImagePoint P0 = DmIntersectLines(L1, L4), P1 = DmIntersectLines(L1, L2);
    const ImagePoint P2 = DmIntersectLines(L3, L2), P3 = DmIntersectLines(L3, L4);
    for (ImagePoint p : {P0, P1, P2, P3})
        if (!DmInsideImage(ctx, p)) return false;
    if (DmLocateSeparators(ctx, P0, P1, P2, P3, KA, KB) != 1) return false;
    DataMatrixWorkArea& dm = ctx.DataMatrix;
    SetDmCorner(dm, kDmCornerB, P0);
    SetDmCorner(dm, kDmCornerC, P1);
    SetDmCorner(dm, kDmCornerD, P2);
    SetDmCorner(dm, kDmCornerA, P3);
    return true;
}

// Rows [row, row + down] and columns [column, column + across] of the module grid that the mesh
// of region quad (i, k) writes: a quad's last row and column are the next quad's first ones.
struct QuadSpan {
    int row, down, column, across;
};

// A node row is the first row of the lower region, but a node column is the last column of the
// left one. For 32 x 32 in 2 x 2 regions, quad (0, 0) covers rows 0 to 16 and columns 0 to 15,
// quad (1, 1) rows 16 to 31 and columns 15 to 31. DmLocateSeparators places its nodes by the same
// rule.
QuadSpan RegionQuadSpan(int rows, int columns, int Q, int R, int i, int k) {
    const int cw = (columns - 1) / R, rh = (rows - 1) / Q;
    return QuadSpan{i * (rh + 1), i < Q - 1 ? rh + 1 : rh, k == 0 ? 0 : k * (cw + 1) - 1, k == 0 ? cw : cw + 1};
}

int BuildRegionQuad(EngineContext& ctx, int Q, int R, int i, int k) {
    const DataMatrixWorkArea& dm = ctx.DataMatrix;
    const QuadSpan s = RegionQuadSpan(dm.rows, dm.columns, Q, R, i, k);
    const auto& N = dm.DmRegionCorners;
    const CornerQuad quad{N[i][k], N[i][k + 1], N[i + 1][k + 1], N[i + 1][k]};
    return BuildMesh(ctx, quad, s.across, s.down, s.column, s.row, kMeshKindDataMatrix);
}

}  // namespace

// Walks two parallel tracks, e apart, on either side of P1 -> P2. Along the middle of an
// alternating row both see the same module at each step, so `across` stays small while `along`
// grows with the light-dark changes.
int DmSeparatorScore(EngineContext& ctx, ImagePoint P1, ImagePoint P2, int e, int f) {
    const ImageGeometry& g = ctx.Geometry;
    const double dx = P2.x - P1.x, dy = P2.y - P1.y;
    const float len = static_cast<float>(std::sqrt(dx * dx + dy * dy));
    if (len <= 0 || f <= 0) return -1;
    const int count = std::min(SaturatingTrunc(len / f), 500);
    const float ux = static_cast<float>(dx) / len, uy = static_cast<float>(dy) / len;
    const float half = static_cast<float>((e + 1) / 2);
    const ImagePoint A0{P1.x + SaturatingTrunc(half * uy), P1.y - SaturatingTrunc(half * ux)};
    auto outside = [&](ImagePoint p) { return p.x <= 31 || p.y <= 31 || p.y >= g.LastRow32 || p.x >= g.LastColumn32; };
    if (outside(A0)) return -1;
    const ImagePoint B0{A0.x - SaturatingTrunc(e * uy), A0.y + SaturatingTrunc(e * ux)};
    const GreyRows rows = GreyRows::Working(ctx);
    // Only points of the walk area are read (checked below): pixels of the image.
    auto grey = [&](ImagePoint p) { return rows.Within(p.x >> 5, p.y >> 5); };
    // Sample i lies i x (P2 - P1) / count (truncated) from A0 and B0: the coordinates move
    // monotonically, so the first and the last samples decide whether all lie inside.
    if (count > 0) {
        const int lx = static_cast<int>((count - 1) * static_cast<int64_t>(P2.x - P1.x) / count);
        const int ly = static_cast<int>((count - 1) * static_cast<int64_t>(P2.y - P1.y) / count);
        for (ImagePoint p : {A0, B0})
            if (outside(p) || outside({p.x + lx, p.y + ly})) return -1;
    }
    int64_t across = 0, along = 0;
    int previous = 0;
    SteppedQuotient ox(P2.x - P1.x, std::max(count, 1)), oy(P2.y - P1.y, std::max(count, 1));
    for (int i = 0; i < count; ++i, ox.Next(), oy.Next()) {
        const ImagePoint Ai{A0.x + static_cast<int>(ox.Value()), A0.y + static_cast<int>(oy.Value())};
        const ImagePoint Bi{B0.x + static_cast<int>(ox.Value()), B0.y + static_cast<int>(oy.Value())};
        const int ga = grey(Ai);
        across += std::abs(ga - grey(Bi));
        if (i > 0) along += std::abs(ga - previous);
        previous = ga;
    }
    // Too little change means no alternating modules, and the test also keeps the divisor from
    // being zero. Above it, across = 500 and along = 4000 give 128.
    if (along <= 200) return kNoScore;
    return static_cast<int>(std::min<int64_t>(across * 1024 / along, kNoScore));
}

// Two regions lie side by side; larger counts form a square, so 16 regions give Q = R = 4.
int DmRegionLayout(int rows, int columns, int& Q, int& R) {
    const int nr = DmSymbolAttr(kDmAttrRegions, rows, columns);
    if (nr < 0) return nr;
    if (nr <= 2)
        Q = 1, R = nr;
    else
        R = Q = static_cast<int>(ISqrt(static_cast<uint32_t>(nr)));
    return nr;
}

// Finds both ends of each separator on opposite sides of the symbol, then crosses the vertical
// separators with the horizontal ones to get the nodes. KA and KB must already hold running
// positions, KA from P0 and KB from P2 upwards.
int DmLocateSeparators(EngineContext& ctx, ImagePoint P0, ImagePoint P1, ImagePoint P2, ImagePoint P3,
                       const DmClockProfile& KA, const DmClockProfile& KB) {
    DataMatrixWorkArea& dm = ctx.DataMatrix;
    const int rows = dm.rows, columns = dm.columns;
    int Q = 0, R = 0;
    const int nr = DmRegionLayout(rows, columns, Q, R);
    if (nr < 0) return 0;
    auto& N = dm.DmRegionCorners;
    if (nr == 1) {
        N[0][0] = P0, N[0][1] = P1, N[1][1] = P2, N[1][0] = P3;
        return 1;
    }
    const int w = (columns - 1) / R, h = (rows - 1) / Q;
    if (R < 1 || Q < 1 || R > kMaxSeparators || Q > kMaxSeparators) return 0;
    ImagePoint T[kMaxSeparators], S[kMaxSeparators];
    if (!DmSeparatorPositions(1, R, columns, T, KA) || !DmSeparatorPositions(2, Q, rows, S, KB)) return 0;

    const int wL = Dist(P0, P3);
    // X1 is where the parallel to the left side through P2 meets the top line, so its distance
    // from P2 is the height at the right end. It equals wL in a parallelogram and differs where
    // the symbol narrows.
    const ImagePoint X1 = Intersect(ImagePoint{P0.x + P2.x - P3.x, P0.y + P2.y - P3.y}, P2, P1, P0);
    const ImagePoint X2 = Intersect(ImagePoint{P1.x + P3.x - P0.x, P1.y + P3.y - P0.y}, P1, P3, P2);
    const int c1 = columns - 1, r1 = rows - 1;
    // A third of the module pitch along the bottom: 3100 over 31 modules gives a step of 33, so
    // the search runs from 99 units towards P2 to 66 towards P3.
    const int ax = ((c1 / 2 + P2.x - P3.x) / c1) / 3, ay = ((c1 / 2 + P2.y - P3.y) / c1) / 3;
    const int offset = Percent(Dist(P2, P3), c1, 4), spacing = Percent(Dist(P0, P3), r1, 3);
    ImagePoint top[kDmRegionNodes], bottom[kDmRegionNodes], left[kDmRegionNodes], right[kDmRegionNodes];
    top[0] = P0, top[R] = P1, bottom[0] = P3, bottom[R] = P2;
    for (int j = 0; j < R - 1; ++j) {
        const int F = w + j * (w + 1);
        bottom[j + 1] = PointOnSide(F, c1, P3.x, P3.y, P2.x, P2.y, wL, Dist(X1, P2), true);
        // A measured top end lets the estimated bottom end be aligned to it. Where the track gave
        // (-1, -1), both ends stay estimates from the side lengths.
        if (T[j].x > 0) {
            top[j + 1] = T[j];
            DmAlignSeparatorEnd(ctx, top[j + 1], bottom[j + 1], ax, ay, 1, offset, spacing);
        } else {
            top[j + 1] = PointOnSide(F, c1, P0.x, P0.y, P1.x, P1.y, wL, Dist(X2, P1), true);
        }
    }
    const int wT = Dist(P0, P1);
    const ImagePoint Y1 = Intersect(ImagePoint{P1.x + P3.x - P0.x, P1.y + P3.y - P0.y}, P3, P1, P2);
    const ImagePoint Y2 = Intersect(ImagePoint{P0.x + P2.x - P1.x, P0.y + P2.y - P1.y}, P2, P0, P3);
    const int bx = ((r1 / 2 + P3.x - P0.x) / r1) / 3, by = ((r1 / 2 + P3.y - P0.y) / r1) / 3;
    const int offset2 = Percent(Dist(P0, P3), r1, 4), spacing2 = Percent(Dist(P0, P1), c1, 3);
    left[0] = P0, left[Q] = P3, right[0] = P1, right[Q] = P2;
    for (int i = 0; i < Q - 1; ++i) {
        const int G = (i + 1) * (h + 1);
        left[i + 1] = PointOnSide(G, r1, P0.x, P0.y, P3.x, P3.y, wT, Dist(Y1, P3), true);
        if (S[i].x > 0) {
            right[i + 1] = S[i];
            DmAlignSeparatorEnd(ctx, right[i + 1], left[i + 1], bx, by, 1, offset2, spacing2);
        } else {
            right[i + 1] = PointOnSide(G, r1, P1.x, P1.y, P2.x, P2.y, wT, Dist(Y2, P2), true);
        }
    }
    for (int i = 0; i <= Q; ++i)
        for (int k = 0; k <= R; ++k) {
            if ((i == 0 || i == Q) && (k == 0 || k == R)) continue;
            N[i][k] = Intersect(left[i], right[i], top[k], bottom[k]);
        }
    N[0][0] = P0, N[0][R] = P1, N[Q][0] = P3, N[Q][R] = P2;
    return 1;
}

int DmBuildModuleGrid(EngineContext& ctx) {
    DataMatrixWorkArea& dm = ctx.DataMatrix;
    int Q = 0, R = 0;
    const int nr = DmRegionLayout(dm.rows, dm.columns, Q, R);
    if (nr < 0) return 0;
    // 1 exactly for the two-region rectangles.
    if (ctx.Source.WorkRecord) (*ctx.Source.WorkRecord)[3] = nr == 2 ? 1 : 0;
    int result = 1;
    // The order matters: a quad's extra last row and column are written again by the later quad
    // that starts there, whose values stay. DmBuildNodeQuads relies on this.
    for (int i = 0; i < Q; ++i)
        for (int k = 0; k < R; ++k)
            if (!BuildRegionQuad(ctx, Q, R, i, k)) {
                // The break leaves only this row of regions; the rows below are still built.
                result = 0;
                break;
            }
    return result;
}

// Up to four quads touch a node, fewer at the symbol's edge. For 32 x 32 in 2 x 2 regions, node
// (0, 0) has rows 0 to 15 and columns 0 to 14, node (1, 1) the whole grid.
bool DmNodeBlock(const DataMatrixWorkArea& dm, int i, int k, DmGridBlock& block) {
    int Q = 0, R = 0;
    if (DmRegionLayout(dm.rows, dm.columns, Q, R) < 0 || i < 0 || k < 0 || i > Q || k > R) return false;
    const QuadSpan first = RegionQuadSpan(dm.rows, dm.columns, Q, R, i > 0 ? i - 1 : 0, k > 0 ? k - 1 : 0);
    const QuadSpan last = RegionQuadSpan(dm.rows, dm.columns, Q, R, i < Q ? i : Q - 1, k < R ? k : R - 1);
    // The row below and the column right of the last quad are the next quads' first ones.
    block.row0 = first.row, block.column0 = first.column;
    block.row1 = last.row + last.down - (i < Q - 1 ? 1 : 0);
    block.column1 = last.column + last.across - (k < R - 1 ? 1 : 0);
    return last.row + last.down < kGridSide && last.column + last.across < kGridSide;
}

// In a full build the row and column just past the block get their values from later quads, which
// are not rebuilt here. They are saved and put back, even after a failed mesh.
int DmBuildNodeQuads(EngineContext& ctx, int i, int k) {
    const DataMatrixWorkArea& dm = ctx.DataMatrix;
    DmGridBlock b;
    int Q = 0, R = 0;
    if (!DmNodeBlock(dm, i, k, b) || DmRegionLayout(dm.rows, dm.columns, Q, R) < 0) return 0;
    // The quads also write the next quads' first row and column: those are kept as they are.
    ModuleGridTables& g = ctx.Grid.ModuleGrid;
    const bool keepRow = i < Q - 1, keepColumn = k < R - 1;
    const int row = b.row1 + 1, column = b.column1 + 1;
    const int lastRow = keepRow ? row : b.row1, lastColumn = keepColumn ? column : b.column1;
    int rowX[kGridSide], rowY[kGridSide], columnX[kGridSide], columnY[kGridSide];
    if (keepRow)
        for (int c = b.column0; c <= lastColumn; ++c) rowX[c] = g.x[row][c], rowY[c] = g.y[row][c];
    if (keepColumn)
        for (int r = b.row0; r <= lastRow; ++r) columnX[r] = g.x[r][column], columnY[r] = g.y[r][column];
    int result = 1;
    for (int a = i > 0 ? i - 1 : 0; a <= i && a < Q && result; ++a)
        for (int c = k > 0 ? k - 1 : 0; c <= k && c < R && result; ++c) result = BuildRegionQuad(ctx, Q, R, a, c);
    if (keepRow)
        for (int c = b.column0; c <= lastColumn; ++c) g.x[row][c] = rowX[c], g.y[row][c] = rowY[c];
    if (keepColumn)
        for (int r = b.row0; r <= lastRow; ++r) g.x[r][column] = columnX[r], g.y[r][column] = columnY[r];
    return result;
}

// Each set mirror bit swaps the answer, so both bits together count as none.
bool DmRowsAlongAB(const EngineContext& ctx) {
    const DataMatrixWorkArea& dm = ctx.DataMatrix;
    const int m = ctx.Run.MirrorBits & 3;
    const bool same = dm.abUp == dm.adRight;
    return ((m == 0 || m == 3) && same) || ((m == 1 || m == 2) && !same);
}

int DmCornersAndGrid(EngineContext& ctx, const LineEquation& AB, const LineEquation& AD, const LineEquation& C1,
                     const LineEquation& C2, DmClockProfile& K1, DmClockProfile& K2) {
    DataMatrixWorkArea& dm = ctx.DataMatrix;
    const int sx = dm.adRight ? 1 : -1, sy = dm.abUp ? -1 : 1;
    const bool caseX = DmRowsAlongAB(ctx);
    const int nAD = caseX ? dm.columns : dm.rows, nAB = caseX ? dm.rows : dm.columns;
    const LineEquation E1 = DmShiftLine(1, sx, sy, DmCorner(dm, kDmCornerD), nAD, C1, C2, K2);
    const LineEquation E2 = DmShiftLine(-1, sx, sy, DmCorner(dm, kDmCornerB), nAB, C2, C1, K1);
    // Element 0 is the stretch before the first module and element 1 that module: widths 20 and 30
    // put its centre at 35.
    auto firstCentre = [](const DmClockProfile& K) { return AlongProfile(K, K.e[0] + (K.e[1] + 1) / 2); };
    const LineEquation MAB = DmMoveLine(AB, firstCentre(K2));
    const LineEquation MAD = DmMoveLine(AD, firstCentre(K1));
    // The shifts above need widths, the separator search below positions. K1 and K2 stay converted
    // for the caller, even on failure, so passing them in again would read positions as widths.
    RunningPositions(K1);
    RunningPositions(K2);
    // In the other orientation lines and tracks swap, so that P0 -> P1 is still the top row; the
    // corner stored as B then lies on AD.
    const bool aligned = caseX ? DmAlignRegionSeparators(ctx, E2, E1, MAD, MAB, K2, K1)
                               : DmAlignRegionSeparators(ctx, E1, E2, MAB, MAD, K1, K2);
    if (!aligned) return kDmGridSecondRoute;
    for (int k = 0; k < 4; ++k)
        if (!DmInsideImage(ctx, DmCorner(dm, k))) return kDmGridCornerOutside;
    return DmBuildModuleGrid(ctx) ? kDmGridBuilt : kDmGridMeshFailed;
}

}  // namespace vistrel
