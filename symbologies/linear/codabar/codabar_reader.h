// Codabar decoder: reads a symbol from one scan line's run list, either direction, with an
// optional modulo-16 check character.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;
struct LineDecodeState;

// Up to 10 start positions with slide (else 1); the character count with start and stop, or -1.
int CodabarReadLine(EngineContext& ctx, const int32_t* P, int remaining, int slide);
// One try at P; 0 or -1. `edge` excuses a missing leading quiet zone.
int CodabarDecodeLine(EngineContext& ctx, const int32_t* P, int remaining, int edge);
// Continues a symbol read in part on earlier lines: synchronises on the last kept character
// near resumeIndex (P points at it) and appends the characters up to the stop; the number added, or -1.
int CodabarContinueLine(EngineContext& ctx, const int32_t* P, int count, int resumeIndex, uint8_t* keptEnd);
// Check of a symbol assembled over several lines; the count or -1.
int CodabarFinalCheck(EngineContext& ctx);
// Moves the characters into the current symbol's data; returns the data length.
int CodabarCopyResult(EngineContext& ctx);
// 1 when the values of all characters sum to a multiple of 16.
int CodabarCheckMod16(const EngineContext& ctx);

// The Codabar entry of the line decoder: reads a swept line and places the symbol on it.
int LinearTryCodabar(EngineContext& ctx, int dir, int sense, int y, int x, LineDecodeState& state);

}  // namespace vistrel
