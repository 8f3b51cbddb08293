// Distances of finder corners to lines through other finders' corners (1/32 pixel).
#pragma once

namespace vistrel {

struct EngineContext;
struct ImagePoint;

// Distances of A and of B to the line through P and Q (truncated); returns that of B.
int QrPointLineDistances(const ImagePoint& p, const ImagePoint& q, const ImagePoint& a,
                         const ImagePoint& b, int& distanceA, int& distanceB);
// Distances of corners P1, P2 and P3 of finder box i to the line through the outer corners
// P0 of boxes i and j (QrFinderBoxes).
void QrFinderLineDistances(EngineContext& ctx, int i, int j, int& d1, int& d2, int& d3);

}  // namespace vistrel
