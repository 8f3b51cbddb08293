// QR Code constant tables; the engine context holds a copy of each.
#pragma once
#include <cstdint>

namespace vistrel {

constexpr int kQrModel1VersionCount = 22;
constexpr int kQrModel2VersionCount = 40;
constexpr int kMicroQrVersionRows = 22;

// BCH(15,5) format words (generator 0x537) of each 5-bit format value, masked per model.
extern const uint16_t QrFinderFormatWordsModel1[32];  // XOR 0x2825
extern const uint16_t QrFinderFormatWordsModel2[32];  // XOR 0x5412
// Per-version block layouts (row layouts with the Reed-Solomon decoder and block correction).
extern const int16_t QrModel1Versions[kQrModel1VersionCount][17];
extern const int16_t QrModel2Versions[kQrModel2VersionCount][33];
extern const int16_t MicroQrVersions[kMicroQrVersionRows][13];
// Symbol size 4v + 17, then the alignment-pattern centre rows/columns, 0-terminated.
extern const int QrAlignmentTable[41][9];

}  // namespace vistrel
