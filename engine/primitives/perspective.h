// Perspective division of a quadrilateral P0, P1, P2, P3 (1/32 pixel in every caller):
// P0-P1 and P2-P3 are opposite sides running the same way, P0-P2 and P1-P3 the other pair
// (upright symbol: top-left, top-right, bottom-left, bottom-right). Built only from
// straight-line constructions, so equal steps shrink toward the far side as under central
// projection.
#pragma once

#include "engine/primitives/lines.h"

namespace vistrel {

// Point k of n on P0 -> P1 (a) and on P2 -> P3 (b). Returns 0, or -1 with a and b
// untouched when a construction gives no point or a denominator is not positive.
int PerspectiveSidePoints(int p0x, int p0y, int p1x, int p1y, int p2x, int p2y, int p3x, int p3y,
                          int n, int k, ImagePoint& a, ImagePoint& b);

// Grid point of column m and row l in an o x o division of the quadrilateral;
// (0, 0) when a denominator is not positive.
ImagePoint PerspectivePointOnSide(int p0x, int p0y, int p1x, int p1y, int p2x, int p2y, int p3x,
                                  int p3y, int l, int m, int o);

}  // namespace vistrel
