// The second reading route of a Data Matrix candidate, for symbols whose clock tracks cannot
// be traced: it measures the symbol from the thickness of its solid sides and its far borders.
#pragma once

#include "symbologies/datamatrix/dm_work_area.h"

namespace vistrel {

struct EngineContext;

// true when the candidate described by the request decoded (data in the symbol's buffer).
bool DmReadByEdgeThickness(EngineContext& ctx, const DmSecondRouteRequest& request);

}  // namespace vistrel
