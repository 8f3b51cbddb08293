// Module grid along curved edges: an interior QR area gridded from the module positions
// measured along its fitted edge curves (AreaCurves), with the border strips beside it; and
// the whole grid laid between two border point lists in the proportions of measured timing
// positions.
#pragma once

#include "engine/primitives/module_grid.h"

namespace vistrel {

struct EngineContext;

// Grids the interior area (areaColumn, areaRow) of `across` x `down` modules and the border
// strips next to it; a and b are the curvature model's border point lists (177 points,
// variant 1: top and bottom rows by module column, 0: left and right columns by module row).
// 0 built, -1 failed.
int CurvedEdgeMesh(EngineContext& ctx, const CornerQuad& quad, int areaColumn, int areaRow,
                   int across, int down, const ImagePoint* a, const ImagePoint* b, int variant);
// n + 1 module positions from p1 to p2 along the curve: measured from the grey profile when
// it holds n modules, else spaced as the reference list from index k0 (evenly when the
// reference does not say).
void EdgeModulePositions(EngineContext& ctx, int k0, int n, ImagePoint p1, ImagePoint p2,
                         const QuadCurve& curve, const ImagePoint* reference, ImagePoint* out);
// Module counts of l profile widths (1/16 sample) for n modules. The total, or 0 when an
// element rounds to no module or the pitch is not positive.
int WidthsToModuleCounts(int n, int l, const int* widths, int* counts);
// Offsets (1/16 sample) of the module centres along the profile into offsets[0 .. capacity).
// The number written, or -1 for a count below 1 or too many offsets.
int ModuleCentreOffsets(int l, const int* widths, const int* counts, int* offsets, int capacity);
// n points on the curve at the offsets from p1, and out[n] = p2. 0, or -1 when n < 5 or p2
// lies more than about one and a half module pitches beyond the last point.
int CurvePointsAtOffsets(int n, ImagePoint p1, ImagePoint p2, const QuadCurve& curve,
                         const int* offsets, ImagePoint* out);

// Fills the ModuleGrid line by line between the border point lists first[N] and last[N]
// (flag 1: line i is module column i from its top to its bottom point; 0: module row i), the
// modules of every line in the proportions of the reference positions. 0, or -1 when the
// reference's end points coincide on its axis or the size is out of range.
int QrTimingModuleCoords(EngineContext& ctx, int flag, const ImagePoint* first, const ImagePoint* last,
                         const ImagePoint* reference);

}  // namespace vistrel
