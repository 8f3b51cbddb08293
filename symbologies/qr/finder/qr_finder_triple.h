// Finder triple check: whether three finder records can be the three finder patterns of one
// QR symbol, in which roles, and the canonical corner sets that later stages work from.
#pragma once

namespace vistrel {

struct EngineContext;
struct ImagePoint;

// Checks QrCandidateCentres; 0 with QrOrderedCentres and corner sets 0..2 written, or -1.
int QrCheckFinderTriple(EngineContext& ctx);
// Plausibility of the triangle of three centres (1/32 px): 0 or -1.
int QrTriangleTest(const ImagePoint points[3]);
// Shortest side at least 40 pixels, longest at most twice the shortest.
int QrTriangleSides(const ImagePoint points[3]);
// Every angle between 22.5 and 135 degrees.
int QrTriangleAngles(const ImagePoint points[3]);
// Finds and orients the boxes of the candidate's finders, reusing those of the previous
// triple where its leading finders are the same. -1 when a box is not found or not oriented.
int QrRefindFinders(EngineContext& ctx);
// Orients a box (corners in cyclic order) so that its outer corner comes first, into
// QrFinderBoxes[i]; -1 when its sides cannot be told apart.
int QrOrientFinder(EngineContext& ctx, const ImagePoint box[4], int i);
int QrOrientFinderBySides(EngineContext& ctx, const ImagePoint box[4], int i, const int scores[4]);
// Per pair (0,1), (1,2), (2,0): how far the nearer of P1, P3 of the first box lies from the
// line through both outer corners.
void QrFinderSideDistances(EngineContext& ctx, int& d01, int& d12, int& d20);
// Rotates the boxes of X and Y into upright order and writes corner sets 0..2 (K, X, Y).
void QrOrderFinderCorners(EngineContext& ctx, int k, int x, int y);

}  // namespace vistrel
