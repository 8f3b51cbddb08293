// The Std2of5 decoder: the four entries of the linear decoder contract (road/linear_decoder.h)
// and its LinearTry entry.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;
struct LineDecodeState;

int Std2of5ReadLine(EngineContext& ctx, const int* P, int remaining, int attempts);
int Std2of5ContinueLine(EngineContext& ctx, const int* P, int count, int resumeIndex, uint8_t* keptEnd);
int Std2of5FinalCheck(EngineContext& ctx);
int Std2of5CopyResult(EngineContext& ctx);
int LinearTryStd2of5(EngineContext& ctx, int dir, int sense, int y, int x, LineDecodeState& state);

}  // namespace vistrel
