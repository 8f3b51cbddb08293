// Orders a Micro QR finder box so that its corner 0 is the symbol's corner: the sides whose
// outside shows the quiet zone (fewer dark samples or colour changes two modules out) are the
// symbol's outer sides.
#pragma once

namespace vistrel {

struct EngineContext;
struct ImagePoint;

// Renumbers the four box corners cyclically so that corner 0 lies between the two outer
// sides; 0, or -1 (box unchanged) when opposite sides cannot be told apart.
int QrRefineFinderBox(EngineContext& ctx, ImagePoint box[4]);

}  // namespace vistrel
