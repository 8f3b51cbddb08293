// The EAN/UPC decoder: ReadLine and ContinueLine of the linear decoder contract
// (road/linear_decoder.h), the add-on reader and votes, and the LinearTry entry.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;
struct LineDecodeState;

// ReadLine: EAN-13 / UPC-A, EAN-8 or UPC-E at P, in either direction; with attempts up to
// 10 start positions 2 elements apart. The data length (digits in the current symbol's
// data), or -1 with the digits read left in LinearChars.
int EanReadLine(EngineContext& ctx, const int* P, int remaining, int attempts);
// One try at one start position: the data length, -2 when the line ends inside the symbol
// with digits kept, -1 on failure.
int EanDecodeLine(EngineContext& ctx, const int* P, int remaining);
// ContinueLine: P at the last digit known from earlier lines (a few elements before it on
// this line); reads on from it. 0 or more (the digits added) when the symbol's end guard is
// reached, -1 otherwise with the digits read kept in LinearChars.
int EanContinueLine(EngineContext& ctx, const int* P, int count, int resumeIndex, uint8_t* keptEnd);
// The final check of a symbol assembled over several lines; the length or -1.
int EanBuildResult(EngineContext& ctx);

// Reads an add-on beside the main symbol: the elements, their count, the index of the first
// element after the main symbol's end guard, the direction (+1 / -1) and a buffer of at least
// 6 bytes. Returns 2 or 5 with the digits in ASCII and a 0 byte, or -1.
int EanReadAddOn(EngineContext& ctx, const int* elements, int count, int startIndex, int step,
                 uint8_t* out);
// The quiet zone an add-on needs beyond its last digit, in samples: 3 modules of that digit
// (7 modules; its 4 elements from `digit` in the direction `step` away from the zone).
int EanAddOnQuietWidth(const int* digit, int step);
// Enters an add-on reading; 0, or -1 when the table of readings is full.
int EanVoteAddOn(EngineContext& ctx, const uint8_t* digits, int length);
// Appends the selected add-on to the current symbol's data at `position`; the new end.
int EanAppendAddOn(EngineContext& ctx, int position);
// Votes for a main code (its digits, 0-terminated) reported without its add-on: the length,
// with the digits in the current symbol's data, once the same digits came the required number
// of times in a row; else 0 (a different string restarts the count).
int EanVoteMain(EngineContext& ctx, const uint8_t* digits);
// Empties the add-on votes (no entry, none selected).
void EanClearAddOnVotes(EngineContext& ctx);

// The GS1 modulo-10 check of n digit values (the last one the check digit): 1 when it holds.
int EanCheckDigit(const uint8_t* digits, int n);
// The UPC-A digits (12, as values) of the UPC-E digits d[0..5] with check digit k.
void EanExpandUpcE(const uint8_t* d, int k, uint8_t* upcA);

// The add-on after a symbol assembled over lines, read on the line of `state` that reached its
// end guard (`end`: the index after the guard in the line's list) and voted, when add-ons are
// enabled and the quiet zone beyond it holds. 0 when an add-on was read without that quiet
// zone (the candidate is given up), else 1.
int EanContinuedAddOn(EngineContext& ctx, const LineDecodeState& state, int end);

int LinearTryEanUpc(EngineContext& ctx, int dir, int sense, int y, int x, LineDecodeState& state);


}  // namespace vistrel
