// Constant tables of the EAN/UPC decoder, from the EAN/UPC symbology standard.
#pragma once
#include <cstdint>

namespace vistrel {

// Digit code bytes by the classes of the three edge-to-edge measures (c1 + 4 c2 + 16 c3):
// bits 0-3 the digit, 0x10 odd, 0x80 even; 0x20-0x26 the undecided pairs 1/7 and 2/8.
extern const uint8_t EanDigitTable[64];
// Parity pattern of six digits (bit set = even, the digit nearest the start guard lowest):
// 0x10 + d an EAN-13 leading digit d, 0x80 + k UPC-E number system 0 with check digit k,
// 0xFF all six even.
extern const uint8_t EanParityTable[64];
// Module widths of the four elements of each digit in code set A (set B is it reversed).
extern const uint8_t EanPatternTable[10][4];
// Parity patterns of the 5-digit add-on by its check value (first digit even = 16).
constexpr uint8_t EanAddOnParity[10] = {24, 20, 18, 17, 12, 6, 3, 10, 9, 5};

}  // namespace vistrel
