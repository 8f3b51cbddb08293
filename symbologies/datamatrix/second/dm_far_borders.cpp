// The far-border search of the second route: a line parallel to each solid side pushed across
// the symbol two modules at a time until it lies on the far clock track.
#include "symbologies/datamatrix/second/dm_far_borders.h"

#include <algorithm>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/grey_profile.h"
#include "engine/primitives/perspective.h"
#include "symbologies/datamatrix/dm_corners.h"
#include "symbologies/datamatrix/finder/dm_lines.h"
#include "symbologies/datamatrix/second/dm_border_refinements.h"
#include "symbologies/datamatrix/second/dm_points.h"

namespace vistrel {

namespace {

constexpr int kNoMeasure = 99999;
constexpr int kLastCount = 28;

}  // namespace

int DmAlignLine(EngineContext& ctx, ImagePoint& p, ImagePoint& q, ImagePoint step) {
    const int M = DmLength(step);
    const ImagePoint d{step.x / 8, step.y / 8};
    int best = kNoMeasure;
    ImagePoint bp = p, bq = q;
    for (int s = -2; s <= 2; ++s) {
        const ImagePoint a{p.x + s * d.x, p.y + s * d.y}, b{q.x + s * d.x, q.y + s * d.y};
        if (!DmInsideImage(ctx, a) || !DmInsideImage(ctx, b)) continue;
        const int v = EdgeStrengthAlongLine(ctx, a.x, a.y, b.x, b.y, M, 30, 0);
        if (v != kEdgeStrengthNone && v < best) best = v, bp = a, bq = b;
    }
    const ImagePoint e{step.x / 16, step.y / 16};
    const ImagePoint base = bq;
    for (int w : {1, -1, 2, -2}) {
        const ImagePoint b{base.x - e.x * w, base.y - e.y * w};
        if (!DmInsideImage(ctx, b)) continue;
        const int v = EdgeStrengthAlongLine(ctx, bp.x, bp.y, b.x, b.y, M, 30, 0);
        if (v != kEdgeStrengthNone && v < best) best = v, bq = b;
    }
    p = bp, q = bq;
    return best;
}

ImagePoint DmFindBorderPoint(EngineContext& ctx, ImagePoint p0, ImagePoint p1, ImagePoint s) {
    const ImageGeometry& g = ctx.Geometry;
    const BlockMaps& maps = ctx.Blocks;
    if (!DmInsideImage(ctx, p0) || !DmInsideImage(ctx, p1) || !DmInsideImage(ctx, s) || (p0.x == p1.x && p0.y == p1.y))
        return ImagePoint{0, 0};
    const int dx = p1.x - p0.x, dy = p1.y - p0.y, e = g.BlockSize;
    ImagePoint step;
    int f, t;
    if (std::abs(dy) < std::abs(dx)) {
        const int s_x = dx > 0 ? e : -e;
        step = ImagePoint{32 * s_x, static_cast<int>(int64_t{32} * s_x * dy / dx)};
        f = 0, t = 1;
        if (step.y != 0 && std::abs((320 * s_x) / step.y) <= 23) f = 1, t = (s_x > 0) == (step.y > 0) ? 1 : -1;
    } else {
        const int s_y = dy > 0 ? e : -e;
        step = ImagePoint{static_cast<int>(int64_t{32} * s_y * dx / dy), 32 * s_y};
        f = 1, t = 0;
        if (step.x != 0 && std::abs((320 * s_y) / step.x) <= 23) f = 1, t = (s_y > 0) == (step.x > 0) ? 1 : -1;
    }
    const int T = std::abs(maps.BinaryOffset);
    auto range = [&](int col, int row) {
        if (col < 0 || row < 0 || col >= g.BlockColumns || row >= g.BlockRows) return 0;
        const size_t i = static_cast<size_t>(row) * g.BlockColumns + col;
        if (i >= maps.BlockMax.size || i >= maps.BlockMin.size) return 0;
        return static_cast<int>(maps.BlockMax[i]) - static_cast<int>(maps.BlockMin[i]);
    };
    ImagePoint w = s;
    for (int k = 0; k < g.BlockColumns; ++k) {
        const int col = w.x / (32 * e), row = w.y / (32 * e);
        if (col < 1 || col > g.BlockColumns - 2 || row < 1 || row > g.BlockRows - 2) break;
        if (range(col, row) <= T && range(col + f, row + t) <= T && range(col - f, row - t) <= T) break;
        w = DmPlus(w, step);
    }
    const int total = PointDistance(p0.x, p0.y, p1.x, p1.y);
    if (total <= 0) return ImagePoint{0, 0};
    // The walk ends where the surroundings turn blank, or at the image's last blocks: beyond the
    // symbol the point is then held on the image (the line's analysis stops at the symbol's
    // edge, but a far end off the image would end the search).
    int64_t walked = PointDistance(p0.x, p0.y, w.x, w.y);
    auto limit = [&](int from, int d, int last) {
        if (d > 0) walked = std::min<int64_t>(walked, int64_t{last - 1 - from} * total / d);
        if (d < 0) walked = std::min<int64_t>(walked, int64_t{from - 32} * total / -d);
    };
    limit(p0.x, dx, g.LastColumn32);
    limit(p0.y, dy, g.LastRow32);
    walked = std::max<int64_t>(walked, 0);
    return ImagePoint{p0.x + static_cast<int>(int64_t{dx} * walked / total),
                      p0.y + static_cast<int>(int64_t{dy} * walked / total)};
}

namespace {

// The lines and their analyses at each tested count n (slot (n - 8) / 2), for the
// region-boundary check and the rectangle refinement, which look back at earlier counts.
constexpr int kHistorySlots = 12;
struct DmBorderHistory {
    struct Slot {
        bool set = false;
        DmBorderPoints lines;
        DmLineAnalysis row, column;
    } slot[kHistorySlots];

