// Code 39 decoder: reads a symbol from one scan line's run list, either direction, with an
// optional modulo-43 check character.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;
struct LineDecodeState;

// Up to 10 start positions with slide (else 1); the character count with both '*', or -1.
int Code39ReadLine(EngineContext& ctx, const int32_t* P, int remaining, int slide);
// One try at P; 0 or -1. `edge` excuses a missing leading quiet zone.
int Code39DecodeLine(EngineContext& ctx, const int32_t* P, int remaining, int edge);
// Continues a symbol read in part on earlier lines: synchronises on the last kept character
// (keptEnd points just after it in LinearChars) near resumeIndex (P points at it) and appends the characters
// up to the stop; the number added once the stop is reached, else -1.
int Code39ContinueLine(EngineContext& ctx, const int32_t* P, int count, int resumeIndex, uint8_t* keptEnd);
// Check of a symbol assembled over several lines; the count or -1.
int Code39FinalCheck(EngineContext& ctx);
// Moves the characters into the current symbol's data; returns the data length.
int Code39CopyResult(EngineContext& ctx);
// 1 when the character before the stop is the modulo-43 check of the data.
int Code39CheckMod43(const EngineContext& ctx);

// The Code39 entry of the line decoder: reads a swept line and places the symbol on it.
int LinearTryCode39(EngineContext& ctx, int dir, int sense, int y, int x, LineDecodeState& state);

}  // namespace vistrel
