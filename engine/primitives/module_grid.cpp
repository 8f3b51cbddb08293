/*
 * Turns a few corner points into module coordinates in the shared tables of ctx.Grid.ModuleGrid.
 * BuildMesh cuts a quadrilateral into cells, places their corners by perspective weights and fills
 * each cell evenly; BuildGridByDistortion takes ctx.Grid.AreaCorners, which must be set
 * beforehand, and picks even or weighted spacing per direction from a distortion class. Both
 * record the extent they may write through MarkModuleGridUsed before writing, because
 * ClearModuleGrid resets just that extent. A failed build can leave part of its points in the
 * tables, so its return value has to be checked before they are used.
 */
#include "engine/primitives/module_grid.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/context.h"
#include "engine/primitives/module_grid_tables.h"
#include "engine/primitives/saturate.h"

namespace vistrel {

namespace {

constexpr int kMaxMeshCells = 20;          // a mesh has fewer cells than this per side
constexpr int kLinePoints = kGridSide + 1;  // points of one grid line, inclusive form

// Cells of the mesh for a side-ratio class 1..7 and a symbol size; 0 when the size is not listed.
int MeshCells(int kind, int cls, int size) {
    if (kind == kMeshKindDataMatrix) {
        for (int i = 0; i < kMeshDmSizeCount; ++i) {
            // Each table column serves an even size and the odd size after it. Class 0 has no row
            // in the table, hence cls - 1.
            const int s = kMeshDmFirstSize + 2 * i;
            if (size == s || size == s + 1) return MeshCellsPerSideDm[cls - 1][i];
        }
        return 0;
    }
    const int offset = size - kMeshQrFirstSize;
    // The sign is tested first, so a size below the first listed one never becomes an index.
    if (offset < 0 || offset % 4 != 0 || offset / 4 >= kMeshQrSizeCount) return 0;
    return MeshCellsPerSideQr[cls - 1][offset / 4];
}

// Cells along one pair of opposite sides: 1 when they agree within 1 %, else from the
// table (at most `size`); 0 when the size is not listed or a side is 0.
int MeshCellCount(int kind, int sideA, int sideB, int size) {
    const int cls = SideRatioClass(sideA, sideB);
    if (cls < 0) return 0;
    // This comes before the table lookup, so sides that agree give one cell even for a size the
    // table does not list.
    if (cls == 0) return 1;
    const int cells = MeshCells(kind, cls, size);
    return cells < size ? cells : size;
}

int Distance(ImagePoint a, ImagePoint b) { return PointDistance(a.x, a.y, b.x, b.y); }

ImagePoint Shifted(ImagePoint p, ImagePoint from, ImagePoint to) {
    // Moves p by the vector from -> to, which gives a second point on the line through p parallel
    // to that vector.
    return ImagePoint{ClampToInt(int64_t{p.x} + to.x - from.x),
                      ClampToInt(int64_t{p.y} + to.y - from.y)};
}

ImagePoint Intersect(ImagePoint a, ImagePoint b, ImagePoint c, ImagePoint d) {
    return IntersectLines(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y);
}

ImagePoint OnSide(int64_t k, int n, ImagePoint from, ImagePoint to, int l1, int l2, int f) {
    return PointOnSide(static_cast<int>(k), n, from.x, from.y, to.x, to.y, l1, l2, f != 0);
}

// Module index of each cell boundary: index[0] = e, index[cells] = modules; the cells next
// to the longer (nearer) side hold fewer modules.
void CellBoundaries(int cells, int modules, int e, int nearSide, int farSide, int64_t* index) {
    // Boundaries count from e: 1 for QR, where corners are module centres, and 0 for Data Matrix,
    // where they are grid points. With 2 cells, 20 modules, nearSide 300 and farSide 200, the
    // middle boundary is (20 * 200 + 250) / 500 = 8, so the cells span 8 and 12 modules.
    index[0] = e;
    for (int i = 1; i <= cells; ++i) {
        const int64_t d = int64_t{i} * farSide + int64_t{cells - i} * nearSide;
        index[i] = (int64_t{modules} * i * farSide + d / 2) / d;
    }
}

// Length of a side in single precision, as the distortion test measures it.
float SideLength(ImagePoint a, ImagePoint b) {
    const float dx = static_cast<float>(int64_t{b.x} - a.x);
    const float dy = static_cast<float>(int64_t{b.y} - a.y);
    return std::sqrt(dx * dx + dy * dy);
}

// Class of a quadrilateral: +1 when bottom and top differ by 2 % or more, +2 when right
// and left do; -1 for a zero side. The lengths are written only where the class needs them.
int DistortionClass(const CornerQuad& q, int& bottom, int& top, int& right, int& left,
                    bool writeAll) {
    const float t = SideLength(q.TopLeft, q.TopRight);
    const float b = SideLength(q.BottomLeft, q.BottomRight);
    const float l = SideLength(q.TopLeft, q.BottomLeft);
    const float r = SideLength(q.TopRight, q.BottomRight);
    if (t == 0.0f || b == 0.0f || l == 0.0f || r == 0.0f) return -1;
    int cls = 0;
    if (std::fabs(b / t - 1.0f) >= 0.02) cls += 1;
    if (std::fabs(r / l - 1.0f) >= 0.02) cls += 2;
    // Lengths outside the class keep the caller's values, so a caller passing writeAll = false may
    // read only the pair its class covers.
    if (writeAll || (cls & 1)) {
        bottom = SaturatingTrunc(b);
        top = SaturatingTrunc(t);
    }
    if (writeAll || (cls & 2)) {
        right = SaturatingTrunc(r);
        left = SaturatingTrunc(l);
    }
    return cls;
}

// from + k w (to - from) / W per coordinate, in 64 bits, truncating.
ImagePoint WeightedPoint(ImagePoint from, ImagePoint to, int64_t kw, int64_t W) {
    // W must not be 0; the callers test it before each call.
    return ImagePoint{ClampToInt(from.x + kw * (int64_t{to.x} - from.x) / W),
                      ClampToInt(from.y + kw * (int64_t{to.y} - from.y) / W)};
}

}  // namespace

void ClearModuleGrid(EngineContext& ctx) {
    ModuleGridTables& g = ctx.Grid.ModuleGrid;
    // Every byte of -1 is 0xFF.
    const size_t bytes = sizeof(int32_t) * static_cast<size_t>(g.usedColumns);
    for (int r = 0; r < g.usedRows; ++r) {
        std::memset(g.x[r], 0xFF, bytes);
        std::memset(g.y[r], 0xFF, bytes);
    }
    g.usedRows = g.usedColumns = 0;
}

int SideRatioClass(int p, int q) {
    if (p <= 0 || q <= 0) return -1;
    const int64_t larger = p > q ? p : q, smaller = p > q ? q : p;
    const int64_t c = larger * 100 / smaller;
    // Subtracting 91 puts 100 in class 0 and 101 to 110 in class 1. Sides 250 and 200 give 125,
    // and (125 - 91) / 10 = 3.
    return c >= 161 ? 7 : static_cast<int>((c - 91) / 10);
}

int InterpolatePoints(int x1, int y1, int x2, int y2, int n, int* xs, int* ys, int inclusive) {
    const int intervals = inclusive ? n : n - 1;
    if (n < 0 || intervals < 0) return -1;
    // A single point has no interval to divide, and PointsBetween refuses fewer than two points,
    // so the second end is written directly.
    if (intervals == 0) {
        xs[0] = x2;
        ys[0] = y2;
        return 0;
    }
    return PointsBetween(x1, y1, x2, y2, intervals + 1, xs, ys);
}

int BuildMesh(EngineContext& ctx, const CornerQuad& quad, int a, int b, int c, int d, int kind) {
    // f = 1 makes a Data Matrix row hold a + 1 grid points, where a QR row holds a module centres;
    // e is the matching first index. Every count and offset below depends on this pair.
    const int f = kind == kMeshKindDataMatrix ? 1 : 0;
    const int e = 1 - f;
    const ImagePoint TL = quad.TopLeft, TR = quad.TopRight, BR = quad.BottomRight,
                     BL = quad.BottomLeft;
    const int left = Distance(TL, BL), right = Distance(TR, BR);
    const int top = Distance(TL, TR), bottom = Distance(BL, BR);
    if (left == 0 || right == 0 || top == 0 || bottom == 0) return 0;
    if (a < 1 || b < 1 || c < 0 || d < 0) return 0;
    // Every grid row and column the mesh writes must lie in the table.
    if (c + a + f > kGridSide || d + b + f > kGridSide) return 0;
    // Marked before the remaining checks, so entries of a build that fails halfway are still reset
    // by the next clear.
    MarkModuleGridUsed(ctx.Grid.ModuleGrid, d + b + f, c + a + f);

    // Unequal left and right sides mean spacing that changes across, so they set the number of
    // columns; top and bottom likewise set the number of rows.
    const int S = MeshCellCount(kind, left, right, a);
    const int T = MeshCellCount(kind, top, bottom, b);
    if (S <= 0 || T <= 0 || S >= kMaxMeshCells || T >= kMaxMeshCells) return 0;

    ModuleGridTables& g = ctx.Grid.ModuleGrid;
    int lx[kLinePoints], ly[kLinePoints], rx[kLinePoints], ry[kLinePoints];
    if (S == 1 && T == 1) {
        if (InterpolatePoints(TL.x, TL.y, BL.x, BL.y, b, lx, ly, f) < 0 ||
            InterpolatePoints(TR.x, TR.y, BR.x, BR.y, b, rx, ry, f) < 0)
            return 0;
        for (int i = 0; i < b + f; ++i)
            if (InterpolatePoints(lx[i], ly[i], rx[i], ry[i], a, &g.x[d + i][c], &g.y[d + i][c],
                                  f) < 0)
                return 0;
        return 1;
    }

    int64_t u[kMaxMeshCells + 1], v[kMaxMeshCells + 1];
    CellBoundaries(S, a, e, left, right, u);
    CellBoundaries(T, b, e, top, bottom, v);

    // Far extents across each side, measured parallel to the near extent.
    const int topFar = Distance(TR, Intersect(Shifted(TR, TL, BL), TR, BL, BR));
    const int bottomFar = Distance(BR, Intersect(Shifted(TL, BL, BR), BR, TR, TL));
    const int leftFar = Distance(BL, Intersect(Shifted(BL, TL, TR), BL, TR, BR));
    const int rightFar = Distance(BR, Intersect(Shifted(TL, TR, BR), BR, TL, BL));

    ImagePoint C[kMaxMeshCells + 1][kMaxMeshCells + 1];
    C[0][0] = TL;
    C[0][S] = TR;
    C[T][0] = BL;
    C[T][S] = BR;
    for (int j = 1; j < S; ++j) {
        // u counts from e just as PointOnSide counts k, from 0 when f is 1 and from 1 otherwise,
        // so the two must change together.
        C[0][j] = OnSide(u[j], a, TL, TR, left, topFar, f);
        C[T][j] = OnSide(u[j], a, BL, BR, left, bottomFar, f);
    }
    for (int i = 1; i < T; ++i) {
        C[i][0] = OnSide(v[i], b, TL, BL, top, leftFar, f);
        C[i][S] = OnSide(v[i], b, TR, BR, top, rightFar, f);
    }
    // An interior corner is where the lines joining opposite edge points cross, so the edge points
    // above must all be in place first.
    for (int i = 1; i < T; ++i)
        for (int j = 1; j < S; ++j) C[i][j] = Intersect(C[0][j], C[T][j], C[i][0], C[i][S]);

    // The buffers are used through pointers so that the swap below can pass on an edge without
    // copying. Each band refills the left buffer first, so it does not matter which array it is.
    int* leftX = lx;
    int* leftY = ly;
    int* rightX = rx;
    int* rightY = ry;
    for (int i = 0; i < T; ++i) {
        // h is a point count for QR and an interval count for Data Matrix; either way v[i + 1] -
        // v[i] + 1 points result.
        const int h = static_cast<int>(v[i + 1] - v[i]) + e;
        // A boundary row belongs to the band below it, and just the last band writes its closing
        // row. For QR with boundaries 1, 8, 20 the bands write 7 and 13 rows, 20 in all.
        const int rows = i < T - 1 ? h - e : h + 1 - e;
        if (InterpolatePoints(C[i][0].x, C[i][0].y, C[i + 1][0].x, C[i + 1][0].y, h, leftX, leftY,
                              f) < 0)
            return 0;
        for (int j = 0; j < S; ++j) {
            const int w = static_cast<int>(u[j + 1] - u[j]) + e;
            if (InterpolatePoints(C[i][j + 1].x, C[i][j + 1].y, C[i + 1][j + 1].x,
                                  C[i + 1][j + 1].y, h, rightX, rightY, f) < 0)
                return 0;
            // Removing e maps the first boundary to column c. Neighbouring cells both write their
            // shared column, from the same edge points.
            const int column = c + static_cast<int>(u[j]) - e;
            if (column < 0 || column + w + f > kGridSide) return 0;
            for (int k = 0; k < rows; ++k) {
                const int row = d + static_cast<int>(v[i]) - e + k;
                if (row < 0 || row >= kGridSide) return 0;
                if (InterpolatePoints(leftX[k], leftY[k], rightX[k], rightY[k], w,
                                      &g.x[row][column], &g.y[row][column], f) < 0)
                    return 0;
            }
            // This cell's right edge is the next cell's left edge.
            std::swap(leftX, rightX);
            std::swap(leftY, rightY);
        }
    }
    return 1;
}

int OutlineDistortion(EngineContext& ctx, int& bottom, int& top, int& right, int& left) {
    return DistortionClass(ctx.Grid.AreaCorners, bottom, top, right, left, true);
}

int AlignCellDistortion(EngineContext& ctx, int& bottom, int& top, int& right, int& left) {
    const QrWorkArea& qr = ctx.Qr;
    const int L = qr.AlignmentLineCount;
    if (L < 4 || L > kQrGridLines) return -1;
    // The outermost cells borrow the class of the next cell inward. With L = 5, the cells 0 to 3
    // map to 1, 1, 2, 2.
    auto reference = [L](int index) { return index == 0 ? 1 : index == L - 2 ? L - 3 : index; };
    const int r = reference(qr.AreaRowIndex), c = reference(qr.AreaColumnIndex);
    if (r < 0 || c < 0 || r + 1 >= L || c + 1 >= L) return -1;
    auto at = [&qr](int row, int column) {
        return ImagePoint{qr.QrAlignmentPoints[row][column].x, qr.QrAlignmentPoints[row][column].y};
    };
    const CornerQuad cell{at(r, c), at(r, c + 1), at(r + 1, c + 1), at(r + 1, c)};
    return DistortionClass(cell, bottom, top, right, left, false);
}

int BuildGridByDistortion(EngineContext& ctx, int cols, int rows, int row0, int column0) {
    int bottom = 0, top = 0, right = 0, left = 0;
    // With SymbolModel 1 the lengths come from the reference cell while the corners stay those of
    // the area; this works because the weights depend only on the ratio of the lengths.
    const int cls = ctx.Symbol.SymbolModel == 1 ? AlignCellDistortion(ctx, bottom, top, right, left)
                                                : OutlineDistortion(ctx, bottom, top, right, left);
    if (cls < 0) return -1;
    ctx.Grid.AreaDistortionClass = static_cast<uint8_t>(cls);
    if (row0 < 0 || column0 < 0) return -1;
    if (cols < 2 || rows < 2 || row0 + rows > kGridSide || column0 + cols > kGridSide) return -1;
    MarkModuleGridUsed(ctx.Grid.ModuleGrid, row0 + rows, column0 + cols);

    const CornerQuad& q = ctx.Grid.AreaCorners;
    ModuleGridTables& g = ctx.Grid.ModuleGrid;
    int lx[kGridSide], ly[kGridSide], rx[kGridSide], ry[kGridSide];

    if (cls == 2) {
        // Columns spaced by perspective across, each column evenly down.
        const int64_t Ll = left >> 5, Lr = right >> 5;
        for (int j = 0; j < cols; ++j) {
            // With 5 columns, Ll = 10 and Lr = 30, column 2 has W = 30 * 2 + 10 * 2 = 80 and lies
            // 20 / 80 of the way across, closer to the shorter left side.
            const int64_t W = Lr * (cols - 1 - j) + Ll * j;
            if (W == 0) return -1;
            const ImagePoint t = WeightedPoint(q.TopLeft, q.TopRight, j * Ll, W);
            const ImagePoint b = WeightedPoint(q.BottomLeft, q.BottomRight, j * Ll, W);
            PointsBetween(t.x, t.y, b.x, b.y, rows, lx, ly);
            for (int i = 0; i < rows; ++i) {
                g.x[row0 + i][column0 + j] = lx[i];
                g.y[row0 + i][column0 + j] = ly[i];
            }
        }
        return 0;
    }

    // Row end points: evenly down (class 0) or spaced by perspective down (classes 1, 3).
    if (cls == 0) {
        PointsBetween(q.TopLeft.x, q.TopLeft.y, q.BottomLeft.x, q.BottomLeft.y, rows, lx, ly);
        PointsBetween(q.TopRight.x, q.TopRight.y, q.BottomRight.x, q.BottomRight.y, rows, rx, ry);
    } else {
        const int64_t Lt = top >> 5, Lb = bottom >> 5;
        for (int i = 0; i < rows; ++i) {
            // The same weighting down the sides: rows crowd toward the shorter of top and bottom.
            const int64_t W = Lb * (rows - 1 - i) + Lt * i;
            if (W == 0) return -1;
            const ImagePoint l = WeightedPoint(q.TopLeft, q.BottomLeft, i * Lt, W);
            const ImagePoint r = WeightedPoint(q.TopRight, q.BottomRight, i * Lt, W);
            lx[i] = l.x;
            ly[i] = l.y;
            rx[i] = r.x;
            ry[i] = r.y;
        }
    }
    // Classes 0 and 1 have matching left and right sides, so even spacing along each row is
    // enough.
    if (cls != 3) {
        for (int i = 0; i < rows; ++i)
            FillModuleGridLine(ctx, lx[i], ly[i], rx[i], ry[i], cols, row0 + i, column0);
        return 0;
    }
    // Class 3 weights a second time across, between the row ends already spaced down the sides,
    // with the same two lengths for every row.
    const int64_t Ll = left >> 5, Lr = right >> 5;
    for (int i = 0; i < rows; ++i) {
        const ImagePoint l{lx[i], ly[i]}, r{rx[i], ry[i]};
        for (int j = 0; j < cols; ++j) {
            const int64_t W = Lr * (cols - 1 - j) + Ll * j;
            if (W == 0) return -1;
            const ImagePoint p = WeightedPoint(l, r, j * Ll, W);
            g.x[row0 + i][column0 + j] = p.x;
            g.y[row0 + i][column0 + j] = p.y;
        }
    }
    return 0;
}

int FillModuleGridLine(EngineContext& ctx, int x1, int y1, int x2, int y2, int n, int row,
                       int column) {
    // A negative start moves the whole line to index 0; no points are dropped.
    if (row < 0) row = 0;
    if (column < 0) column = 0;
    if (n < 2 || row >= kGridSide || column + n > kGridSide) return -1;
    ModuleGridTables& g = ctx.Grid.ModuleGrid;
    MarkModuleGridUsed(g, row + 1, column + n);
    return PointsBetween(x1, y1, x2, y2, n, &g.x[row][column], &g.y[row][column]);
}

int LineSamplePoints(EngineContext& ctx, int a, int b, int c, int* out, int axis) {
    if (c < 1) return -1;
    const int limit = axis == 0 ? ctx.Geometry.ImageWidth : ctx.Geometry.ImageHeight;
    const int64_t span = int64_t{a} - b;
    const int64_t q = span / c, r = span % c;
    const int half = c / 2;
    int64_t e1 = 0, e2 = 0, v = a;
    bool stepped = false;
    for (int k = 0; k <= c; ++k) {
        if (axis == 0 || axis == 1) {
            // The shift rounds down, so a value just below 0 gives pixel -1 and is caught as
            // outside.
            const int64_t pixel = v >> 5;
            out[k] = pixel < 0 || pixel >= limit ? 0 : static_cast<int>(v);
        }
        e1 += r;
        e2 -= r;
        v -= q;
        const int64_t m = e1 > 0 ? e1 : e2;
        if (m < half) continue;
        if (e1 > 0) {
            // The correction is made once the remainder reaches half of c, and stepped blocks a
            // second one until the remainder reaches c and wraps. From 0 to 10 with c = 4 the
            // positions are 0, 3, 5, 8, 10.
            if (!stepped) v -= 1;
            stepped = true;
            if (e1 >= c) {
                e1 -= c;
                e2 += c;
                stepped = false;
            }
        } else {
            if (!stepped) v += 1;
            stepped = true;
            if (e2 >= c) {
                e1 += c;
                e2 -= c;
                stepped = false;
            }
        }
    }
    return 0;
}

}  // namespace vistrel
