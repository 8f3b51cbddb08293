// Lines along a QR symbol's outer module rows and timing patterns: a trial line pivoted about
// a finder corner until it runs along the outermost row, a far end swept until the line from a
// start point follows one module row, and the modules counted along a timing pattern.
// Points in 1/32 pixel.
#pragma once

#include "engine/primitives/lines.h"

namespace vistrel {

struct EngineContext;

constexpr int kOuterEdgeNoScore = 99999;

// Colour changes along the line from start to end (2n binary samples) x 100 / n; about 50 to
// 100 along a row of n symbol modules, 100 / n in the quiet zone. 0 for n < 1.
int QrTransitionRate(EngineContext& ctx, ImagePoint start, ImagePoint end, int n);
// The line through p that runs along the symbol's outermost module row: its far end is swept
// across the row near e, v pointing out of the symbol (a finder side long), n the symbol size.
// Returns the best edge score (kOuterEdgeNoScore when none was lower); out: the far end.
int QrOuterEdgeLine(EngineContext& ctx, ImagePoint p, ImagePoint e, ImagePoint v, int n, ImagePoint& out);
// The point beyond q on the line p-q at the distance |pq| from q.
ImagePoint ExtendSegment(ImagePoint p, ImagePoint q);
// The far end of the line from s best aligned with one module row, swept over the segment
// from p through m to the mirror of p beyond m; h (3 or 6) modules span |m p|, n the symbol
// size, halved sweep with flag 1 for n < 97. Returns the winner's score; out: its end.
int QrEdgeLineByTiming(EngineContext& ctx, ImagePoint s, ImagePoint m, ImagePoint p, ImagePoint& out, int n,
                       int h, int flag);
// Timing modules counted along s-e from one finder side (the length of v) beyond s. The count
// (0 when the timing cannot be read) and the centre of the last dark module counted.
int QrCountTimingModules(EngineContext& ctx, ImagePoint s, ImagePoint e, ImagePoint v, ImagePoint& last);

}  // namespace vistrel
