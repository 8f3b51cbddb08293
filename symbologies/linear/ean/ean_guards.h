// The guard patterns and quiet zones of EAN/UPC symbols. d is the width of the adjacent
// digit (7 modules); every check returns 1 when it passes and may set the ink spread.
#pragma once

namespace vistrel {

struct EngineContext;

// Quiet zone P[0] and normal guard P[1..3]; `firstTry` lets a line on the image border
// start without a full quiet zone (sets the short-quiet-zone flag).
int EanCheckStartGuard(EngineContext& ctx, const int* P, int d, bool firstTry);
// Centre guard g[0..4] (space, bar, space, bar, space).
int EanCheckCentreGuard(EngineContext& ctx, const int* g, int d);
// End guard g[0..2] and the quiet zone g[3]; `left` is the number of elements from g on.
int EanCheckEndGuard(EngineContext& ctx, const int* g, int left, int d);
// UPC-E end guard of six elements at g with its quiet zone at `quiet` (an element index
// relative to g: 6 after the digits, -1 when the guard begins the line); `left` elements
// from g on. 1 passes, 0 fails, -2 a short quiet zone.
int EanCheckUpcEGuard(EngineContext& ctx, const int* g, int quiet, int left, int d);

}  // namespace vistrel
