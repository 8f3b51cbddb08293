// Module centres along one timing pattern of a QR symbol, measured on the straight line
// between the inner corners of two finders and extended over both finders. Points in
// 1/32 pixel.
#pragma once

#include "engine/primitives/lines.h"

namespace vistrel {

struct EngineContext;

// What a timing measurement found besides its positions: the size estimate, the last index
// measured from finder 0's side, the first measured from the far finder's side, and the
// number of widths accepted in pairs.
struct QrTimingSpan {
    int SizeEstimate = 0;
    int LastForward = 0;
    int FirstBackward = 0;
    int PairCount = 0;
};

// Timing pattern from finder 0's inner corner to finder 1's (flag 1: module column 6, the
// positions indexed by module row) or finder 2's (flag 0: module row 6, indexed by module
// column) into positions[177]. Returns the regularity 0..100 (100 for a perfect pattern);
// 0 is failure.
int QrTimingBetweenFinders(EngineContext& ctx, int flag, QrTimingSpan& span, ImagePoint* positions);

}  // namespace vistrel
