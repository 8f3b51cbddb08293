#include "symbologies/datamatrix/grid/dm_grid_refine.h"

#include <cstdint>

#include "engine/context.h"
#include "engine/primitives/lines.h"
#include "engine/primitives/pixel_access.h"
#include "symbologies/datamatrix/dm_corners.h"
#include "symbologies/datamatrix/grid/dm_grid.h"
#include "symbologies/datamatrix/grid/dm_sample.h"
#include "symbologies/datamatrix/grid/dm_symbol_tables.h"

namespace vistrel {

namespace {

constexpr int kPassesPerStep = 6;
constexpr int kMostWrongShare = 8;  // at most one fixed module in this many may sample wrong
constexpr int kEvaluations = 256;   // grids built and scored at most per candidate

// The modules of the fixed pattern: each region's finder (left column and bottom row, dark) and
// clock tracks (top row from a dark module at the finder, right column ending dark at it).
struct FixedPattern {
    // Per row: kFinder for the finder row, kClock for the clock row, kOdd within the region;
    // per column: kFinder, kClock, kEven within the region.
    static constexpr uint8_t kFinder = 1, kClock = 2, kOdd = 4, kEven = 4;
    uint8_t row[kGridSide] = {}, column[kGridSide] = {};
    // The finder and clock columns, left to right.
    uint8_t lines[kGridSide] = {};
    int lineCount = 0;

