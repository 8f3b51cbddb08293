// QR Code and Micro QR constant tables. The format words and the per-version tables are
// copied into the engine context at construction; the readers use the others directly.
#pragma once
#include <cstdint>

namespace vistrel {

constexpr int kQrModel1VersionCount = 22;
constexpr int kQrModel2VersionCount = 40;
constexpr int kMicroQrVersionRows = 22;
constexpr int kQrMaxCodewords = 3706;  // version 40
constexpr int kQrVersionCodeCount = 34;

// BCH(15,5) format words (generator 0x537) of each 5-bit format value, in value order:
// unmasked, and masked for Model 1 and Model 2.
extern const uint16_t QrFormatWords[32];
extern const uint16_t QrFinderFormatWordsModel1[32];  // XOR 0x2825
extern const uint16_t QrFinderFormatWordsModel2[32];  // XOR 0x5412
constexpr uint16_t kQrFormatMaskModel1 = 0x2825;
constexpr uint16_t kQrFormatMaskModel2 = 0x5412;

// Per-version block layouts, rows indexed by version - 1, columns by EC level 0..3:
// Model 1: [0] total codewords, [1..4] block length, [5..8] data codewords per block,
// [9..12] correctable errors per block, [13..16] number of blocks.
// Model 2: the same for the group of shorter blocks, then [17..32] for the second group.
// Micro QR (rows 0..3 = M1..M4): [0] total, [1..4] block length, [5..8] data, [9..12]
// correctable.
extern const int16_t QrModel1Versions[kQrModel1VersionCount][17];
extern const int16_t QrModel2Versions[kQrModel2VersionCount][33];
extern const int16_t MicroQrVersions[kMicroQrVersionRows][13];
// Row v: symbol size 4v + 17, then the alignment-pattern centre rows/columns, 0-terminated.
extern const int QrAlignmentTable[41][9];

// {version, 18-bit BCH(18,6) version word} for versions 7..40.
extern const int QrVersionCodes[kQrVersionCodeCount][2];

// Format reading plans: the point indices of the 15 bits, most significant first, the
// first 7 from the plan's first sampling line and the last 8 from its second.
extern const uint8_t QrFormatBitOrder[8][16];
extern const uint8_t QrFormatReadPlans[8][2];

// Character-count indicator lengths by mode column (numeric, alphanumeric, byte, Kanji and
// the double-byte sets): QR rows for versions 1-9, 10-26, 27-40; Micro QR rows M1..M4.
extern const uint8_t QrCountIndicatorBits[3][4];
extern const uint8_t MicroQrCountIndicatorBits[4][4];
extern const char QrAlphanumericChars[46];
extern const uint8_t MicroQrTerminatorBits[4];
extern const uint8_t MicroQrHalfCodewordBits[4];  // bits the last data codeword lacks

// The data masks as bytes of a bit-matrix row: [pattern][row mod 12][byte mod 3], set bits
// where the pattern inverts the module.
struct QrMaskPatternBytes {
    uint8_t bytes[8][12][3];
};
extern const QrMaskPatternBytes QrMaskBytes;

}  // namespace vistrel
