// The Itf decoder: the four entries of the linear decoder contract (road/linear_decoder.h)
// and its LinearTry entry.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;
struct LineDecodeState;

int ItfReadLine(EngineContext& ctx, const int* P, int remaining, int attempts);
int ItfContinueLine(EngineContext& ctx, const int* P, int count, int resumeIndex, uint8_t* keptEnd);
int ItfFinalCheck(EngineContext& ctx);
int ItfCopyResult(EngineContext& ctx);
int LinearTryItf(EngineContext& ctx, int dir, int sense, int y, int x, LineDecodeState& state);

}  // namespace vistrel
