// Entry points of the QR Code and Micro QR reader.
#pragma once

namespace vistrel {

struct EngineContext;

// Per-image reset of the QR, linear and Data Matrix readers, then (when the symbology mask
// has 0x0001) the finder search. Returns the number of finder candidates.
int QrResetAndFindFinders(EngineContext& ctx);
// Tries the recorded finder candidates inside the pixel rectangle; 0 when a symbol was decoded.
int QrTryCandidates(EngineContext& ctx, int x0, int x1, int y0, int y1);

}  // namespace vistrel
