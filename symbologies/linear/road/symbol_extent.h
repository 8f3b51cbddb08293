// Where a decoded symbol lies in the image: its start and end on the swept line, the quiet
// zones on the grey profile, the continuation of a partial read, corners and rotation.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;
struct LineDecodeState;

// After a kind's ReadLine on a swept line: 1 go on, 0 give up the candidate.
int LinearSymbolExtent(EngineContext& ctx, uint16_t kind, int dir, int sense, int y, int x,
                       LineDecodeState& state);
// After a kind's ContinueLine: 1 go on, 0 give up.
int LinearSymbolExtentCont(EngineContext& ctx, uint16_t kind, int dir, int sense, int y, int x,
                           LineDecodeState& state);
// How far apart (pixels across the bars) the agreeing lines of an Interleaved 2 of 5 read must
// start and end.
int ItfLineSpread(const EngineContext& ctx);
// Whether bars too short for that spread have their reads told apart instead by where they end:
// a swept line's read ending where the dispatch line's ended is not counted.
bool ItfDuplicateTest(const EngineContext& ctx);
// Corners [14] to [21] and rotation [12] of the working record from the first and last bar edges.
void LinearSymbolCorners(EngineContext& ctx, int dir, int sense);

// Traces the symbol's last bar edge at (y, x) against the sense and keeps its two ends in
// SymbolEnds; 1 when traced, 0 when not.
int LinearSymbolEnds(EngineContext& ctx, int dir, int sense, int y, int x);
// Traces the first bar edge at `start` and the last at `end` (points (y, x); the row band
// (y1, x1, y2, x2) and the end point stand in for an edge that cannot be traced) and stores
// the symbol's corners in StoredCorners as top-left, top-right, bottom-left, bottom-right
// (x, y) in reading order. Returns 0.
int RemeasureSymbolEdges(EngineContext& ctx, int dir, int sense, const int* band, const int* start, const int* end);

}  // namespace vistrel
