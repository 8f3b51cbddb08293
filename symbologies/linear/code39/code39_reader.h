// The Code39 decoder: the four entries of the linear decoder contract (road/linear_decoder.h)
// and its LinearTry entry.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;
struct LineDecodeState;

int Code39ReadLine(EngineContext& ctx, const int* P, int remaining, int attempts);
int Code39ContinueLine(EngineContext& ctx, const int* P, int count, int resumeIndex, uint8_t* keptEnd);
int Code39FinalCheck(EngineContext& ctx);
int Code39CopyResult(EngineContext& ctx);
int LinearTryCode39(EngineContext& ctx, int dir, int sense, int y, int x, LineDecodeState& state);

}  // namespace vistrel
