// The characters of the linear symbol being read and the small run-list helpers that the
// bar-and-space decoders share.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;

// Appends one character to LinearChars; false (nothing written) when the list is full.
bool AppendLinearChar(EngineContext& ctx, uint8_t c);
// Reverses LinearChars in place (a symbol read from its stop end).
void ReverseChars(EngineContext& ctx);
// Sum of n widths in 1/16 sample, 64-bit so that no list can overflow it.
int64_t SumWidths(const int32_t* widths, int n);

}  // namespace vistrel

namespace vistrel {

struct LineDecodeState;
using ReadLineFn = int (*)(EngineContext&, const int*, int, int);
using ContinueLineFn = int (*)(EngineContext&, const int*, int, int, uint8_t*);
using FinalCheckFn = int (*)(EngineContext&);
using CopyResultFn = int (*)(EngineContext&);

// The LinearTry pattern of the bar-and-space decoders: the road's standard try, then for a
// complete read the final check of a symbol assembled over several lines and the copy of its
// data into the current symbol, which the line decoder votes on.
int LinearTryAndCopy(EngineContext& ctx, uint16_t kind, int dir, int sense, int y, int x, LineDecodeState& state,
                     ReadLineFn read, ContinueLineFn cont, FinalCheckFn final, CopyResultFn copy);

}  // namespace vistrel

namespace vistrel {
// The final step of a read of Code 39, Codabar, Interleaved 2 of 5, Standard 2 of 5 or Code 93
// that enough lines agree on: the letter, Code 93's full-ASCII data, the 2 of 5 length state
// cleared; the data length, or -1 when the data fail. Other kinds pass their length through.
int FinishBarsRead(EngineContext& ctx, uint16_t kind);
}  // namespace vistrel
