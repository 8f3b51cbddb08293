// One area run and the symbology dispatcher.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;

// Runs the current area: resets, image preparation, dispatch. Returns the area's SummaryWord.
uint32_t DecodeArea(EngineContext& ctx);
// Decides which readers run on which parts of the image; 0 when a symbol was decoded, else -1.
int DispatchSymbologies(EngineContext& ctx);
int ClearRegionBox(EngineContext& ctx);

}  // namespace vistrel
