// Micro QR location and decoding of one finder record: the finder box, the format beside
// it, the timing patterns to the far corners, the module pitch, the constructed and refined
// fourth corner and the outline checks; then the grid, the sampling and the data, with one
// retry from a re-estimated fourth corner.
#pragma once

namespace vistrel {

struct EngineContext;

constexpr unsigned kQrFailCorners = 0x800000u;  // the symbol's corners were not constructed

// The decoded data length (0 or more), or -1.
int MicroQrDecodeCandidate(EngineContext& ctx, int finder);
// Locates the symbol of the finder record; 0, or -1. Leaves MicroQrOutline (1/32 px), the
// finder box and SymbolSize, SymbolVersion, EcLevel, MaskPattern, Orientation.
int MicroQrLocate(EngineContext& ctx, int finder);
// Grids the outline with n x n modules and samples it; 0, or -1.
int MicroQrSetupSampling(EngineContext& ctx, int n);
// C2 := the parallelogram completion C1 + C3 - C0; 0, or -1 when a corner lies outside the
// image.
int MicroQrReestimateCorner(EngineContext& ctx);

}  // namespace vistrel
