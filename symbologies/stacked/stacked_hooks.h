// Where the scan-line dispatcher hands PDF417, MicroPDF417 and composite-component
// candidates to the stacked readers.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;

// The stacked start tests at one position of a walked element list (P the position, remaining
// the elements from it; reversed 1 for the reversed cursor): 0 a PDF417 start or stop pattern
// (family 0x04), 1 a MicroPDF417 or composite-component first line (family 0x40), -8 end the
// line, -1 none.
int StackedLineCandidate(EngineContext& ctx, uint16_t family, const int* P, int remaining, int reversed);

// Decodes a stacked candidate found by StackedLineCandidate (hitKind 0 or 1) from the walked
// list (index of the position, n entries); the candidate's bar edge is ctx.Linear.Road.BarEdgePoint.
// Returns the data length > 0, -9 partial, or -1.
int StackedDecodeCandidate(EngineContext& ctx, int hitKind, int dir, int sense, const int* list, int index,
                           int n);

}  // namespace vistrel
