// Entry points of the linear and stacked reader that the engine frame calls.
#pragma once

namespace vistrel {

struct EngineContext;

// Per-area set-up: working row table, scan row limits, the stacked readers' tables.
void LinearEngineInit(EngineContext& ctx);
// Per-image reset of the linear and stacked readers.
void LinearImageReset(EngineContext& ctx);
// Reads linear and stacked symbols in a scan region (right and bottom edges exclusive).
int ReadLinearStacked(EngineContext& ctx, int x0, int x1, int y0, int y1, int region);

}  // namespace vistrel
