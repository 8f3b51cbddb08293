// PDF417 high-level data: text, byte and numeric compaction, the macro control block and
// the system's own header codewords, written into the current symbol's data buffer.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;

constexpr uint32_t kFailBitData = 0x100;

// Decodes the corrected data codewords into ctx.Symbol (bytes, DataLength, no trailing 0).
// countGiven 0: codewords[0] is the symbol length descriptor, which must lie in
// 1 .. available; countGiven 1: the first `available` codewords are the data. Returns 1
// decoded, 0 failed. Fills ctx.Stacked.Macro when a macro control block is read.
int Pdf417DecodeData(EngineContext& ctx, int countGiven, const int16_t* codewords, int available);

}  // namespace vistrel
