// Where a decoded symbol lies in the image: its start and end on the swept line, the quiet
// zones on the grey profile, the continuation of a partial read, corners and rotation.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;
struct LineDecodeState;

// After a kind's ReadLine on a swept line: 1 go on, 0 give up the candidate.
int LinearSymbolExtent(EngineContext& ctx, uint16_t kind, int dir, int sense, int y, int x,
                       LineDecodeState& state);
// After a kind's ContinueLine: 1 go on, 0 give up.
int LinearSymbolExtentCont(EngineContext& ctx, uint16_t kind, int dir, int sense, int y, int x,
                           LineDecodeState& state);
// Corners [14] to [21] and rotation [12] of the working record from the first and last bar edges.
void LinearSymbolCorners(EngineContext& ctx, int dir, int sense);

}  // namespace vistrel
