// Small list operations over grey steps: the position of the extreme and of the strongest
// step or pair of steps. Positions are 1-based.
#pragma once

namespace vistrel {

struct EngineContext;

// Position of the first largest (smallest) value; returns 0 when that value occurs more
// than once, else 1. count <= 1: position 1, result 1.
int IndexOfMax(const int* values, int count, int& position);
int IndexOfMin(const int* values, int count, int& position);

// Position of the strongest step (mode >= 1: largest first, mode <= 0: smallest first), or
// of the strongest adjacent pair by rank sum. Returns 1 when steps position - 1 and position
// both have the mode's sign, else 0 (also when one of them lies past the list).
int StrongestStepIndex(const EngineContext& ctx, const int* steps, int count, int& position,
                       int mode);

}  // namespace vistrel
