// The EAN/UPC decoder: ReadLine and ContinueLine of the linear decoder contract
// (road/linear_decoder.h), the add-on reader and the LinearTry entry.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;
struct LineDecodeState;

int EanReadLine(EngineContext& ctx, const int* P, int remaining, int attempts);
int EanContinueLine(EngineContext& ctx, const int* P, int count, int resumeIndex, uint8_t* keptEnd);
// The main code's data in the output form; returns the length.
int EanBuildResult(EngineContext& ctx);
// Reads an add-on beside the main symbol: elements, element count, start index, direction
// (+1 / -1), output buffer. Returns its digits (2 or 5) or -1.
int EanReadAddOn(EngineContext& ctx, const int* elements, int count, int startIndex, int direction,
                 uint8_t* addOn);
int LinearTryEanUpc(EngineContext& ctx, int dir, int sense, int y, int x, LineDecodeState& state);

}  // namespace vistrel
