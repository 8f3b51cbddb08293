// The Codabar decoder: the four entries of the linear decoder contract (road/linear_decoder.h)
// and its LinearTry entry.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;
struct LineDecodeState;

int CodabarReadLine(EngineContext& ctx, const int* P, int remaining, int attempts);
int CodabarContinueLine(EngineContext& ctx, const int* P, int count, int resumeIndex, uint8_t* keptEnd);
int CodabarFinalCheck(EngineContext& ctx);
int CodabarCopyResult(EngineContext& ctx);
int LinearTryCodabar(EngineContext& ctx, int dir, int sense, int y, int x, LineDecodeState& state);

}  // namespace vistrel
