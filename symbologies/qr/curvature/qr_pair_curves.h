// Alignment lines of a bent two-finder symbol predicted along its traced borders, and the
// missing finder's corners rebuilt from curves through the alignment grid.
#pragma once

#include "engine/primitives/lines.h"
#include "engine/primitives/quad_curve.h"

namespace vistrel {

struct EngineContext;

// a + e (a - b) / f per coordinate (e / f of the step from b to a beyond a); (0, 0) when
// f = 0 or the point lies outside the image.
ImagePoint ExtrapolateBeyond(const EngineContext& ctx, ImagePoint a, ImagePoint b, int e, int f);

// The first alignment line along the border curve (type 0..3). 0; -1 a point not located
// and the timing fill incomplete; -2 no alignment threshold.
int QrEdgeModel(EngineContext& ctx, const QuadCurve& border, int type);
// The last alignment row (flag 0) or column (1) along the opposite border. 0, -1 or -2.
int QrEdgeModel2(EngineContext& ctx, const QuadCurve& border, int flag);
// Cross-completes the first and last alignment rows (flag 1) or columns (0) from each other.
void QrEdgeModel3(EngineContext& ctx, int flag, int firstResult, int lastResult, const QuadCurve& first,
                  const QuadCurve& last);
// The missing finder's four grid points (roles 0, 1, 2 of the pair) from curves through the
// alignment grid; only their x and y are written. 0; -1 at the first construction that
// leaves the image (the points written before stay); 0 unchanged for other roles.
int QrAltCurveModel(EngineContext& ctx, int roles, const QuadCurve& columnCurve, const QuadCurve& rowCurve);

}  // namespace vistrel
