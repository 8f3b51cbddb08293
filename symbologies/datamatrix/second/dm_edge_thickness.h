// The second route's measurements near the L corner: the thickness of a solid side, and the
// module count along a side from lines parallel to the other one. Forms: kDmFormAD steps along
// AD (scan lines parallel to AB), kDmFormAB steps along AB.
#pragma once

#include "engine/primitives/lines.h"

namespace vistrel {

struct EngineContext;

constexpr int kDmFormAD = 0;
constexpr int kDmFormAB = 1;

// Steps from P across the side (axis -1 AB, +1 AD) until lines parallel to it stop being dark;
// the module steps across it and P moved past it. 1, or 0 (also when nothing dark was met).
int DmEdgeThickness(EngineContext& ctx, int axis, int sx, int sy, ImagePoint& P, int len, int sideSlope,
                    int otherSlope);
// Refines the side's boundary for small modules by the edge strength of three parallel lines.
int DmRefineEdgeThickness(EngineContext& ctx, int axis, int sx, int sy, ImagePoint& P, ImagePoint& M, int slope,
                          ImagePoint A, ImagePoint farEnd);
// Difference across over change along of two scan lines beside P, x 1024; 99999 for flat lines
// in mode 0, -1 when a sample leaves the image.
int DmTrackEdgeRatio(EngineContext& ctx, int form, int sx, int sy, ImagePoint P, int len, int slope, int mode);
// Refines the scan-line slope in seven steps of a tenth of a degree. 1 or 0.
int DmSweepTrackAngle(EngineContext& ctx, int form, int sx, int sy, ImagePoint P, int len, int& slope);
int DmCountMinima(const int* q, int n, int& count, int& first, int& last);
int DmCountTransitions(const int* q, int n, int& count, int& first, int& last, int tolerance);
// Counts the modules along the form's side from P (mode 1 small modules, by minima; mode 0 by
// maxima); sets the form's module steps, the count and P to the last position. 1 or 0.
int DmCountTrackModules(EngineContext& ctx, int form, int sx, int sy, ImagePoint& P, int& n, int& slope, int mode);

}  // namespace vistrel
