// Refinements of the far-border search for lines that stopped on region boundaries whose clock
// tracks are broken: lines built through the crossings the analyses recorded, verified, and the
// far borders placed from what they count.
#pragma once

#include "symbologies/datamatrix/second/dm_far_borders.h"
#include "symbologies/datamatrix/second/dm_line_analysis.h"

namespace vistrel {

struct EngineContext;

// Both lines' analyses and codes at one test of the search.
struct DmBorderTest {
    DmLineAnalysis row, column;
    int rowCode = -1, columnCode = -1;
};

// Results of a refinement (and of the search): the lines are the far borders with the counts
// final, or with unequal counts (the smaller side is extended to the larger), or with counts
// taken from region boundaries (the size is chosen from the region size); or nothing found.
constexpr int kDmBordersFinal = 0;
constexpr int kDmBordersEqualise = 1;
constexpr int kDmBordersByRegion = 2;
constexpr int kDmBordersNone = -1;

// Lines kept at region boundaries: entry k for the boundary k regions (k x n modules) out.
constexpr int kDmBoundaryLines = kDmMaxCrossings + 1;

// The search's state where it stopped at n modules, and what a refinement leaves: the far
// borders in `lines`, the counts, and the lines it built at region boundaries (entry k of the
// tables for the boundary at k x n modules, through crossing record k - 1 of a stop line; entry 0
// holds the stop lines).
struct DmRefinement {
    DmBorderPoints lines;
    DmBorderTest test;
    ImagePoint stepAD, stepAB;
    int n = 0, nAB = 0, nAD = 0;
    DmBorderPoints table[kDmBoundaryLines];
};

// Moves the line (near, far) by end - crossing and turns it about `end` onto its track: near in
// steps of a third of `step`, far by the same scaled by its distance ratio, 6 x positions tries
// (a zero step: moved only).
void DmTurnThrough(EngineContext& ctx, ImagePoint& near, ImagePoint& far, ImagePoint crossing, ImagePoint end,
                   ImagePoint step, int positions, int module);

// One line is an alignment line spanning the whole square (cK modules), the other not.
int DmRefineFromAlignmentLine(EngineContext& ctx, DmRefinement& r);
// Both lines crossed several region boundaries without spanning the symbol.
int DmRefineBothCrossings(EngineContext& ctx, DmRefinement& r);
// One line crossed several region boundaries.
int DmRefineFromCrossings(EngineContext& ctx, DmRefinement& r);
// A line crossed a single region boundary (more than 14 modules in).
int DmRefineSingleCrossing(EngineContext& ctx, DmRefinement& r);

// The far line of one direction (row: the line parallel to AD) at module k: the stop line carried
// from n to k in perspective, moved through E on the line g0-g1 and turned about E (steps of a
// third of `width` along g0-g1; width 0: moved only). false when the construction gives no line.
bool DmPlaceCountedLine(EngineContext& ctx, const DmRefinement& r, bool row, int k, ImagePoint E, ImagePoint g0,
                        ImagePoint g1, int width, ImagePoint& near, ImagePoint& far);

}  // namespace vistrel
