#include "symbologies/qr/qr_curved_alignment.h"

namespace vistrel {

// Curved rows come with the curvature models; until then the grid falls back.
int QrCurvedAlignmentRow(EngineContext&, int) { return -1; }
int QrCurvedAlignmentColumn(EngineContext&, int) { return -1; }

}  // namespace vistrel
