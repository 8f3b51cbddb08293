#include "symbologies/datamatrix/second/dm_second_route.h"

#include "engine/context.h"

namespace vistrel {

// Not built yet: candidates whose clock tracks fail are not read.
bool DmSecondRoute(EngineContext&, const DmSecondRouteRequest&) { return false; }

}  // namespace vistrel
