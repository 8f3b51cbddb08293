// Finder box search: the four corner-module centres of one finder pattern, found from the
// finder record by walks across its rings and checked for a dark outline. The box is left
// in corner set 0 of QrFinderCornerSets, corners c0..c3 in cyclic order (clockwise on
// screen for an upright finder, starting at its bottom-left corner).
#pragma once

namespace vistrel {

struct EngineContext;
struct ImagePoint;
struct FinderRingPoint;

// A line by slope and intercept, with flags for the vertical (intercept = x, slope 99999)
// and the horizontal (slope 0, intercept = y) case.
struct SlopeLine {
    float Slope = 0.0f;
    float Intercept = 0.0f;
    float Vertical = 0.0f;
    float Horizontal = 0.0f;
};

// Box search with up to three grey thresholds; the finder record's index, or -1. The
// argument is a record index (finder-lookup switch 0) or a QrRefindCentres entry (switch 1).
int QrFindFinderTries(EngineContext& ctx, int finder);
int MicroQrSearchFinder(EngineContext& ctx, int finder, int thresholdTry);
// From a light-ring point along the ring to the dark ring ('B', 'T', 'R', 'L'); the point
// becomes the middle of the dark run. -1 when the dark run lies beyond `limit` (1/32 px).
int MicroQrCrossCheckFinder(EngineContext& ctx, ImagePoint& point, char direction, int limit);
// Arrangement of the ring table: 1 upright, 2 or 3 one step turned either way, -1 none.
int MicroQrClassifyRing(EngineContext& ctx, const FinderRingPoint* ring);
int SimilarVectors(const ImagePoint& a, const ImagePoint& b);
int CompleteParallelogram(EngineContext& ctx, FinderRingPoint* ring);
int MicroQrBoxFromSides(EngineContext& ctx, const FinderRingPoint* ring, ImagePoint box[4]);
SlopeLine LineSlopeIntercept(const ImagePoint& p, const ImagePoint& q);
int IntersectSlopeLines(EngineContext& ctx, const SlopeLine& l1, const SlopeLine& l2, int& x,
                        int& y);
int MicroQrRecentreBox(EngineContext& ctx, ImagePoint box[4]);
int MicroQrCornerPair(EngineContext& ctx, FinderRingPoint& a, FinderRingPoint& b);
int QuadSideRatioCheck(const ImagePoint box[4]);

}  // namespace vistrel
