/*
 * Searches a region for a symbol by walking short rows and columns and trying a read at each
 * light-to-dark edge that looks wide enough. DmFindSymbols doubles the region, alternates groups
 * of rows and columns outwards from its centre, and falls back to DmScanFromBorders when none of
 * them decodes. Both rely on DmScanLine, which returns the first positive length it gets. A
 * nonzero Trace.StopWord ends the search at every level.
 */
#include "symbologies/datamatrix/search/dm_search.h"

#include <algorithm>

#include "engine/context.h"
#include "engine/primitives/module_sampling.h"
#include "engine/primitives/pixel_walks.h"
#include "symbologies/datamatrix/dm_corners.h"
#include "symbologies/datamatrix/finder/dm_candidate.h"
#include "symbologies/datamatrix/search/dm_visited.h"

namespace vistrel {

namespace {

// Bounds the centre search on large regions: 50 lines are 27 rows and 23 columns, which reach at
// most 104 and 88 pixels from the centre.
constexpr int kMaxLines = 50;

// Moves the line's point n pixels along it.
void Move(int orientation, int direction, int& x, int& y, int n) {
    if (orientation == -1)
        y += direction * n;
    else
        x += direction * n;
}

// Line j of the centre search: horizontal for 0..2, vertical for 3..5, then blocks of four.
bool Horizontal(int j) { return j < 3 || (j >= 6 && ((j - 6) / 4) % 2 == 0); }

// Offset of the k-th line of an orientation from the centre: 0, -8, +8, -16, +16, ...
int LineOffset(int k) { return k % 2 == 1 ? -8 * ((k + 1) / 2) : 8 * (k / 2); }

}  // namespace

int DmScanLine(EngineContext& ctx, int orientation, int direction, int x, int y, int budget) {
    // Captures x and y by reference, so each run starts from wherever Move last left the point.
    auto run = [&](int colour, int limit) {
        return RunToColour(ctx, colour, orientation, direction, ImagePoint{x, y}, limit);
    };
    int g = run(kWalkDark, budget);
    if (g < 0) return -1;
    for (;;) {
        if (g > 0) {
            budget -= g;
            if (budget < 0) return -1;
            Move(orientation, direction, x, y, g);
        }
        int f;
        // A read needs at least 2 light pixels before the edge and no light within 1 pixel after
        // it. Narrower gaps, and a line that starts on dark (g is 0), just skip to the next light.
        if (g >= 2) {
            f = run(kWalkLight, 1);
            if (f < 0) {
                const int n = DmReadCandidate(ctx, orientation, direction, x, y);
                if (n > 0) return n;
                if (ctx.Trace.StopWord != 0) return -1;
                // The candidate did not decode, so the rest of its dark run is crossed before
                // looking for another edge.
                f = run(kWalkLight, budget);
                if (f < 0) return -1;
            }
        } else {
            f = run(kWalkLight, budget);
            if (f < 0) return -1;
        }
        if (f > 0) {
            budget -= f;
            if (budget < 0) return -1;
            Move(orientation, direction, x, y, f);
        }
        g = run(kWalkDark, budget);
        if (g < 0) return -1;
    }
}

int DmScanFromBorders(EngineContext& ctx, int left, int right, int top, int bottom) {
    const int w = ctx.Geometry.ImageWidth, h = ctx.Geometry.ImageHeight;
    const int hc = (top + bottom + 1) / 2, vc = (left + right + 1) / 2;
    struct Line {
        int orientation, direction, x, y, length;
    } lines[4] = {{1, 1, 1, hc, left - 1},
                  {1, -1, w - 1, hc, (w - 1) - right},
                  {-1, -1, vc, h - 1, (h - 1) - bottom},
                  {-1, 1, vc, 1, top - 1}};
    // Each length ends the walk at the widened region, which the centre search has covered. A side
    // that already touches the image border has length 0 or less and is skipped.
    for (const Line& l : lines) {
        if (l.length <= 0) continue;
        const int n = DmScanLine(ctx, l.orientation, l.direction, l.x, l.y, l.length);
        if (n > 0) return n;
        if (ctx.Trace.StopWord != 0) return -1;
    }
    return -1;
}

int DmFindSymbols(EngineContext& ctx, int x0, int x1, int y0, int y1) {
    DataMatrixWorkArea& dm = ctx.DataMatrix;
    // The flag works once: the first call after it is set resets the state, and later calls keep
    // the visited marks, so areas already tried stay marked.
    if (dm.ClearVisitedMaps != 0) {
        DmClearVisitedMaps(ctx);
        for (int k = 0; k < 4; ++k) dm.DmCorners[3 * k] = -1;
        dm.rows = dm.columns = 0;
        ctx.Sampling.MappingRows = ctx.Sampling.MappingColumns = 0;
        ctx.Symbol.FailBits = 0;
        ctx.Trace.StopWord = 0;
        dm.ClearVisitedMaps = 0;
    }
    const int w = ctx.Geometry.ImageWidth, h = ctx.Geometry.ImageHeight;
    // Doubles the span about its centre and clamps it to 1..limit: 100..200 gives half 100 and
    // centre 150, so 50..250.
    auto widen = [](int a0, int a1, int limit, int& lo, int& hi) {
        const int half = ((((a1 - a0) * 200 + 50) / 100) + 1) / 2;
        const int c = (a0 + a1 + 1) / 2;
        lo = std::max(c - half, 1);
        hi = std::min(c + half, limit);
    };
    int left, right, top, bottom;
    widen(x0, x1, w - 1, left, right);
    widen(y0, y1, h - 1, top, bottom);
    const int hc = (top + bottom + 1) / 2, vc = (left + right + 1) / 2;
    // Lines run only half the region, from one edge to about the middle.
    const int lh = (right - left + 1) / 2, lv = (bottom - top + 1) / 2;

    int result = -1;
    int kh = 0, kv = 0;
    int row = hc, column = vc;
    for (int j = 0; j < kMaxLines; ++j) {
        int n;
        if (Horizontal(j)) {
            // Lines at equal distance on both sides of the centre start from the same edge, and
            // the next pair starts from the opposite one: offset 0 from the left, -8 and +8 from
            // the right, -16 and +16 from the left.
            const int dir = (kh % 4 == 0 || kh % 4 == 3) ? 1 : -1;
            n = DmScanLine(ctx, 1, dir, dir > 0 ? left : right, row, lh);
            ++kh;
            row = hc + LineOffset(kh);
            if (n > 0) {
                result = n;
                break;
            }
            if (ctx.Trace.StopWord != 0) return -1;
            // Leaving the region on one axis ends the centre search for both.
            if (row < top || row >= bottom) break;
        } else {
            const int dir = (kv % 4 == 0 || kv % 4 == 3) ? -1 : 1;
            n = DmScanLine(ctx, -1, dir, column, dir < 0 ? bottom : top, lv);
            ++kv;
            column = vc + LineOffset(kv);
            if (n > 0) {
                result = n;
                break;
            }
            if (ctx.Trace.StopWord != 0) return -1;
            if (column < left || column >= right) break;
        }
    }
    if (result <= 0) result = DmScanFromBorders(ctx, left, right, top, bottom);
    if (ctx.Source.WorkRecord) (*ctx.Source.WorkRecord)[0] = static_cast<int>(ctx.Symbol.FailBits);
    return result;
}

}  // namespace vistrel
