// The outer rows and columns of the alignment grid (module rows and columns 0 and N - 1 at
// every alignment line) and its far corner, for symbols from version 7 on.
#pragma once

#include "symbologies/qr/qr_work_area.h"

namespace vistrel {

struct EngineContext;

// Straight edges: perspective from the largest block of located patterns, the points not
// located, and the corrected finder corners. 0, or -1 when no block is large enough.
int QrFarCornerAlignment(EngineContext& ctx, int n);
// Curved edges: every alignment row and column extended to the edges in the proportions of
// the first row and column; the far corner where the last row and column meet.
void QrInterpolateMissingAlignment(EngineContext& ctx);
// Six corners of the bottom-left and top-right finders again, from their side midpoints and
// the lines toward v (the bottom-right alignment pattern).
void QrFinderOuterLines(EngineContext& ctx, const QrGridPoint& v);

}  // namespace vistrel
