// Interleaved 2 of 5 decoder: reads a symbol from one scan line's run list, either
// direction, with an optional modulo-10 check digit and the length rules of the 2 of 5
// symbologies.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;
struct LineDecodeState;
struct TwoOfFiveLengthState;

// Up to 10 start positions with slide (else 1); the digit count after the final check, or -1.
int ItfReadLine(EngineContext& ctx, const int32_t* P, int remaining, int slide);
// One try at P; 0 or -1.
int ItfDecodeLine(EngineContext& ctx, const int32_t* P, int remaining);
// Continues a symbol read in part on earlier lines: synchronises on a pair equal to the last
// two kept digits near resumeIndex (P points at it) and appends pairs up to the far end; the number added, or -1.
int ItfContinueLine(EngineContext& ctx, const int32_t* P, int count, int resumeIndex, uint8_t* keptEnd);
// Minimum length, reading order and the optional check digit; the count or -1.
int ItfFinalCheck(EngineContext& ctx);
// Moves the digits into the current symbol's data; returns the data length.
int ItfCopyResult(EngineContext& ctx);
// 1 when the last digit is the modulo-10 check digit of the others.
int ItfCheckMod10(const EngineContext& ctx);
// The length rules for a symbol of `count` digits that reached its far end: 1 when it agrees
// with the first full read and is no shorter than any count seen (the first full read is
// recorded); 0 sets the mismatch flag.
int TwoOfFiveLengthRules(TwoOfFiveLengthState& s, int count);

// The Itf entry of the line decoder: reads a swept line and places the symbol on it.
int LinearTryItf(EngineContext& ctx, int dir, int sense, int y, int x, LineDecodeState& state);

}  // namespace vistrel
