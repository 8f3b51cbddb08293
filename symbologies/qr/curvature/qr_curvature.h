// Curvature models of bent QR symbols: whether the symbol bends, and when it does the module
// positions along its curved direction, its two opposite borders fitted as curves and the
// module centres along them. Points in 1/32 pixel.
#pragma once

#include "engine/primitives/lines.h"
#include "engine/primitives/quad_curve.h"

namespace vistrel {

struct EngineContext;

// Border point lists first[N] (the border through finder 0) and last[N] (the opposite one)
// of a curved symbol, the module positions along the timing patterns, and the curve slots
// of the alignment grid. The variant (1: top and bottom rows measured, lists by module
// column; 0: left and right columns, by module row), or -1 when there is no model. forced 1
// builds the model even when no border looks curved. Versions 7 to 40 from the alignment
// grid; versions 1 to 6 and Model 1 from the finders and traced borders.
int QrCurvatureModel(EngineContext& ctx, ImagePoint* first, ImagePoint* last, int forced);
int QrCurvatureModelSmall(EngineContext& ctx, ImagePoint* first, ImagePoint* last, int forced);
// Whether the top edge (row flag) and the left edge (column flag) of a candidate of layout
// type 0..3 are curved, with the curves fitted to them; 1 when a flag is set, else 0.
int QrEdgeCurvature(EngineContext& ctx, int type, int& rowFlag, int& columnFlag, QuadCurve& rowCurve,
                    QuadCurve& columnCurve);
// Whether the curve fitted through the n points departs from their chord by more than a
// sixth of e (at least two pixels); axis is the curve's. 1 curved, 0 straight.
int QrIsCurved(const EngineContext& ctx, const int* xs, const int* ys, const QuadCurve& curve, int n, int e,
               int axis);

}  // namespace vistrel
