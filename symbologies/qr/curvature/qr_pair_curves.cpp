#include "symbologies/qr/curvature/qr_pair_curves.h"

namespace vistrel {

// The curved alignment lines of the pair route are not built yet: a bent two-finder symbol
// gets no curved grid, and the pair route falls back on the construction from the timing
// patterns.
int QrEdgeModel(EngineContext&, const QuadCurve&, int) { return -2; }
int QrEdgeModel2(EngineContext&, const QuadCurve&, int) { return -2; }
void QrEdgeModel3(EngineContext&, int, int, int, const QuadCurve&, const QuadCurve&) {}
int QrAltCurveModel(EngineContext&, int, const QuadCurve&, const QuadCurve&) { return -1; }

}  // namespace vistrel
