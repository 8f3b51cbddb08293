// Entry point of the Data Matrix reader.
#pragma once

namespace vistrel {

struct EngineContext;

// Runs the Data Matrix search over a scan region; 0 when a symbol was decoded, else -1.
int ReadDataMatrix(EngineContext& ctx, int x0, int x1, int y0, int y1);

}  // namespace vistrel
