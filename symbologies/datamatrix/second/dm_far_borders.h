// The far-border search of the second route. The column line (parallel to AB) is pushed along
// AD towards side CD, the row line (parallel to AD) along AB towards side BC, two modules at a
// time, until a test finds them on the far clock tracks.
#pragma once

#include "engine/primitives/lines.h"

namespace vistrel {

struct EngineContext;
struct DmRefinement;

struct DmBorderPoints {
    ImagePoint columnNear, rowNear, columnFar, rowFar;  // 1/32 px
};

// Where the far-border search stopped: on the far borders, on the alignment lines between the
// regions of a square (regionSize is then the region's side), or at the short side of a rectangle.
constexpr int kDmStopBorders = 0;
constexpr int kDmStopAlignment = 1;
constexpr int kDmStopRectangle = 2;

// Pushes the lines out from their near points (the far points are set here); the column line
// ends on side CD and the row line on side BC with the counts advanced. `stop` gets the lines
// where the search stopped (entry 0 of its tables), their analyses and the lines built at region
// boundaries, and `stopKind` how it stopped. 0 when the counts are final, 1 when they differ
// (the smaller side is to be extended to the larger), 2 when they were taken from region
// boundaries (the size is to be chosen from the region size), -1 when no border was found.
int DmFindFarBorders(EngineContext& ctx, DmBorderPoints& lines, int& nAB, int& nAD, int& regionSize,
                     DmRefinement& stop, int& stopKind);
// Re-centres the line p-q on its track by small shifts across it (shifts that would put an end
// off the image are not tried); the lowest edge measure.
int DmAlignLine(EngineContext& ctx, ImagePoint& p, ImagePoint& q, ImagePoint step);
// Turns the line p-q by moving p along sp and q against sq over 6n positions (starting 3n steps
// back) and keeps the pair of the lowest edge measure, which it returns.
int DmAlignPoint(EngineContext& ctx, ImagePoint& p, ImagePoint& q, ImagePoint sp, ImagePoint sq, int n, int module);
// The point on p0-p1 as far from p0 as the walk from s through non-blank blocks reaches, held
// inside the image; (0, 0) on failure.
ImagePoint DmFindBorderPoint(EngineContext& ctx, ImagePoint p0, ImagePoint p1, ImagePoint s);

}  // namespace vistrel
