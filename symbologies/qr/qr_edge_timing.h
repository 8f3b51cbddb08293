// Outer edges of a symbol traced along its timing patterns and the fourth corner where they
// meet. Not built yet: each operation reports failure.
#pragma once

namespace vistrel {

struct EngineContext;

// The fourth corner of a three-finder symbol of n modules from its traced outer edges.
// -1: not available.
int QrFourthCornerFromEdges(EngineContext& ctx, int n);

}  // namespace vistrel
