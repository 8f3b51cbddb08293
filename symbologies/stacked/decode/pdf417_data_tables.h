// Constant tables of PDF417 high-level data decoding.
#pragma once
#include <cstdint>

namespace vistrel {

// Text compaction sub-modes.
constexpr int kTextAlpha = 0;
constexpr int kTextLower = 1;
constexpr int kTextMixed = 2;
constexpr int kTextPunctuation = 3;
// Control entries: 0..3 latch to that sub-mode, 200 + s shift to sub-mode s for one character.
constexpr uint8_t kTextShiftBase = 200;

// From the PDF417 standard's text compaction table: [value][sub-mode], sub-modes Alpha,
// Lower, Mixed, Punctuation.
extern const uint8_t TextCompactionTable[30][4];

// Header written for the codewords 916 and 917 and the trailer they owe.
extern const uint8_t MacroHeader05[7];
extern const uint8_t MacroHeader06[7];
extern const uint8_t MacroTrailer[2];

}  // namespace vistrel
