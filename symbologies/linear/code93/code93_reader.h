// The Code93 decoder: the four entries of the linear decoder contract (road/linear_decoder.h)
// and its LinearTry entry.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;
struct LineDecodeState;

int Code93ReadLine(EngineContext& ctx, const int* P, int remaining, int attempts);
int Code93ContinueLine(EngineContext& ctx, const int* P, int count, int resumeIndex, uint8_t* keptEnd);
int Code93FinalCheck(EngineContext& ctx);
int Code93CopyResult(EngineContext& ctx);
int LinearTryCode93(EngineContext& ctx, int dir, int sense, int y, int x, LineDecodeState& state);

}  // namespace vistrel
