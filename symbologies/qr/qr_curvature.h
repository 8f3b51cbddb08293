// Curvature models of bent symbols. Not built yet: no symbol is found curved.
#pragma once

#include "engine/primitives/lines.h"
#include "engine/primitives/quad_curve.h"

namespace vistrel {

struct EngineContext;

// Border point lists first[N] and last[N] of a curved symbol; the variant (1 top and bottom
// rows measured, 0 left and right columns), or -1 when there is no model.
int QrCurvatureModel(EngineContext& ctx, ImagePoint* first, ImagePoint* last, int forced);
int QrCurvatureModelSmall(EngineContext& ctx, ImagePoint* first, ImagePoint* last, int forced);
// Whether the top edge (row flag) and the left edge (column flag) are curved; 1 when a flag
// is set, else 0.
int QrEdgeCurvature(EngineContext& ctx, int type, int& rowFlag, int& columnFlag,
                    QuadCurve& rowCurve, QuadCurve& columnCurve);

}  // namespace vistrel
