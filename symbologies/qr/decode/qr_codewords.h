// Codeword extraction and unmasking: the sampled module matrix is unmasked, its function
// modules set aside and its data modules read in the placement order of the symbol's model,
// eight at a time, into codewords in the block layout of the Reed-Solomon block loops.
#pragma once
#include <cstdint>

#include "engine/primitives/module_sampling.h"

namespace vistrel {

struct EngineContext;

// A module bit matrix: row r in 23 bytes, column 0 in the top bit of byte 0, 1 = dark.
using QrBitMatrix = uint8_t[kGridSide][kMatrixRowBytes];

constexpr int kQrTypeModel2 = 1;
constexpr int kQrTypeMicro = 2;

// Transposes the n x n matrix in place.
void QrTransposeMatrix(QrBitMatrix& m, int n);
// Copies rows 0..n-1 of `in` to `out` with the modules of mask pattern 0..7 inverted.
void QrUnmask(int mask, int n, QrBitMatrix& out, const QrBitMatrix& in);
// Marks the function modules of a Model 2 (type 1) or Micro QR (type 2) symbol in QrFunctionMap.
void QrBuildFunctionMap(EngineContext& ctx, int type, int version);
// Reads the data modules of the unmasked matrix into codewords (block layout); a codeword
// whose eight modules are all dark or all light in the sampled matrix is flagged. Returns
// the number of codewords; 0 for a version or level the tables do not hold.
int QrExtractCodewords(EngineContext& ctx, int type, int version, int level,
                       const QrBitMatrix& unmasked, uint8_t* out, const QrBitMatrix& sampled,
                       uint8_t* flags);
// The same with the QrFunctionMap already built, without flags.
int QrExtractCodewordsPlain(EngineContext& ctx, int type, int version, int level,
                            const QrBitMatrix& unmasked, uint8_t* out);
// Model 1 (n = 4v + 17): codewords in reading order, flagged when 0x00 or 0xFF;
// QrCodewordCount grows by one per codeword.
void QrExtractModel1Codewords(EngineContext& ctx, int n, const QrBitMatrix& unmasked,
                              uint8_t* out, uint8_t* flags);
// The same order without flags; QrCodewordCount is left alone.
void QrExtractModel1CodewordsPlain(EngineContext& ctx, int n, const QrBitMatrix& unmasked,
                                   uint8_t* out);

}  // namespace vistrel
