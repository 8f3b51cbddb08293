// Module centres along the two bent borders of a curved QR symbol, spaced like the measured
// timing positions and laid on the borders' fitted curves, and the points that anchor the
// timing curve. Points in 1/32 pixel.
#pragma once

#include "engine/primitives/lines.h"
#include "engine/primitives/quad_curve.h"

namespace vistrel {

struct EngineContext;

// Re-anchors the part of positions[] measured from the far finder (first index b, size
// estimate s) so that it ends at module N - 1, then fills the gap after index a: on the curve
// (mode 0) or by straight interpolation (mode 1).
void QrCurvedEdgeModules(EngineContext& ctx, int a, int b, int s, ImagePoint* positions,
                         const QuadCurve& curve, int mode);
// Border lists of n points: variant 1 the bottom row (far, on curve w) and the top row (near,
// on curve v) by module column; variant 0 the right and left columns by module row. Spaced
// between the finder corners and the fourth corner as the reference positions are.
void QrCurvedGrid(EngineContext& ctx, int n, int variant, const QuadCurve& w, const QuadCurve& v,
                  const ImagePoint* reference, ImagePoint* far, ImagePoint* near);
// From the border point b0 traced between the finders (branch 1 the top border, 0 the left),
// the point of module row (column) 6 in line with it towards the far border w (axis: w's
// axis); q receives the matching point of row (column) N - 7. (0, 0) when the point lies
// outside the image or the far border has no point there.
ImagePoint QrFinderEdgeExtension(EngineContext& ctx, int axis, int branch, ImagePoint b0, const QuadCurve& w,
                                 ImagePoint& q);

}  // namespace vistrel
