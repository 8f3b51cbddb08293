// Area search: splits the prepared image into scan regions from the block maps.
#pragma once

namespace vistrel {

struct EngineContext;

// Builds the region list of the current area (transitions, energy, binary map, segmentation).
void AreaSearch(EngineContext& ctx);
// The area-search defaults set at the start of every area run.
void AreaSearchDefaults(EngineContext& ctx);
// Fills the region box (in blocks) of region i of the sorted list.
void RegionBoundingBox(EngineContext& ctx, int i);

}  // namespace vistrel
