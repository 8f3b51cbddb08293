/*
 * Maps the modules of the mapping matrix to codeword bits and corrects the codewords block by
 * block. DmReadCodewords builds the placement map, or keeps the one of the same size, and gathers
 * DmRawCodewords through it. DmCorrectWithRetry then has DmCorrectBlocks fill DmDataCodewords, and
 * on failure samples and reads the modules once more. blockDone carries the progress from pass to
 * pass: -1 for an open block, else its number of corrected codewords.
 */
#include "symbologies/datamatrix/decode/dm_placement.h"

#include <cstring>

#include "engine/context.h"
#include "engine/primitives/reed_solomon.h"
#include "symbologies/datamatrix/grid/dm_sample.h"
#include "symbologies/datamatrix/grid/dm_symbol_tables.h"

namespace vistrel {

namespace {

// The placement of the Data Matrix standard's symbol character placement annex.
struct Placer {
    int16_t* map;
    int nrow, ncol;

    int16_t& At(int r, int c) { return map[r * kDmPlacementStride + c]; }
    void DmPlaceModule(int row, int col, int chr, int bit) {
        // A shape that sticks out at the top or left continues at the opposite edge, shifted by an
        // amount that depends on the size modulo 8. With 10 rows, row -1 becomes row 9 and the
        // column drops by 2.
        if (row < 0) {
            row += nrow;
            col += 4 - ((nrow + 4) % 8);
        }
        if (col < 0) {
            col += ncol;
            row += 4 - ((ncol + 4) % 8);
        }
        if (row < 0 || col < 0 || row >= nrow || col >= ncol) return;
        At(row, col) = static_cast<int16_t>(10 * chr + bit);
    }
    // The eight cells of the regular shape, with (row, col) as its lower right cell and bit 1, the
    // most significant, at the upper left.
    void DmPlaceUtah(int row, int col, int chr) {
        DmPlaceModule(row - 2, col - 2, chr, 1);
        DmPlaceModule(row - 2, col - 1, chr, 2);
        DmPlaceModule(row - 1, col - 2, chr, 3);
        DmPlaceModule(row - 1, col - 1, chr, 4);
        DmPlaceModule(row - 1, col, chr, 5);
        DmPlaceModule(row, col - 2, chr, 6);
        DmPlaceModule(row, col - 1, chr, 7);
        DmPlaceModule(row, col, chr, 8);
    }
    void Corner(const int (&cells)[8][2], int chr) {
        for (int b = 0; b < 8; ++b) DmPlaceModule(cells[b][0], cells[b][1], chr, b + 1);
    }
    void DmPlaceCorner1(int chr) {
        const int c[8][2] = {{nrow - 1, 0}, {nrow - 1, 1}, {nrow - 1, 2}, {0, ncol - 2},
                             {0, ncol - 1}, {1, ncol - 1}, {2, ncol - 1}, {3, ncol - 1}};
        Corner(c, chr);
    }
    void DmPlaceCorner2(int chr) {
        const int c[8][2] = {{nrow - 3, 0},     {nrow - 2, 0},     {nrow - 1, 0}, {0, ncol - 4},
                             {0, ncol - 3},     {0, ncol - 2},     {0, ncol - 1}, {1, ncol - 1}};
        Corner(c, chr);
    }
    void DmPlaceCorner3(int chr) {
        const int c[8][2] = {{nrow - 3, 0},     {nrow - 2, 0},     {nrow - 1, 0}, {0, ncol - 2},
                             {0, ncol - 1},     {1, ncol - 1},     {2, ncol - 1}, {3, ncol - 1}};
        Corner(c, chr);
    }
    void DmPlaceCorner4(int chr) {
        const int c[8][2] = {{nrow - 1, 0}, {nrow - 1, ncol - 1}, {0, ncol - 3}, {0, ncol - 2},
                             {0, ncol - 1}, {1, ncol - 3},        {1, ncol - 2}, {1, ncol - 1}};
        Corner(c, chr);
    }
    // Sweeps the matrix in diagonals, up to the right and then down to the left, numbering
    // codewords in the order they are placed. chr starts at 1, so an assigned cell holds at least
    // 11 and cannot be confused with 0 or the fixed pattern's 1. The corner tests come before each
    // upward sweep, because their cells must be taken before it passes.
    void Run() {
        int chr = 1, row = 4, col = 0;
        do {
            if (row == nrow && col == 0) DmPlaceCorner1(chr++);
            if (row == nrow - 2 && col == 0 && ncol % 4) DmPlaceCorner2(chr++);
            if (row == nrow - 2 && col == 0 && ncol % 8 == 4) DmPlaceCorner3(chr++);
            if (row == nrow + 4 && col == 2 && !(ncol % 8)) DmPlaceCorner4(chr++);
            do {
                // A cell that is already set belongs to an earlier codeword, so no new shape
                // starts there.
                if (row < nrow && col >= 0 && !At(row, col)) DmPlaceUtah(row, col, chr++);
                row -= 2, col += 2;
            } while (row >= 0 && col < ncol);
            row += 1, col += 3;
            do {
                if (row >= 0 && col < ncol && !At(row, col)) DmPlaceUtah(row, col, chr++);
                row += 2, col -= 2;
            } while (row < nrow && col >= 0);
            row += 3, col += 1;
        } while (row < nrow || col < ncol);
        // In sizes where the last cell stays free, it and its diagonal neighbour become dark fixed
        // modules. Their value 1 is below 10, so DmReadCodewords skips them.
        if (!At(nrow - 1, ncol - 1)) At(nrow - 1, ncol - 1) = At(nrow - 2, ncol - 2) = 1;
    }
};

}  // namespace

void DmPlaceModules(EngineContext& ctx) {
    DataMatrixWorkArea& dm = ctx.DataMatrix;
    const int nrow = ctx.Sampling.MappingRows, ncol = ctx.Sampling.MappingColumns;
    if (nrow <= 1 || ncol <= 1 || nrow > kDmPlacementStride || ncol > kDmPlacementStride) return;
    // The placement depends on the mapping size alone: a map already built for it is kept.
    if (dm.placedRows == nrow && dm.placedColumns == ncol) return;
    Placer p{dm.DmPlacementMap, nrow, ncol};
    // The sweep takes 0 as free, so leftovers of another size would block cells.
    for (int r = 0; r < nrow; ++r)
        for (int c = 0; c < ncol; ++c) p.At(r, c) = 0;
    p.Run();
    dm.placedRows = nrow, dm.placedColumns = ncol;
}

void DmReadCodewords(EngineContext& ctx) {
    DataMatrixWorkArea& dm = ctx.DataMatrix;
    const ModuleSamplingState& s = ctx.Sampling;
    DmPlaceModules(ctx);
    const int nrow = s.MappingRows, ncol = s.MappingColumns;
    // Cleared before the size test, so an unusable mapping size leaves zeros and not the codewords
    // of an earlier read. The loop below only sets bits and relies on this too.
    std::memset(dm.DmRawCodewords, 0, sizeof dm.DmRawCodewords);
    if (nrow <= 1 || ncol <= 1 || nrow > kDmPlacementStride || ncol > kDmPlacementStride) return;
    for (int r = 0; r < nrow; ++r)
        for (int c = 0; c < ncol; ++c) {
            const int v = dm.DmPlacementMap[r * kDmPlacementStride + c];
            if (v < 10) continue;
            // A map value of 23 is codeword 2, bit 3: index 1 and mask 0x20.
            const int index = v / 10 - 1;
            if (index >= kDmMaxCodewords) continue;
            if (s.MappingMatrix[r][c / 8] & (0x80 >> (c % 8)))
                dm.DmRawCodewords[index] |= static_cast<uint8_t>(0x80 >> (v % 10 - 1));
        }
}

int DmCorrectBlocks(EngineContext& ctx, bool rotatedChecks) {
    DataMatrixWorkArea& dm = ctx.DataMatrix;
    const int rows = dm.rows, columns = dm.columns;
    const int D = DmSymbolAttr(kDmAttrData, rows, columns), nb = DmSymbolAttr(kDmAttrBlocks, rows, columns);
    const int d = DmSymbolAttr(kDmAttrDataPerBlock, rows, columns), e = DmSymbolAttr(kDmAttrCheckPerBlock, rows, columns);
    if (D <= 0 || nb <= 0 || nb > kDmMaxBlocks || d <= 0 || e <= 0 || D + nb * e > kDmMaxCodewords) return -1;
    // On the last pass (the resampled modules, and for 144 x 144 the rotated layout) no later
    // pass keeps this one's corrected blocks: the first block that fails ends it.
    const bool lastPass = dm.DmSampleRetry == 1 && (rotatedChecks || rows != 144 || columns != 144);
    bool failed = false;
    for (int b = 0; b < nb; ++b) {
        // Corrected in an earlier pass: its data already stands in DmDataCodewords and is kept,
        // even if the raw codewords have been read anew since.
        if (dm.blockDone[b] != -1) continue;
        // With ten blocks, the last two hold one data codeword fewer than the others.
        const int dataLength = nb == 10 && b >= 8 ? d - 1 : d;
        const int length = dataLength + e;
        if (length > static_cast<int>(sizeof dm.Block / sizeof dm.Block[0])) return -1;
        // Blocks are interleaved: with nb = 10, block 3 takes codewords 3, 13, 23 and so on.
        for (int k = 0; k < dataLength; ++k) dm.Block[k] = dm.DmRawCodewords[b + k * nb];
        // In the rotated layout with ten blocks, block 8 finds its check codewords in column 0 and
        // block 9 in column 1.
        const int c = rotatedChecks ? (b + 2) % nb : b;
        for (int k = 0; k < e; ++k) dm.Block[dataLength + k] = dm.DmRawCodewords[D + c + k * nb];
        const int r = RsDecodeGf256(ctx, kRsTypeDataMatrix, e, length, dm.Block, 1);
        if (r < 0) {
            if (lastPass) return -1;
            // The remaining blocks are still tried, since each one corrected now is spared in the
            // next pass.
            failed = true;
            continue;
        }
        dm.blockDone[b] = r;
        for (int k = 0; k < dataLength; ++k) dm.DmDataCodewords[b + k * nb] = static_cast<uint8_t>(dm.Block[k]);
        for (int k = 0; k < e; ++k) dm.DmDataCodewords[D + c + k * nb] = static_cast<uint8_t>(dm.Block[dataLength + k]);
    }
    if (failed) return -1;
    int sum = 0;
    // The sum covers blocks corrected in earlier passes as well.
    for (int b = 0; b < nb; ++b) sum += dm.blockDone[b];
    return sum;
}

namespace {

// Some encoders place the check codewords of the 144 x 144 symbol's blocks rotated by two
// blocks; such a symbol is corrected in that layout when the standard one fails.
int CorrectEitherLayout(EngineContext& ctx) {
    const int r = DmCorrectBlocks(ctx, false);
    if (r >= 0 || ctx.DataMatrix.rows != 144 || ctx.DataMatrix.columns != 144) return r;
    // Takes up only the blocks that the standard layout left at -1.
    return DmCorrectBlocks(ctx, true);
}

}  // namespace

// Tells a correction failure from codewords that were corrected but did not decode; the caller
// tries a mended grid only for the former.
bool DmBlocksFailed(const EngineContext& ctx) {
    const DataMatrixWorkArea& dm = ctx.DataMatrix;
    const int nb = DmSymbolAttr(kDmAttrBlocks, dm.rows, dm.columns);
    for (int b = 0; b < nb && b < kDmMaxBlocks; ++b)
        if (dm.blockDone[b] == -1) return true;
    return false;
}

int DmCorrectWithRetry(EngineContext& ctx) {
    DataMatrixWorkArea& dm = ctx.DataMatrix;
    // Each call starts with all blocks open, as the modules may come from a different grid than
    // last time.
    for (int& b : dm.blockDone) b = -1;
    int r = CorrectEitherLayout(ctx);
    if (r < 0) {
        // DmSampleRetry stays 1 after the retry, so further calls for the same candidate get no
        // second sampling until the caller resets it.
        if (dm.DmSampleRetry == 1) return -1;
        dm.DmSampleRetry = 1;
        if (!DmSampleModules(ctx)) return -1;
        // The new samples reach the correction only through the raw codewords, so these are
        // gathered again first.
        DmReadCodewords(ctx);
        r = CorrectEitherLayout(ctx);
    }
    return r;
}

}  // namespace vistrel
