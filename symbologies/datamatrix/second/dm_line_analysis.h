// What one scan line across the symbol shows to the second route: the regular alternation of a
// clock track, the module count it covers, where it ends and where it crosses region boundaries.
#pragma once

#include "engine/primitives/lines.h"

namespace vistrel {

struct EngineContext;

constexpr int kDmMaxCrossings = 6;

// A region boundary (or the track's end) met along a line: its module position (a multiple of
// the region count), the width of the pair there (1/16 px) and the point on the line (1/32 px).
struct DmCrossingRecord {
    int position = 0;
    int width = 0;
    ImagePoint point;
};

struct DmLineAnalysis {
    int modules = 0;
    int pairWidth = 0;
    int coverage = 0;  // percent of the line's elements the regular alternation covered
    ImagePoint end;    // where the alternation ends along the line (1/32 px)
    int crossings = 0;
    DmCrossingRecord crossing[kDmMaxCrossings];
};

// Classifies the element widths w[0..n) of the line from p to q, expected to cross `count`
// modules between region boundaries (pair length L: the width of two modules in 1/16 px).
// -1 nothing regular, 0 a whole track of `count`, 1 / 2 a track of an even / odd multiple of
// it, 3 a single crossing (2 also for several crossings without the whole track).
int DmAnalyseClockLine(const int* w, int n, int count, int L, ImagePoint p, ImagePoint q, DmLineAnalysis& out);
// The same for a line that starts `offset` modules into the symbol (at a crossing): no test on
// its first elements, a stricter coverage, five records, and the codes judged on the whole count.
int DmAnalyseClockLineFrom(const int* w, int n, int count, int L, ImagePoint p, ImagePoint q, int offset,
                           DmLineAnalysis& out);

// Element widths of the line from p to q (1/16 px, leading margin first) into the reader's
// scratch record; -1 when the line cannot be set up.
int DmLineWidths(EngineContext& ctx, ImagePoint p, ImagePoint q, int*& widths);

}  // namespace vistrel
