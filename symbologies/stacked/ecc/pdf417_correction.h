// Moving the codeword matrix of the symbol being read into a list, correcting it over
// GF(929) and writing it back.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;
struct Pdf417Symbol;
struct Pdf417Cell;

constexpr uint32_t kFailBitCorrection = 0x800;

// Copies rows firstRow .. firstRow + rows - 1, columns 0 .. columns - 1 into list; returns
// the count, 0 without rows, -1 when the cells would not fit a list of kGf929 entries or
// lie outside the matrix.
int Pdf417GatherCodewords(EngineContext& ctx, const Pdf417Symbol& s, int16_t* list);
// Writes the list back into the same cells; returns rows x columns (0 for a bad shape).
int Pdf417ScatterCodewords(EngineContext& ctx, const Pdf417Symbol& s, const int16_t* list);
// Gathers into the work area's codeword list and corrects it: 1 corrected or clean, 0 not
// (0x800 in FailBits when the decoder failed).
int Pdf417CorrectErrors(EngineContext& ctx, const Pdf417Symbol& s);

}  // namespace vistrel
