// Curves through the alignment-grid lines, and through the finder corners of symbols with
// one alignment pattern, for symbols whose grid bends.
#pragma once

#include "engine/primitives/lines.h"

namespace vistrel {

struct EngineContext;

// Curves through the alignment centres of every interior alignment row and column into
// QrGridRowCurves and QrGridColumnCurves (slot k: grid line k + 1), versions 7 to 40.
// 0, or -1 when the grid has fewer than five lines or a curve cannot be fitted.
int QrFitGridLines(EngineContext& ctx);
// Symbols with one alignment pattern: the curves of module column 6, column N - 7 and row
// N - 7 (flag 1), or of row 6, row N - 7 and column N - 7 (flag 0), through three finder or
// alignment points each, q being the third point of the last fit. The axis the last fit
// chose, or -1 when it could not be fitted.
int QrFitFinderCornerCurves(EngineContext& ctx, int flag, ImagePoint q);

}  // namespace vistrel
