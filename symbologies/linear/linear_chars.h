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
// Records where a continued line's reading ended: `end` (the index after its last element, in
// the line's list) counted from two elements before the resume index, as the road expects.
void NoteConsumed(EngineContext& ctx, int end, int resumeIndex);
// Sum of n widths in 1/16 sample, 64-bit so that no list can overflow it.
int64_t SumWidths(const int32_t* widths, int n);

// How a ReadLine tries its start positions.
struct StartTries {
    int minElements;      // elements a try needs; fewer end the tries
    bool edge;            // the first try may excuse a missing leading quiet zone
    bool mismatchStops;   // a 2 of 5 length mismatch ends the tries
};
// One try of a kind's DecodeLine at P: 0 when it read a symbol.
using DecodeTry = int (*)(EngineContext& ctx, const int32_t* P, int remaining, int edge);
// Runs `decode` at P and, with slide, at up to 9 further start positions two elements on
// (LineStartElement follows), while a try leaves no characters. 0 when a try read a symbol
// (its characters in LinearChars), -1 when none did.
int TryStartPositions(EngineContext& ctx, const int32_t* P, int remaining, int slide, const StartTries& rule,
                      DecodeTry decode);

}  // namespace vistrel

namespace vistrel {
// The final step of a read of Code 39, Codabar, Interleaved 2 of 5, Standard 2 of 5 or Code 93
// that enough lines agree on: the letter, Code 93's full-ASCII data, the 2 of 5 length state
// cleared; the data length, or -1 when the data fail. Other kinds pass their length through.
int FinishBarsRead(EngineContext& ctx, uint16_t kind);
}  // namespace vistrel
