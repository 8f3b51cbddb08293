// The open corners of a two-finder QR candidate: for a diagonal pair from the outer edges
// beside both finders, for a pair on one side from the timing pattern (modules counted and
// extrapolated to the symbol size under perspective) or from an alignment pattern found far
// along the symbol. Points in 1/32 pixel.
#pragma once

#include "engine/primitives/lines.h"

namespace vistrel {

struct EngineContext;

// Pair types of a side pair (the finders' shared side): 1 the top side (finders 0 and 2),
// 2 the left side (finders 0 and 1).
constexpr int kQrPairTopSide = 1;
constexpr int kQrPairLeftSide = 2;

// Diagonal pair (finders 1 and 2): the symbol's top-left corner (missing) and bottom-right
// corner (fourth) from its four outer edges. 0, or -1 when the edges do not meet inside
// [0, (width - 1) x 32] x [0, (height - 1) x 32]; the fourth corner is written before its test.
int QrPairFourthCornerFromEdges(EngineContext& ctx, ImagePoint& missing, ImagePoint& fourth, int n);
// Side pair of the given type: the missing finder's outer corner and the fourth corner, both
// written before the bounds test. The pair type, or -1.
int QrFourthCornerByTiming(EngineContext& ctx, int pairType, ImagePoint& missing, ImagePoint& fourth, int n);
// The same from the alignment centre ac at module coordinate d along the grid line through
// the corner finder's inner corner (lineFlag 0) or through the partner finder's (1).
int QrFourthCornerByTimingSide(EngineContext& ctx, int pairType, ImagePoint& missing, ImagePoint& fourth,
                               int n, ImagePoint ac, int d, int lineFlag);

}  // namespace vistrel
