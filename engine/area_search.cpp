#include "engine/area_search.h"

#include "engine/context.h"

namespace vistrel {

void AreaSearch(EngineContext& ctx) { ctx.Blocks.RegionCount = 0; }

void AreaSearchDefaults(EngineContext&) {}

void RegionBoundingBox(EngineContext& ctx, int) {
    for (int& v : ctx.Blocks.RegionBox) v = 0;
}

}  // namespace vistrel
