// Lines of the Data Matrix finder: least-squares fits of traced points, intersections, edge
// snapping of the points and the module thickness measured at a side's far end.
#pragma once

#include "engine/primitives/lines.h"

namespace vistrel {

struct EngineContext;

// Fits the points (1/32 px). Mostly horizontal points give y = m x + c (kind 1 when m is 0),
// others x = m' y + c' (kind 0 with slope 1024 when m' is 0). 1, or 0 when they give no line.
int DmFitLine(const ImagePoint* points, int n, LineEquation& line);
// Intersection of two lines plus one half, truncated; non-finite values saturate and parallel
// lines give (0, 0), which lies outside every image's walk area.
ImagePoint DmIntersectLines(const LineEquation& l1, const LineEquation& l2);
// True when the point lies inside [32, (width - 1) x 32) x [32, (height - 1) x 32).
bool DmInsideImage(const EngineContext& ctx, ImagePoint p);
// Moves the point across x (DmSnapEdgeX) or y onto the strongest grey step of the given
// polarity in a window of w pixels centred on it; 1 when moved, 0 (point unchanged) when the
// window leaves the image or holds no step.
int DmSnapEdgeX(EngineContext& ctx, ImagePoint& p, int w, int polarity);
int DmSnapEdgeY(EngineContext& ctx, ImagePoint& p, int w, int polarity);
// Snaps every point of a side (type 0 AB, 1 AD) onto its edge.
void DmCollectEdgePoints(EngineContext& ctx, int type, int polarity, ImagePoint* points, int n,
                         const LineEquation& line);
// Thickness across and shift along of a solid side (axis 1 AD, -1 AB) measured at its far end
// and one pixel back. 1 or 0.
int DmCornerModuleSize(EngineContext& ctx, int axis, int sx, int sy, ImagePoint farEnd, int limit, int slope,
                       int& thickness, int& shift);
// Slope x 1024 of a line as a walk on the y axis (dx / dy) or the x axis (dy / dx); 0 unless sloped.
int DmSlopeOnY(const LineEquation& line);
int DmSlopeOnX(const LineEquation& line);
// The line with its kind and slope kept, moved through the point.
LineEquation DmMoveLine(const LineEquation& line, ImagePoint p);

}  // namespace vistrel
