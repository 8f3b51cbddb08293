// Image preparation of one area run: mean filter and block threshold map.
#pragma once

namespace vistrel {

struct EngineContext;

// Mean filter, threshold map and per-run resets; returns 1.
int PrepareImage(EngineContext& ctx);

}  // namespace vistrel
