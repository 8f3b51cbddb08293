// The scan-line candidate dispatcher: one line sampled, its elements walked from both ends,
// the start tests of the allowed symbologies at every position, candidates handed on.
#pragma once

namespace vistrel {

struct EngineContext;

// Length > 0 of a decoded symbol, -9 a partial result, -1 nothing on this line.
int ScanLineDispatch(EngineContext& ctx, int dir, int sense, int y, int x, int extent);

}  // namespace vistrel