    Slot* At(int n) {
        const int s = (n - 8) / 2;
        return n >= 8 && n % 2 == 0 && s < kHistorySlots && slot[s].set ? &slot[s] : nullptr;
    }
    const Slot* At(int n) const { return const_cast<DmBorderHistory*>(this)->At(n); }
};


// Whether the lines at a count of 16, 18, 24 or 26 stand on a region boundary of a rectangle
// (8 x 32, 12 x 36, 16 x 36, 16 x 48) or on the far side of one (8 x 18, 12 x 26), judged from
// which earlier lines were blank up to the current ones. 0 when the short count was found
// (nAB or nAD set to 8, 12 or 16), 1 at 16 modules when the lines may still be inside a square,
// -1 otherwise (also when a line it needs was not sampled).
int DmCheckRegionBoundary(EngineContext& ctx, const DmBorderHistory& h, int& nAB, int& nAD, ImagePoint stepAB,
                          ImagePoint stepAD) {
    bool failed = false;
    int* w = nullptr;
    auto E = [&](ImagePoint p, ImagePoint q) {
        const int k = DmLineWidths(ctx, p, q, w);
        if (k < 0) failed = true;
        return k < 0 ? 0 : k;
    };
    const int n = nAB;
    const DmBorderHistory::Slot* cur = h.At(n);
    if (!cur) return -1;
    auto col = [&](const DmBorderHistory::Slot& s) { return std::make_pair(s.lines.columnNear, s.lines.columnFar); };
    auto row = [&](const DmBorderHistory::Slot& s) { return std::make_pair(s.lines.rowNear, s.lines.rowFar); };
    auto X = [](std::pair<ImagePoint, ImagePoint> a, std::pair<ImagePoint, ImagePoint> b) {
        return DmCross(a.first, a.second, b.first, b.second);
    };
    auto moved = [](std::pair<ImagePoint, ImagePoint> a, ImagePoint by) {
        return std::make_pair(DmPlus(a.first, by), DmPlus(a.second, by));
    };
    const int cc = cur->column.coverage, rc = cur->row.coverage;
    if (n == 16) {
        const DmBorderHistory::Slot* s1 = h.At(10);
        if (!s1 || (cc > 66 && rc > 66)) return -1;
        const DataMatrixWorkArea& dm = ctx.DataMatrix;
        const ImagePoint A = DmCorner(dm, kDmCornerA), B = DmCorner(dm, kDmCornerB), D = DmCorner(dm, kDmCornerD);
        if (DmLength(DmMinus(D, A)) > (12 * DmLength(DmMinus(cur->lines.columnNear, A))) / 10 &&
            DmLength(DmMinus(B, A)) > (12 * DmLength(DmMinus(cur->lines.rowNear, A))) / 10)
            return -1;
        ImagePoint P = X(col(*s1), row(*cur));
        if (E(s1->lines.columnNear, P) < 4 &&
            (E(DmPlus(cur->lines.rowNear, DmTimes(stepAB, 4)), DmPlus(P, DmTimes(stepAB, 2))) > 4 || rc > 66) && !failed) {
            nAD = 8;
            return 0;
        }
        P = X(row(*s1), col(*cur));
        if (E(s1->lines.rowNear, P) < 4 &&
            (E(DmPlus(cur->lines.columnNear, DmTimes(stepAD, 4)), DmPlus(P, DmTimes(stepAD, 2))) > 4 || cc > 66) && !failed) {
            nAB = 8;
            return 0;
        }
        const bool inside = E(DmPlus(cur->lines.columnFar, DmTimes(stepAD, 2)), DmPlus(cur->lines.columnNear, DmTimes(stepAD, 2))) > 6 &&
                            E(DmPlus(cur->lines.rowFar, DmTimes(stepAB, 2)), DmPlus(cur->lines.rowNear, DmTimes(stepAB, 2))) > 6;
        return inside || failed ? -1 : 1;
    }
    // The earlier line across `line` (a column line when `line` is a row line) at count m blank
    // up to it: fewer than `limit` edges.
    auto blankTo = [&](int m, std::pair<ImagePoint, ImagePoint> line, bool rowLine, int limit) {
        const DmBorderHistory::Slot* s = h.At(m);
        if (!s) return false;
        const ImagePoint near = rowLine ? s->lines.columnNear : s->lines.rowNear;
        const int e = E(near, X(line, rowLine ? col(*s) : row(*s)));
        return !failed && e < limit;
    };
    if (n == 18) {
        const auto K = moved(col(*cur), DmTimes(stepAD, 2));
        if (E(K.first, K.second) < 4 || cc > 66) {
            if (blankTo(10, K, false, 6)) return nAB = 8, 0;
            if (cc > 66) {
                if (blankTo(14, K, false, 6)) return nAB = 12, 0;
                if (blankTo(18, K, false, 6)) return nAB = 16, 0;
            }
        }
        const auto R = moved(row(*cur), DmTimes(stepAB, 2));
        if (E(R.first, R.second) >= 4 && rc <= 66) return -1;
        if (blankTo(10, R, true, 6)) return nAD = 8, 0;
        if (rc <= 66) return -1;
        if (blankTo(14, R, true, 6)) return nAD = 12, 0;
        if (!blankTo(18, R, true, 6)) return -1;
        return nAD = 16, 0;
    }
    if (n == 24) {
        if (cc > 66 && blankTo(18, moved(col(*cur), DmTimes(stepAD, 2)), false, 9)) return nAB = 16, 0;
        if (rc <= 66) return -1;
        if (blankTo(18, moved(row(*cur), DmTimes(stepAB, 2)), true, 9)) return nAD = 16, 0;
        return -1;
    }
    if (n == 26) {
        const auto K = moved(col(*cur), DmTimes(stepAD, 2));
        if (E(K.first, K.second) <= 5 && blankTo(14, K, false, 6)) return nAB = 12, 0;
        const auto R = moved(row(*cur), DmTimes(stepAB, 2));
        if (E(R.first, R.second) <= 5 && blankTo(14, R, true, 6)) return nAD = 12, 0;
        return -1;
    }
    return -1;
}

int DmTestFarBorders(EngineContext& ctx, const DmBorderPoints& b, ImagePoint stepAD, ImagePoint stepAB, int& nAB, int& nAD,
                DmBorderTest& out, DmBorderHistory& history) {
    const DataMatrixWorkArea& dm = ctx.DataMatrix;
    out = DmBorderTest{};
    DmLineAnalysis &row = out.row, &column = out.column;
    int &rowCode = out.rowCode, &columnCode = out.columnCode;
    int* w = nullptr;
    const ImagePoint rowStart = DmMinus(b.rowNear, DmHalf(stepAD)), columnStart = DmMinus(b.columnNear, DmHalf(stepAB));
    const int g = DmLineWidths(ctx, rowStart, b.rowFar, w);
    if (g < 0) return -1;
    if (g > 8) rowCode = DmAnalyseClockLine(w, g, nAD, DmLength(stepAD), rowStart, b.rowFar, row);
    const int k = DmLineWidths(ctx, columnStart, b.columnFar, w);
    if (k < 0) return -1;
    if (k > 8) columnCode = DmAnalyseClockLine(w, k, nAB, DmLength(stepAB), columnStart, b.columnFar, column);
    if (DmBorderHistory::Slot* slot = history.At(nAB))
        slot->row = row, slot->column = column;
    if (nAB > 8 && (rowCode == 0 || columnCode == 0)) {
        if (column.modules >= row.modules) {
            if (column.modules == nAB) return 0;
        } else if (row.modules == nAD) {
            return 0;
        }
    }
    const ImagePoint A = DmCorner(dm, kDmCornerA), B = DmCorner(dm, kDmCornerB), D = DmCorner(dm, kDmCornerD);
    if (nAB > 8 && g < (15 * nAD) / 100 && k < (15 * nAB) / 100 && std::abs(A.y - B.y) < std::abs(b.rowNear.y - A.y) &&
        std::abs(A.x - D.x) < std::abs(b.columnNear.x - A.x))
        return 6;
    if ((nAB == 8 || nAB == 12) && (column.modules > (3 * nAB) / 2 || row.modules > (3 * nAD) / 2)) return 7;
    if (rowCode == 1) return columnCode == 1 ? 1 : 2;
    if (columnCode == 1) return 2;
    if (rowCode == 2 && columnCode == 2) return 3;
    const bool crossings = rowCode == 2 || columnCode == 2;
    if (nAB == 16) {
        const int r = DmCheckRegionBoundary(ctx, history, nAB, nAD, stepAB, stepAD);
        if (r == 0) return 7;
        if (r == -1 && crossings) return 4;
    } else {
        if (crossings) return 4;
        if (DmCheckRegionBoundary(ctx, history, nAB, nAD, stepAB, stepAD) == 0) return 7;
    }
    if (nAB > 14 && (rowCode == 3 || columnCode == 3)) return 5;
    return -1;
}

}  // namespace

int DmAlignPoint(EngineContext& ctx, ImagePoint& p, ImagePoint& q, ImagePoint sp, ImagePoint sq, int n, int module) {
    ImagePoint a{p.x - 3 * n * sp.x, p.y - 3 * n * sp.y}, b{q.x + 3 * n * sq.x, q.y + 3 * n * sq.y};
    int best = kNoMeasure;
    for (int k = 0; k < 6 * n; ++k) {
        if (DmInsideImage(ctx, a) && DmInsideImage(ctx, b)) {
            const int v = EdgeStrengthAlongLine(ctx, a.x, a.y, b.x, b.y, module, 30, 0);
            if (v != kEdgeStrengthNone && v < best) best = v, p = a, q = b;
        }
        a = DmPlus(a, sp), b = DmMinus(b, sq);
    }
    return best;
}

namespace {

// Both lines stopped on the alignment lines between the regions of a square symbol: each
// analysis counted the whole side and ended on the far clock track across it. Each stop line is
// carried in perspective to the count its analysis made (the square's side), moved through the
// other analysis's end (from where the carried line meets the analysed line) and turned onto the
// far track; the counts become the analyses'. A line that cannot be carried is moved through the
// end as it stands.
void DmFarBorderRefine(EngineContext& ctx, const DmRefinement& r, DmBorderPoints& b, int& nAB, int& nAD) {
    const DmBorderTest& t = r.test;
    const int cR = t.row.modules, cC = t.column.modules, n = r.n;
    const ImagePoint C0 = DmCross(b.rowNear, b.rowFar, b.columnNear, b.columnFar);
    DmBorderPoints placed = b;
    if (!DmPlaceCountedLine(ctx, r, true, cR, t.column.end, b.columnNear, t.column.end, t.column.pairWidth,
                            placed.rowNear, placed.rowFar))
        DmTurnThrough(ctx, placed.rowNear, placed.rowFar, C0, t.column.end, r.stepAB, cC / (2 * n) + 1,
                      DmLength(r.stepAB));
    if (!DmPlaceCountedLine(ctx, r, false, cC, t.row.end, b.rowNear, t.row.end, t.row.pairWidth, placed.columnNear,
                            placed.columnFar))
        DmTurnThrough(ctx, placed.columnNear, placed.columnFar, C0, t.row.end, r.stepAD, cR / (2 * n) + 1,
                      DmLength(r.stepAD));
    b = placed;
    nAB = cC, nAD = cR;
}

// Widths on the line between p and q; -1 when it cannot be set up.
int WidthCount(EngineContext& ctx, ImagePoint p, ImagePoint q) {
    int* w = nullptr;
    return DmLineWidths(ctx, p, q, w);
}

// The length of a rectangle whose short side has n modules (8 or 12), from the larger count of
// the two lines (the row line's when equal) on the side it spans: 18 or 32 for 8, 26 or 36 for
// 12. A count below the first length (a broken long track) is decided by probes across the
// short side at modules 20 to 22 (28 to 30), inside only the longer symbol, provided the band
// two modules outside the short side is quiet (else the lines may stand inside a square: 0).
int RectangleLength(EngineContext& ctx, const DmBorderPoints& b, const DmBorderTest& t, ImagePoint stepAD,
                    ImagePoint stepAB, int n) {
    const int count = std::max(t.row.modules, t.column.modules);
    const int first = n == 8 ? 18 : 26, second = n == 8 ? 32 : 36;
    if (n != 8 && n != 12) return 0;
    if (count >= first) return count == first ? first : second;
    const bool alongAD = t.row.modules >= t.column.modules;
    const ImagePoint out = alongAD ? DmTimes(stepAB, 2) : DmTimes(stepAD, 2);
    const ImagePoint o0 = DmPlus(alongAD ? b.rowNear : b.columnNear, out);
    const ImagePoint o1 = DmPlus(alongAD ? b.rowFar : b.columnFar, out);
    if (!DmInsideImage(ctx, o0) || !DmInsideImage(ctx, o1)) return 0;
    const int outside = WidthCount(ctx, o0, o1);
    if (outside < 0 || outside >= 4) return 0;
    const ImagePoint A = DmCorner(ctx.DataMatrix, kDmCornerA);
    const ImagePoint C0 = DmCross(b.rowNear, b.rowFar, b.columnNear, b.columnFar);
    const ImagePoint p1 = alongAD ? b.columnNear : b.rowNear, p2 = alongAD ? b.rowNear : b.columnNear;
    // Three probes side by side: a single column of data may by chance be nearly blank.
    const int probe = n == 8 ? 20 : 28;
    int inside = 0;
    for (int k = probe; k < probe + 3; ++k) {
        ImagePoint a, e;
        if (PerspectiveSidePoints(A.x, A.y, p1.x, p1.y, p2.x, p2.y, C0.x, C0.y, 2 * n - 1, 2 * k - 1, a, e) != 0 ||
            !DmInsideImage(ctx, a) || !DmInsideImage(ctx, e))
            return 0;
        inside = std::max(inside, WidthCount(ctx, a, e));
    }
    return inside < 4 ? first : second;
}

// Moves the line across the long side onto its far border at `size` modules, through the end of
// the long line's analysis (carried on by the module step when it counted fewer). alongAD: the
// long side is AD (the row line counts along it; the column line moves).
void PlaceLongBorder(EngineContext& ctx, DmBorderPoints& b, const DmLineAnalysis& longLine, bool alongAD, int size,
                     ImagePoint stepAD, ImagePoint stepAB, int n, int& nAB, int& nAD) {
    const ImagePoint step = alongAD ? stepAD : stepAB;
    const int extra = size - longLine.modules;
    const ImagePoint end{longLine.end.x + extra * step.x, longLine.end.y + extra * step.y};
    const ImagePoint C0 = DmCross(b.rowNear, b.rowFar, b.columnNear, b.columnFar);
    const int positions = size / (2 * n) + 1;
    if (alongAD) {
        DmTurnThrough(ctx, b.columnNear, b.columnFar, C0, end, stepAD, positions, DmLength(stepAD));
        nAD = size;
    } else {
        DmTurnThrough(ctx, b.rowNear, b.rowFar, C0, end, stepAB, positions, DmLength(stepAB));
        nAB = size;
    }
}

// The lines stopped at a rectangle's short side or on the boundary between its two regions.
// At (8, 8) or (12, 12) the line on the far clock track across the short side counts the long
// one. Otherwise the region-boundary check set the short count: its line is taken back from
// the history at that count, and the long line stays (one region: 8 x 18, 12 x 26) or moves to
// twice the region length (8 x 32, 12 x 36, 16 x 36, 16 x 48). false when a line is missing.
bool DmRefineRectangle(EngineContext& ctx, DmBorderPoints& b, const DmBorderTest& t, const DmBorderHistory& h,
                     ImagePoint stepAD, ImagePoint stepAB, int n, int length, int& nAB, int& nAD) {
    if (nAB == nAD) {
        const bool alongAD = t.row.modules >= t.column.modules;  // the row line counts along AD
        PlaceLongBorder(ctx, b, alongAD ? t.row : t.column, alongAD, length, stepAD, stepAB, n, nAB, nAD);
        return true;
    }
    const bool shortAB = nAB < nAD;  // the row line stands at the short count
    const int shorter = std::min(nAB, nAD), region = std::max(nAB, nAD);
    const DmBorderHistory::Slot* s = h.At(shorter);
    if (!s) return false;
    if (shortAB) b.rowNear = s->lines.rowNear, b.rowFar = s->lines.rowFar;
    else b.columnNear = s->lines.columnNear, b.columnFar = s->lines.columnFar;
    if ((shorter == 8 && region == 18) || (shorter == 12 && region == 26)) return true;
    const DmLineAnalysis& longLine = shortAB ? s->row : s->column;
    const DmLineAnalysis& boundary = shortAB ? t.column : t.row;
    // A probe from the boundary line's end along the long track to one module past twice the
    // region length, counted `count` modules a region from the region length on; false when it
    // shows fewer than `widths` edges or cannot be set up.
    auto probeAlong = [&](int count, int widths, DmLineAnalysis& probe) {
        const ImagePoint along = shortAB ? DmMinus(b.rowFar, b.rowNear) : DmMinus(b.columnFar, b.columnNear);
        const ImagePoint step = shortAB ? stepAD : stepAB, across = shortAB ? stepAB : stepAD;
        const int module = DmLength(step);
        ImagePoint near = boundary.end, far = DmPlus(near, DmScaled(along, (region + 1) * module));
        if (!DmInsideImage(ctx, near) || !DmInsideImage(ctx, far)) return false;
        DmAlignPoint(ctx, near, far, ImagePoint{0, 0}, ImagePoint{across.x / 3, across.y / 3}, 1, module);
        int* w = nullptr;
        const int k = DmLineWidths(ctx, near, far, w);
        if (k < widths) return false;
        return DmAnalyseClockLineFrom(w, k, count, module, near, far, region, probe) != -1;
    };
    if (shorter == 16) {
        // 16 x 36 and 16 x 48: a long track that counted little past the boundary is probed
        // beyond it when the boundary line counted the 16 rows, and the larger count places the
        // far border.
        DmLineAnalysis probe;
        const bool probed = longLine.modules < (14 * region) / 10 && boundary.modules == shorter &&
                            probeAlong(10, 16, probe) && probe.modules > longLine.modules;
        const DmLineAnalysis& by = probed ? probe : longLine;
        if (by.modules > region) {
            PlaceLongBorder(ctx, b, by, shortAB, 2 * region, stepAD, stepAB, n, nAB, nAD);
            return true;
        }
    } else if (longLine.modules > region) {
        PlaceLongBorder(ctx, b, longLine, shortAB, 2 * region, stepAD, stepAB, n, nAB, nAD);
        return true;
    } else if (boundary.modules == shorter) {
        // The long track did not count past the boundary, but the boundary line counted the
        // short side exactly: the probe counts the second region and ends on the far border.
        DmLineAnalysis probe;
        if (probeAlong(region / 2, std::max(region / 2, 3), probe) && probe.modules > region &&
            probe.modules >= (6 * region) / 4) {
            PlaceLongBorder(ctx, b, probe, shortAB, 2 * region, stepAD, stepAB, n, nAB, nAD);
            return true;
        }
    }
    // Else the boundary line is pushed on to the far border two modules at a time, as the search
    // pushes its lines.
    ImagePoint &near = shortAB ? b.columnNear : b.rowNear, &far = shortAB ? b.columnFar : b.rowFar;
    ImagePoint step = shortAB ? stepAD : stepAB;
    for (int k = region; k < 2 * region; k += 2) {
        const ImagePoint old = near;
        near = DmPlus(near, DmTimes(step, 2)), far = DmPlus(far, DmTimes(step, 2));
        if (!DmInsideImage(ctx, near) || !DmInsideImage(ctx, far)) return false;
        far = DmFindBorderPoint(ctx, near, far, far);
        if (far.x == 0) return false;
        DmAlignLine(ctx, near, far, step);
        const ImagePoint moved = DmMinus(near, old);
        step = ImagePoint{(moved.x / 2 + step.x) / 2, (moved.y / 2 + step.y) / 2};
    }
    (shortAB ? nAD : nAB) = 2 * region;
    return true;
}

}  // namespace

int DmFindFarBorders(EngineContext& ctx, DmBorderPoints& b, int& nAB, int& nAD, int& regionSize, DmRefinement& stop,
                     int& stopKind) {
    const DataMatrixWorkArea& dm = ctx.DataMatrix;
    const ImagePoint A = DmCorner(dm, kDmCornerA), B = DmCorner(dm, kDmCornerB), D = DmCorner(dm, kDmCornerD);
    b.columnFar = DmPlus(b.columnNear, DmMinus(B, A));
    b.rowFar = DmPlus(b.rowNear, DmMinus(D, A));
    ImagePoint stepAB{B.x - A.x < 0 ? -dm.moduleABAcross : dm.moduleABAcross, B.y - A.y < 0 ? -dm.moduleAB : dm.moduleAB};
    ImagePoint stepAD{D.x - A.x < 0 ? -dm.moduleAD : dm.moduleAD, D.y - A.y < 0 ? -dm.moduleADAcross : dm.moduleADAcross};
    // Moves a line by `by` and re-centres it; the step follows the line's actual move.
    auto advance = [&](ImagePoint& near, ImagePoint& far, ImagePoint& step, ImagePoint by, int times) {
        const ImagePoint old = near;
        near = DmPlus(near, by), far = DmPlus(far, by);
        DmAlignLine(ctx, near, far, step);
        const ImagePoint moved = DmMinus(near, old);
        step = ImagePoint{(moved.x / times + step.x) / 2, (moved.y / times + step.y) / 2};
    };
    if (nAB % 2 == 1) advance(b.rowNear, b.rowFar, stepAB, stepAB, 1), ++nAB;
    if (nAD % 2 == 1) advance(b.columnNear, b.columnFar, stepAD, stepAD, 1), ++nAD;
    while (nAB < nAD) advance(b.rowNear, b.rowFar, stepAB, ImagePoint{2 * stepAB.x, 2 * stepAB.y}, 2), nAB += 2;
    while (nAD < nAB) advance(b.columnNear, b.columnFar, stepAD, ImagePoint{2 * stepAD.x, 2 * stepAD.y}, 2), nAD += 2;
    regionSize = nAB;
    int code = -1, length = 0;
    DmBorderTest test;
    DmBorderHistory history;
    DmBorderPoints before = b;
    while (nAB < 29) {
        for (ImagePoint p : {b.columnNear, b.rowNear, b.columnFar, b.rowFar})
            if (!DmInsideImage(ctx, p)) return -1;
        if (nAB >= 8) {
            // The lines at this count kept for the region and rectangle checks of later tests.
            const int slot = (nAB - 8) / 2;
            if (slot < kHistorySlots) history.slot[slot].set = true, history.slot[slot].lines = b;
            code = DmTestFarBorders(ctx, b, stepAD, stepAB, nAB, nAD, test, history);
            // A count that fits no rectangle (a line through the data of a square) decides nothing.
            if (code == 7 && nAB == nAD && (length = RectangleLength(ctx, b, test, stepAD, stepAB, nAB)) == 0)
                code = -1;
            if (code >= 2 && code <= 5) {
                // One alignment line, or lines on region boundaries with broken tracks: the lines
                // built from them end the search.
                DmRefinement r;
                r.lines = r.table[0] = b;
                r.test = test;
                r.stepAD = stepAD, r.stepAB = stepAB;
                r.n = r.nAB = r.nAD = nAB;
                const int result = code == 2   ? DmRefineFromAlignmentLine(ctx, r)
                                   : code == 3 ? DmRefineBothCrossings(ctx, r)
                                   : code == 4 ? DmRefineFromCrossings(ctx, r)
                                               : DmRefineSingleCrossing(ctx, r);
                if (result == kDmBordersNone) return -1;
                stop = r;
                stopKind = kDmStopAlignment;
                b = r.lines;
                nAB = r.nAB, nAD = r.nAD;
                return result;
            }
            if (code == 0 || code == 6 || code == 1 || code == 7) break;
            code = -1;
        }
        before = b;
        b.rowNear = DmPlus(b.rowNear, ImagePoint{2 * stepAB.x, 2 * stepAB.y});
        b.rowFar = DmPlus(b.rowFar, ImagePoint{2 * stepAB.x, 2 * stepAB.y});
        b.columnNear = DmPlus(b.columnNear, ImagePoint{2 * stepAD.x, 2 * stepAD.y});
        b.columnFar = DmPlus(b.columnFar, ImagePoint{2 * stepAD.x, 2 * stepAD.y});
        b.rowFar = DmFindBorderPoint(ctx, b.rowNear, b.rowFar, b.rowFar);
        b.columnFar = DmFindBorderPoint(ctx, b.columnNear, b.columnFar, b.columnFar);
        if (b.rowFar.x == 0 || b.columnFar.x == 0) return -1;
        DmAlignLine(ctx, b.rowNear, b.rowFar, stepAB);
        const ImagePoint rowMoved = DmMinus(b.rowNear, before.rowNear);
        stepAB = ImagePoint{(rowMoved.x / 2 + stepAB.x) / 2, (rowMoved.y / 2 + stepAB.y) / 2};
        nAB += 2;
        DmAlignLine(ctx, b.columnNear, b.columnFar, stepAD);
        const ImagePoint columnMoved = DmMinus(b.columnNear, before.columnNear);
        stepAD = ImagePoint{(columnMoved.x / 2 + stepAD.x) / 2, (columnMoved.y / 2 + stepAD.y) / 2};
        nAD += 2;
        regionSize += 2;
        if (nAB > kLastCount) {
            code = -1;
            break;
        }
    }
    stop = DmRefinement{};
    stop.lines = stop.table[0] = b;
    stop.test = test;
    stop.stepAD = stepAD, stop.stepAB = stepAB;
    stop.n = stop.nAB = stop.nAD = regionSize;
    stopKind = code == 1 ? kDmStopAlignment : code == 7 ? kDmStopRectangle : kDmStopBorders;
    switch (code) {
        case 0: return 0;
        case 1:
            DmFarBorderRefine(ctx, stop, b, nAB, nAD);
            return 0;
        case 7:
            return DmRefineRectangle(ctx, b, test, history, stepAD, stepAB, regionSize, length, nAB, nAD) ? 0 : -1;
        case 6:
            b = before;
            nAB -= 2, nAD -= 2, regionSize -= 2;
            return 0;
        default: return -1;
    }
}

}  // namespace vistrel
