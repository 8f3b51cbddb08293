#include "symbologies/qr/qr_edge_timing.h"

namespace vistrel {

// The timing-based corner comes with its own Part; until then the grid set-up gives up.
int QrFourthCornerFromEdges(EngineContext&, int) { return -1; }

}  // namespace vistrel
