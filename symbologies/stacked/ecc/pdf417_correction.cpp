/*
 * Flattens a symbol's matrix rows into a list, corrects the list and, as a separate step, writes
 * it back. Correction alone leaves the matrix unchanged: the caller scatters the shared
 * CodewordList before another gather overwrites it.
 */
#include "symbologies/stacked/ecc/pdf417_correction.h"

#include "engine/context.h"
#include "symbologies/stacked/ecc/gf929.h"

namespace vistrel {
namespace {

bool ShapeInside(const Pdf417Symbol& s) {
    return s.rows > 0 && s.columns > 0 && s.columns <= kPdf417MaxColumns && s.firstRow >= 0 &&
           s.firstRow + s.rows <= kPdf417MaxRows;
}

}  // namespace

int Pdf417GatherCodewords(EngineContext& ctx, const Pdf417Symbol& s, int16_t* list) {
    if (s.rows <= 0) return 0;
    if (!ShapeInside(s) || s.rows * s.columns > kGf929) return -1;
    int n = 0;
    // Row by row, so the last cell becomes the coefficient of x^0; with 4 columns, column 1 of the
    // third row lands at index 2 * 4 + 1 = 9.
    for (int r = s.firstRow; r < s.firstRow + s.rows; ++r)
        for (int c = 0; c < s.columns; ++c) list[n++] = ctx.Stacked.Matrix[r][c].value;
    return n;
}

int Pdf417ScatterCodewords(EngineContext& ctx, const Pdf417Symbol& s, const int16_t* list) {
    if (!ShapeInside(s) || s.rows * s.columns > kGf929) return 0;
    int n = 0;
    // Only value changes; quality and errorScore still describe the scanned reading.
    for (int r = s.firstRow; r < s.firstRow + s.rows; ++r)
        for (int c = 0; c < s.columns; ++c) ctx.Stacked.Matrix[r][c].value = list[n++];
    return n;
}

int Pdf417CorrectErrors(EngineContext& ctx, const Pdf417Symbol& s) {
    const int count = Pdf417GatherCodewords(ctx, s, ctx.Stacked.CodewordList);
    // A refused shape (-1) also ends here as 0, with FailBits unchanged.
    if (count <= 0) return 0;
    // ecLevel holds the level of PDF417 and the check-codeword count of the other variants.
    if (Gf929Decode(ctx, s.variant, s.ecLevel, count, ctx.Stacked.CodewordList) < 0) {
        ctx.Symbol.FailBits |= kFailBitCorrection;
        return 0;
    }
    return 1;
}

}  // namespace vistrel
