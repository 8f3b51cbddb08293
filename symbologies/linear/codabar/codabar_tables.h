// Codabar character patterns, from the Codabar character table.
#pragma once
#include <cstdint>

namespace vistrel {

constexpr char CodabarChars[] = "0123456789-$:/.+abcd";
// 7-element wide/narrow patterns, element 1 (a bar) in bit 6, 1 = wide; in CodabarChars order.
constexpr uint8_t CodabarPatterns[20] = {
    0x03, 0x06, 0x09, 0x60, 0x12, 0x42, 0x21, 0x24, 0x30, 0x48,  // 0-9
    0x0C, 0x18, 0x45, 0x51, 0x54, 0x15,                          // - $ : / . +
    0x1A, 0x29, 0x0B, 0x0E};                                     // a b c d
// The same patterns read backwards, in the same order.
constexpr uint8_t CodabarPatternsReversed[20] = {
    0x60, 0x30, 0x48, 0x03, 0x24, 0x21, 0x42, 0x12, 0x06, 0x09,
    0x18, 0x0C, 0x51, 0x45, 0x15, 0x54,
    0x2C, 0x4A, 0x68, 0x38};

}  // namespace vistrel