    // False when the size has no region period.
    bool Lay(const DataMatrixWorkArea& dm) {
        const int across = dm.regionSize;
        // The rectangles of 8, 12 and 16 rows are one region high.
        const int down = dm.rows == 8 || dm.rows == 12 || dm.rows == 16 ? dm.rows : dm.regionSize;
        if (across < 3 || down < 3 || dm.rows > kGridSide || dm.columns > kGridSide) return false;
        for (int r = 0; r < dm.rows; ++r) {
            const int rr = r % down;
            row[r] = (rr == down - 1 ? kFinder : rr == 0 ? kClock : 0) | (rr % 2 == 1 ? kOdd : 0);
        }
        for (int c = 0; c < dm.columns; ++c) {
            const int cc = c % across;
            column[c] = (cc == 0 ? kFinder : cc == across - 1 ? kClock : 0) | (cc % 2 == 0 ? kEven : 0);
            if (column[c] & (kFinder | kClock)) lines[lineCount++] = static_cast<uint8_t>(c);
        }
        return true;
    }
    // 1 for a module that must be dark, 0 for one that must be light, -1 for a data module.
    int Dark(int r, int c) const {
        const int a = row[r], b = column[c];
        if ((a | b) & kFinder) return 1;
        if (a & kClock) return b & kEven ? 1 : 0;
        if (b & kClock) return a & kOdd ? 1 : 0;
        return -1;
    }
};

// Grey of the module centre (r, c) of the grid, or -1 when it lies outside the image.
int CentreGrey(const EngineContext& ctx, const GreyRows& grey, int r, int c) {
    const ModuleGridTables& grid = ctx.Grid.ModuleGrid;
    const int x = grid.x[r][c], y = grid.y[r][c];
    if (x < 0 || x > ctx.Geometry.LastColumn32 || y < 0 || y > ctx.Geometry.LastRow32) return -1;
    return grey.Within(x >> 5, y >> 5);
}

// Fixed modules of the block as built on the wrong side of the grey threshold t; -1 when a
// centre leaves the image.
int ThresholdErrors(const EngineContext& ctx, const GreyRows& grey, const FixedPattern& fixed, int t,
                    const DmGridBlock& b) {
    int errors = 0;
    bool inside = true;
    auto score = [&](int r, int c) {
        const int g = CentreGrey(ctx, grey, r, c);
        if (g < 0) inside = false;
        if ((g < t) != (fixed.Dark(r, c) == 1)) ++errors;
    };
    int first = 0;
    while (first < fixed.lineCount && fixed.lines[first] < b.column0) ++first;
    for (int r = b.row0; r <= b.row1; ++r) {
        if (fixed.row[r] & (FixedPattern::kFinder | FixedPattern::kClock)) {
            for (int c = b.column0; c <= b.column1; ++c) score(r, c);
            continue;
        }
        // A data row: only its finder and clock modules.
        for (int j = first; j < fixed.lineCount && fixed.lines[j] <= b.column1; ++j) score(r, fixed.lines[j]);
    }
    return inside ? errors : -1;
}

}  // namespace

bool DmRefineGridNodes(EngineContext& ctx) {
    DataMatrixWorkArea& dm = ctx.DataMatrix;
    int Q = 0, R = 0;
    if (DmRegionLayout(dm.rows, dm.columns, Q, R) < 1 || Q >= kDmRegionNodes || R >= kDmRegionNodes ||
        !DmBuildModuleGrid(ctx))
        return false;
    // The grey threshold halfway between the mean greys of the fixed modules that must be dark
    // and of those that must be light, on the grid as it is.
    FixedPattern fixed;
    if (!fixed.Lay(dm)) return false;
    const DmGridBlock whole{0, dm.rows - 1, 0, dm.columns - 1};
    const GreyRows grey = GreyRows::Working(ctx);
    int64_t darkSum = 0, lightSum = 0;
    int darkCount = 0, lightCount = 0;
    bool inside = true;
    for (int r = 0; r < dm.rows; ++r)
        for (int c = 0; c < dm.columns; ++c) {
            const int dark = fixed.Dark(r, c);
            if (dark < 0) continue;
            const int g = CentreGrey(ctx, grey, r, c);
            if (g < 0) inside = false;
            (dark ? darkSum : lightSum) += g;
            ++(dark ? darkCount : lightCount);
        }
    if (!inside || darkCount == 0 || lightCount == 0) return false;
    const int t = static_cast<int>((darkSum / darkCount + lightSum / lightCount + 1) / 2);
    int best = ThresholdErrors(ctx, grey, fixed, t, whole);
    // A grid whose fixed pattern is mostly wrong has the wrong size or lies off the symbol.
    if (best <= 0 || best * kMostWrongShare > darkCount + lightCount) return false;

    // A move changes only the centres of the node's block: the grid keeps the accepted nodes,
    // each trial rebuilds and scores the block alone.
    auto& N = dm.DmRegionCorners;
    bool movedAny = false;
    int budget = kEvaluations;
    static constexpr int kMoves[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (int step : {32, 16, 8}) {
        for (int pass = 0; pass < kPassesPerStep && best > 0 && budget > 0; ++pass) {
            bool moved = false;
            for (int i = 0; i <= Q && best > 0; ++i)
                for (int k = 0; k <= R && best > 0; ++k) {
                    DmGridBlock block;
                    if (!DmNodeBlock(dm, i, k, block)) return false;
                    const int outside = best - ThresholdErrors(ctx, grey, fixed, t, block);
                    const ImagePoint origin = N[i][k];
                    ImagePoint chosen = origin;
                    bool built = true;  // the grid holds N as it is
                    for (const auto& m : kMoves) {
                        if (--budget < 0) break;
                        N[i][k] = ImagePoint{origin.x + m[0] * step, origin.y + m[1] * step};
                        built = DmBuildNodeQuads(ctx, i, k) != 0;
                        const int inBlock = built ? ThresholdErrors(ctx, grey, fixed, t, block) : -1;
                        const int errors = inBlock < 0 ? -1 : outside + inBlock;
                        if (errors >= 0 && errors < best) best = errors, chosen = N[i][k];
                    }
                    const bool stale = !built || N[i][k].x != chosen.x || N[i][k].y != chosen.y;
                    N[i][k] = chosen;
                    if (stale) DmBuildNodeQuads(ctx, i, k);
                    if (chosen.x != origin.x || chosen.y != origin.y) moved = true;
                }
            movedAny = movedAny || moved;
            if (!moved) break;
        }
    }
    if (!movedAny) return false;
    SetDmCorner(dm, kDmCornerB, N[0][0]);
    SetDmCorner(dm, kDmCornerC, N[0][R]);
    SetDmCorner(dm, kDmCornerD, N[Q][R]);
    SetDmCorner(dm, kDmCornerA, N[Q][0]);
    if (!DmBuildModuleGrid(ctx)) return false;
    dm.DmSampleRetry = 0;
    return DmSampleModules(ctx);
}

bool DmSpaceByClockTrack(EngineContext& ctx, const DmClockProfile& track, int axis) {
    DataMatrixWorkArea& dm = ctx.DataMatrix;
    const int rows = dm.rows, columns = dm.columns;
    const int n = axis == 0 ? columns : rows;
    if (DmSymbolAttr(kDmAttrRegions, rows, columns) != 1 || n < 2 || track.count <= n || track.count >= kDmClockWidths ||
        rows > kGridSide || columns > kGridSide)
        return false;
    // Centre of module k along the track (element k + 1), in 1/32 px from the track's start.
    auto centre = [&track](int k) { return int64_t{track.e[k + 1]} + (track.e[k + 2] - track.e[k + 1] + 1) / 2; };
    const int64_t first = centre(0), span = centre(n - 1) - first;
    if (span <= 0) return false;
    ModuleGridTables& g = ctx.Grid.ModuleGrid;
    // Each line of modules keeps its two end centres; the ones between move to their measured
    // share of the way. The right track counts rows from the bottom.
    for (int line = 0; line < (axis == 0 ? rows : columns); ++line) {
        int xs[kGridSide], ys[kGridSide];
        for (int k = 0; k < n; ++k) {
            const int r = axis == 0 ? line : k, c = axis == 0 ? k : line;
            xs[k] = g.x[r][c], ys[k] = g.y[r][c];
        }
        for (int k = 1; k < n - 1; ++k) {
            const int64_t share = centre(axis == 0 ? k : n - 1 - k) - first;
            if (share < 0 || share > span) return false;
            const int from = axis == 0 ? 0 : n - 1, to = n - 1 - from;
            const int r = axis == 0 ? line : k, c = axis == 0 ? k : line;
            g.x[r][c] = static_cast<int>(xs[from] + share * (int64_t{xs[to]} - xs[from]) / span);
            g.y[r][c] = static_cast<int>(ys[from] + share * (int64_t{ys[to]} - ys[from]) / span);
        }
    }
    dm.DmSampleRetry = 0;
    return DmSampleModules(ctx);
}

}  // namespace vistrel
