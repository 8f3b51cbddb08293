// Access to the corner record of the Data Matrix reader: A, B, C, D in 1/32 px, each stored
// as (y, x) three ints apart.
#pragma once

#include "engine/primitives/lines.h"
#include "symbologies/datamatrix/dm_work_area.h"

namespace vistrel {

inline ImagePoint DmCorner(const DataMatrixWorkArea& dm, int k) {
    return ImagePoint{dm.DmCorners[3 * k + 1], dm.DmCorners[3 * k]};
}

inline void SetDmCorner(DataMatrixWorkArea& dm, int k, ImagePoint p) {
    dm.DmCorners[3 * k] = p.y;
    dm.DmCorners[3 * k + 1] = p.x;
}

// The centre of a whole pixel in 1/32 px, as this reader places it.
inline ImagePoint DmPixelCentre(int x, int y) { return ImagePoint{32 * x + 16, 32 * y + 16}; }

}  // namespace vistrel
