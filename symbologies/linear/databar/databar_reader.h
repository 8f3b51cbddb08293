// The GS1 DataBar decoders: ReadLine entries of the linear decoder contract
// (road/linear_decoder.h) for DataBar Omnidirectional / Expanded and Limited, the
// continuation entry and the LinearTry entry.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;
struct LineDecodeState;

int DataBarReadLine(EngineContext& ctx, const int* P, int remaining, int attempts);
int DataBarLimitedReadLine(EngineContext& ctx, const int* P, int remaining, int attempts);
int DataBarContinueLine(EngineContext& ctx, const int* P, int count, int resumeIndex, uint8_t* keptEnd);
int LinearTryDataBar(EngineContext& ctx, int dir, int sense, int y, int x, LineDecodeState& state);

}  // namespace vistrel
