// Outer edges of a symbol traced beside its finders and the fourth corner where they meet.
#pragma once

namespace vistrel {

struct EngineContext;

// The fourth corner of a three-finder symbol of n modules where its right and bottom outer
// edges meet, stored in QrFinderCornerSets. 0, or -1 (the corner left as it was) when the
// edges are parallel or meet outside [0, width x 32] x [0, height x 32].
int QrFourthCornerFromEdges(EngineContext& ctx, int n);

}  // namespace vistrel
