// Reed-Solomon decoding over GF(256), with or without erasures, in the QR field (0x11D) and
// the Data Matrix field (0x12D), and the QR block loops that cut a symbol's codewords into
// the blocks of its version table and correct them one by one.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;

constexpr int kRsTypeQr = 1;
constexpr int kRsTypeDataMatrix = 16;
constexpr int kRsMaxCheckWords = 68;  // error-correction codewords of a block, at most
constexpr int kRsMaxBlockLength = 255;
constexpr int kRsMaxErasures = 68;
constexpr int kQrMaxBlocks = 81;      // QR Model 2 version 40-H: 20 + 61 blocks

// Work area of the decoder and of the QR block loops, held in the engine context.
struct RsWorkArea {
    uint8_t Syndromes[kRsMaxCheckWords] = {};
    uint8_t Solution[kRsMaxCheckWords + 1] = {};  // error-locator coefficients, then error values
    uint8_t Matrix[kRsMaxCheckWords][kRsMaxCheckWords + 1] = {};
    int16_t ErasurePositions[kRsMaxErasures] = {};
    uint8_t ErasureLocator[kRsMaxErasures + 1] = {};  // coefficients of x^0 .. x^e
    int16_t Positions[kRsMaxCheckWords] = {};          // error positions, then erasure positions
    int16_t Block[kRsMaxBlockLength] = {};             // the block the QR loops decode
    int BlockCorrected[kQrMaxBlocks] = {};             // survives from a block loop to its retry
    uint8_t FailureCount = 0;
};

// Corrects one block in place: n codewords (data first), the last k of them check codewords;
// codeword j is the coefficient of x^(n-1-j). With erasures on, -1 marks an erased codeword.
// type 16 selects the Data Matrix field, anything else the QR field. Returns the number of
// corrected codewords (errors plus erasures), 0 for a clean block, -1 when it cannot be
// corrected (also for k outside 1..68, n outside k+1..255 or a value that is not a byte).
int RsDecodeGf256(EngineContext& ctx, int type, int k, int n, int16_t* block, int erasuresOff);

// The block loops over a symbol's codeword area (all blocks' data codewords block after block,
// then all blocks' check codewords in the same order) and its erasure-flag area of the same
// layout. They set TotalCodewords and record field 9, reset and add to QrCorrectedCount, and
// mark each corrected block. 0 when every block was corrected, else -1.
int QrModel1Blocks(EngineContext& ctx, int version, int level, uint8_t* codewords,
                   const uint8_t* flags);
int QrModel2Blocks(EngineContext& ctx, int version, int level, uint8_t* codewords,
                   const uint8_t* flags);
// After re-sampling: decodes each block the first pass left uncorrected from the
// re-extracted area (same layout) into the output area; 0 when every block is corrected.
int QrModel1BlocksRetry(EngineContext& ctx, int version, int level, uint8_t* out,
                        const uint8_t* reextracted);
int QrModel2BlocksRetry(EngineContext& ctx, int version, int level, uint8_t* out,
                        const uint8_t* reextracted);

}  // namespace vistrel
