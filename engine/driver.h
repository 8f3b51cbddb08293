// The decode driver behind a write to Start.
#pragma once

namespace vistrel {

struct EngineContext;

// Put accessor of Start: clears Status and ErrorStatus; with 0 decodes every armed area.
void SetStart(EngineContext& ctx, int value);

}  // namespace vistrel
