// The contract of a linear decoder. Every symbology provides four entries, called by the
// scan-line dispatcher (start tests) and by the line decoder's LinearTry entries:
//
//   ReadLine (ctx, P, remaining, attempts) -> characters > 0 on a complete read, else -1
//       (0 or -8 from some decoders). P[0] is the width before the first dark element, P[1]
//       the first dark element; remaining the elements from P to the end of the list;
//       attempts 0: one start position, non-zero: up to 10, P advancing by 2 each (and
//       LineStartElement by 2 per skipped position). Clears CharsThisTry, LinearCharCount and
//       sets RunListRemaining = remaining per attempt; writes LinearChars; on a complete read
//       sets SymbolElementCount (and the letter when the decoder knows it). A partial read
//       leaves its characters in LinearChars and returns -1. May set SymbolMayContinue.
//   ContinueLine (ctx, P, count, resumeIndex, keptEnd) -> like ReadLine; continues a symbol
//       read in part on earlier lines, appending after the characters kept (keptEnd points
//       into LinearChars just after them).
//   FinalCheck (ctx) -> characters > 0, or 0 / -1: validates the assembled characters
//       (check characters, lengths, BarOptionBits), may trim them, sets the letter.
//   CopyResult (ctx) -> data length: moves the characters into ctx.Symbol.SymbolData in the
//       symbology's output form.
//
// The decoders read LineStartsAtBorder to excuse a missing quiet zone at the start of a line
// and use QuietZoneCheck and WidthsBelowLimit (road/line_checks.h) on the run list.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;
struct LineDecodeState;

using ReadLineEntry = int (*)(EngineContext& ctx, const int* P, int remaining, int attempts);
using ContinueLineEntry = int (*)(EngineContext& ctx, const int* P, int count, int resumeIndex,
                                  uint8_t* keptEnd);
using FinalCheckEntry = int (*)(EngineContext& ctx);
using CopyResultEntry = int (*)(EngineContext& ctx);

// The LinearTry entry of a kind: runs the kind's ReadLine (or ContinueLine while the state is
// continuing) on the swept line and places the symbol on it. 0 gives up the candidate, 1 goes on.
using LinearTryEntry = int (*)(EngineContext& ctx, int dir, int sense, int y, int x,
                               LineDecodeState& state);

// Symbology bits of the linear kinds (LineMask, LinearEnableMask).
constexpr uint16_t kKindEanUpc = 0x4000;
constexpr uint16_t kKindCode39 = 0x2000;
constexpr uint16_t kKindCodabar = 0x1000;
constexpr uint16_t kKindItf = 0x0800;
constexpr uint16_t kKindCode128 = 0x0400;
constexpr uint16_t kKindStd2of5 = 0x0200;
constexpr uint16_t kKindCode93 = 0x0100;
constexpr uint16_t kKindDataBar = 0x0080;

// The common LinearTry pattern: ContinueLine when continuing, else ReadLine with attempts 1,
// the result kept in ReadResult and handed to the symbol extent of the kind.
int LinearTryStandard(EngineContext& ctx, uint16_t kind, int dir, int sense, int y, int x,
                      LineDecodeState& state, ReadLineEntry read, ContinueLineEntry cont);

}  // namespace vistrel
