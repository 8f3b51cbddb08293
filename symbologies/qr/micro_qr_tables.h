// Micro QR constant tables of the format information.
#pragma once
#include <cstdint>

namespace vistrel {

constexpr uint16_t kMicroQrFormatMask = 0x4445;

// The 32 valid masked format words (BCH(15,5) codeword of each data value XOR 0x4445), in
// data-value order.
extern const uint16_t MicroQrFormatWords[32];
// Reading order of the format modules: the first seven index the row-8 line (columns 1..7),
// the last eight the column-8 line (rows 8 down to 1).
extern const int8_t MicroQrFormatBitOrder[15];
// Symbol number (format bits 14..12) -> version 1..4 and error-correction level (0 L, 1 M,
// 2 Q; M1 has level 0).
extern const uint8_t MicroQrSymbolVersions[8];
extern const uint8_t MicroQrSymbolLevels[8];

}  // namespace vistrel
