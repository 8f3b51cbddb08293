// Two-finder candidates: a pair of finder records re-found, classified as a side or a
// diagonal pair, given roles by the format reading and checked for its corner order; for a
// QR Model 1 symbol also its version, constructed corners and refined fourth corner.
// Points in 1/32 pixel.
#pragma once

namespace vistrel {

struct EngineContext;
struct ImagePoint;

// The pair in QrCandidateCentres [0..1]: 0 accepted (format read, roles and corner sets
// fixed), -1 rejected.
int QrTwoFinderFallback(EngineContext& ctx);
// Re-finds and orients both finders into QrFinderBoxes [0..1]; 1 diagonal pair, 0 side pair,
// -1 neither (QrFinderUsable [i] := 0 for a finder not found again).
int QrClassifyFinderPair(EngineContext& ctx, ImagePoint c1, ImagePoint c2);
// Whether the finders' corners along the pair's shared line (roles as QrPairRoles) lie in
// strictly increasing order; 0 or -1.
int QrCheckPairCornerOrder(const EngineContext& ctx, int roles);
// 1 when box 1's corner 1 lies nearer box 0's corner 3 than box 1's corner 3 lies to box 0's
// corner 1, else 0.
int QrCompareDiagonals(const EngineContext& ctx);
// Model 1 versions from the boxes: diagonal pair, and side pair with the QrCompareDiagonals
// flag. 1..40, or -1.
int QrEstimateVersion(const EngineContext& ctx);
int QrEstimateVersionSidePair(const EngineContext& ctx, int flag);
// Model 1 corners of a diagonal or side pair: version, missing and fourth corner, refined
// fourth corner. 0 or -1.
int QrDiagonalPairCorners(EngineContext& ctx);
int QrSidePairCorners(EngineContext& ctx);
// Grey threshold from a ten-module walk from the fourth corner up the right edge (edge 0) or
// along the bottom edge (edge 1) of an n-module symbol; 0 when it shows 3 colour changes or
// fewer.
int QrTimingThreshold(const EngineContext& ctx, int edge, int n);

}  // namespace vistrel
