// Image preparation of one area run: mean filter and block threshold map.
#pragma once

namespace vistrel {

struct EngineContext;

// Filters a per-run copy of the area image (the source is never written), builds the block
// threshold map and resets the per-image QR state; returns 1.
int PrepareImage(EngineContext& ctx);

}  // namespace vistrel
