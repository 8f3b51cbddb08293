// The Code 128 decoder (with GS1-128): the entries of the linear decoder contract
// (road/linear_decoder.h), the interpretation of the symbol characters and its LinearTry entry.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;
struct LineDecodeState;

// Up to 10 start positions with attempts set; the characters (start, data, check) on success,
// copied to the symbol's data buffer, else -1 (a partial read keeps its characters).
int Code128ReadLine(EngineContext& ctx, const int* P, int remaining, int attempts);
// One try at one start position (edge: the line starts at its region's edge); 0 or -1.
int Code128DecodeLine(EngineContext& ctx, const int* P, int remaining, bool edge);
int Code128ContinueLine(EngineContext& ctx, const int* P, int count, int resumeIndex, uint8_t* keptEnd);
int Code128FinalCheck(EngineContext& ctx);
// The data of the symbol characters (start, data, check; count values) into the symbol's data
// buffer; the values are read from their own buffer, never overwritten. 0, or -1 on a bad value.
int Code128Interpret(EngineContext& ctx, const uint8_t* values, int count);
// Copies count values to destination; returns the count.
int Code128CopyResult(EngineContext& ctx, const uint8_t* values, int count, uint8_t* destination);
int LinearTryCode128(EngineContext& ctx, int dir, int sense, int y, int x, LineDecodeState& state);

}  // namespace vistrel
