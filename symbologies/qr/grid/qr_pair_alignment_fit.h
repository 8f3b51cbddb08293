// Alignment grids of two-finder symbols of 45 modules and more, fitted line by line from the
// two finders present: without the bottom-left finder (row fit), without the top-right
// finder (column fit), or without the corner finder (diagonal fit).
#pragma once

namespace vistrel {

struct EngineContext;

// 0 when the whole grid and the fourth corner are in QrAlignmentPoints, -1 otherwise. n may
// be corrected from a curved timing pattern.
int QrFitAlignmentRow(EngineContext& ctx, int& n);
int QrFitAlignmentColumn(EngineContext& ctx, int& n);
int QrFitAlignmentDiagonal(EngineContext& ctx, int n);

}  // namespace vistrel
