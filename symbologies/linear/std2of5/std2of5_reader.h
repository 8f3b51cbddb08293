// Standard 2 of 5 decoder: reads a symbol whose bars alone carry the digits, in its three-bar
// and two-bar start/stop forms, from one scan line's run list, either direction.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;
struct LineDecodeState;

// Up to 10 start positions with slide (else 1); the digit count, or -1.
int Std2of5ReadLine(EngineContext& ctx, const int32_t* P, int remaining, int slide);
// One try at P; 0 or -1.
int Std2of5DecodeLine(EngineContext& ctx, const int32_t* P, int remaining);
// Continues a symbol read in part on earlier lines: synchronises on a digit equal to the last
// kept one near resumeIndex (P points at it) and appends digits up to the far end; the number added, or -1.
int Std2of5ContinueLine(EngineContext& ctx, const int32_t* P, int count, int resumeIndex, uint8_t* keptEnd);
// Puts a reverse read in order; the count.
int Std2of5FinalCheck(EngineContext& ctx);
// Moves the digits into the current symbol's data; returns the data length.
int Std2of5CopyResult(EngineContext& ctx);

// The Std2of5 entry of the line decoder: reads a swept line and places the symbol on it.
int LinearTryStd2of5(EngineContext& ctx, int dir, int sense, int y, int x, LineDecodeState& state);

}  // namespace vistrel
