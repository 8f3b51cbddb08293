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
// 1 when the n widths sum to less than 1.6 x reference (the run list ends within reach of
// the symbol), 0 otherwise and for a reference of 0.
int QuietZoneCheck(const int32_t* widths, int n, int reference);
}  // namespace vistrel
