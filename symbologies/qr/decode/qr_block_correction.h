// Block error correction of a QR Code or Micro QR symbol's extracted codewords. QR Code
// symbols use the codewords that sampled all dark or all light as erasures and, when that
// fails on a symbol sampled with local statistics, sample it once more by the block map
// and decode the blocks still wrong from the new codewords.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;

constexpr unsigned kQrFailCorrection = 0x800u;  // FailBits: error correction failed

// Correct QrCodewords of the current symbol (version and level of CurrentSymbol). 0 with
// the first data bit (byte, bit 7..0) written, or -1 with the cause in FailBits.
int QrCorrectModel1(EngineContext& ctx, uint8_t* codewords, int& firstByte, int& firstBit);
int QrCorrectModel2(EngineContext& ctx, uint8_t* codewords, int& firstByte, int& firstBit);
int MicroQrCorrect(EngineContext& ctx, uint8_t* codewords, int& firstByte, int& firstBit);

// The block loops with the re-sampling retry; 0 corrected, -1.
int QrCorrectBlocksModel1(EngineContext& ctx, uint8_t* codewords, uint8_t* flags);
int QrCorrectBlocksModel2(EngineContext& ctx, uint8_t* codewords, uint8_t* flags);
// After ModuleMatrix was sampled again: transposes it as the current reading did, unmasks
// and re-extracts it into `area` and decodes the blocks the first pass left uncorrected.
// model 0 Model 1, 1 Model 2.
int QrRetryResampledBlocks(EngineContext& ctx, int model, uint8_t* codewords, uint8_t* area);

// The single Micro QR block of M1..M4 (version 1..4) at EC level 0..2; M1 only detects.
int MicroQrCorrectBlocks(EngineContext& ctx, int version, int level, uint8_t* codewords);

}  // namespace vistrel
