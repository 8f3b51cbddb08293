#include "symbologies/qr/qr_timing_coords.h"

namespace vistrel {

// The timing-based grid comes with the curvature models; until then no caller gets a grid.
int QrTimingModuleCoords(EngineContext&, int, const ImagePoint*, const ImagePoint*,
                         const ImagePoint*) {
    return -1;
}

int QrFitGridLines(EngineContext&) { return -1; }

}  // namespace vistrel
