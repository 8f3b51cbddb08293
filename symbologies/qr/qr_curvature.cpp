#include "symbologies/qr/qr_curvature.h"

namespace vistrel {

// The curvature models come with their own Part; until then every symbol is gridded straight.
int QrCurvatureModel(EngineContext&, ImagePoint*, ImagePoint*, int) { return -1; }
int QrCurvatureModelSmall(EngineContext&, ImagePoint*, ImagePoint*, int) { return -1; }

int QrEdgeCurvature(EngineContext&, int, int& rowFlag, int& columnFlag, QuadCurve&, QuadCurve&) {
    rowFlag = 0;
    columnFlag = 0;
    return 0;
}

}  // namespace vistrel
