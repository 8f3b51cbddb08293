// One EAN/UPC digit from its four elements: the edge-to-edge classification and the second
// pass that settles module counts with the ink-spread correction.
#pragma once
#include <cstdint>

namespace vistrel {

struct EanTry;

// Element i of a digit that starts at e and runs in steps of `step` (+1 or -1) along the list.
inline int EanElement(const int* e, int step, int i) { return e[step * i]; }

// Sets the class limits (1.5, 2.5, 3.5, 4.5 modules) of a digit of width w.
void EanSetLimits(int w, int limits[4]);

// The digit code byte of the four elements (0 when they are no digit). Applies the 80-120 %
// rule against the last accepted width and makes this width the last one.
uint8_t EanDecodeDigit(EanTry& t, const int* e, int step);

// The second pass over a digit already classified as `code`, with ink spread s (positive:
// bars wider than spaces; the caller negates it where bars and spaces change places).
// Returns the settled code (digit plus 0x10 odd or 0x80 even), 0 when the digit fails.
uint8_t EanCheckDigitWidths(const int* e, int step, uint8_t code, int s);

// Decides between the candidates of `code` by widths corrected for the ink spread; fills the
// accepted module counts. Returns the settled code or 0.
uint8_t EanResolveAmbiguity(const int* e, int step, uint8_t code, int s, const int limits[4],
                            int modules[4]);

// 1 when the digit's code byte is of even parity (code set B).
inline bool EanEven(uint8_t code) { return (code & 0x80) || (code & 0x24) == 0x24; }

}  // namespace vistrel
