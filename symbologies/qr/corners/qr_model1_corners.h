// The fourth (bottom-right) corner of a QR Code Model 1 symbol: the meeting point of the
// bottom edge of the bottom-left finder and the right edge of the top-right finder, then
// both edges traced module by module towards it, and the corner refined onto the symbol's
// dark corner module. Points in 1/32 px, in QrFinderCornerSets.
#pragma once

namespace vistrel {

struct EngineContext;

// 0 (also when the two-finder route already set the corners), or -1 with FailBits 0x800000.
int QrModel1Corners(EngineContext& ctx);
// The fourth corner, refined; the unrefined corner when the refinement cannot settle it.
int QrCheckSymbolStart(EngineContext& ctx);
// The traced corner of a symbol of SymbolVersion into the fourth corner and its saved copy;
// 0, or -1 when it lies outside [32, (width - 1) x 32] x [32, (height - 1) x 32].
int QrModel1FourthCorner(EngineContext& ctx);
// The finder-line corner and, traced from it, the traced corner of an n-module symbol; 0, or
// -1 when the edge lines do not meet inside the image.
int QrFourthCornerFromTimingLines(EngineContext& ctx, int n);

}  // namespace vistrel
