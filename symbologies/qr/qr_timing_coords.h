// Module coordinates from the timing patterns and curves through the alignment-grid lines,
// for symbols whose grid bends. Not built yet: each operation reports failure.
#pragma once

#include "engine/primitives/lines.h"

namespace vistrel {

struct EngineContext;

// Fills the ModuleGrid line by line between the border point lists first[N] and last[N]
// (flag 1 columns, 0 rows) in the proportions of the reference positions. -1: not available.
int QrTimingModuleCoords(EngineContext& ctx, int flag, const ImagePoint* first,
                         const ImagePoint* last, const ImagePoint* reference);
// Curves through the interior alignment rows and columns into QrGridRowCurves and
// QrGridColumnCurves. -1: not available.
int QrFitGridLines(EngineContext& ctx);

}  // namespace vistrel
