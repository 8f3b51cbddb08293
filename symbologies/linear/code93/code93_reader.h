// Code 93 decoder: reads a symbol from one scan line's run list, either direction, checks its
// C and K characters and expands full ASCII.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;
struct LineDecodeState;

// Up to 10 start positions with slide (else 1); the count of values (data, C and K), or -1.
int Code93ReadLine(EngineContext& ctx, const int32_t* P, int remaining, int slide);
// One try at P; 0 or -1.
int Code93DecodeLine(EngineContext& ctx, const int32_t* P, int remaining);
// Continues a symbol read in part on earlier lines: synchronises on the last kept value near
// resumeIndex and appends values up to and with the start/stop character; the number added,
// or -1.
int Code93ContinueLine(EngineContext& ctx, const int32_t* P, int count, int resumeIndex, uint8_t* keptEnd);
// Check of a symbol assembled over several lines; the count or -1.
int Code93FinalCheck(EngineContext& ctx);
// Copies the character values into the current symbol's data; returns the count.
int Code93CopyResult(EngineContext& ctx);
// 1 when the last two values are the C and K checks of the others.
int Code93CheckCK(const uint8_t* values, int count);
// Turns `count` values (the last two C and K) into data; the data length, or -1 when a shift
// is not followed by a letter it defines.
int Code93FullAscii(EngineContext& ctx, const uint8_t* values, uint8_t* output, int count);

// The Code93 entry of the line decoder: reads a swept line and places the symbol on it.
int LinearTryCode93(EngineContext& ctx, int dir, int sense, int y, int x, LineDecodeState& state);

}  // namespace vistrel
