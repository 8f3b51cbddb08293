/*
 * Screens scan lines by width ratios and merges codewords from repeated lines into the matrix,
 * where a reading replaces a cell only if neither its quality nor its error score is worse.
 */
#include "symbologies/stacked/micropdf417/micropdf417_reader.h"

#include <cstdint>

#include "engine/context.h"
#include "symbologies/stacked/codewords/codeword_reader.h"

namespace vistrel {

namespace {

int64_t Sum(const int* runs, int from, int to) {
    int64_t s = 0;
    for (int i = from; i <= to; ++i) s += runs[i];
    return s;
}

// Whether a * 128 / b (b > 0, truncated) lies in lo..hi.
bool RatioWithin(int64_t a, int64_t b, int lo, int hi) { return a * 128 >= lo * b && a * 128 < (hi + 1) * b; }

}  // namespace

int MicroPdf417PreTest(const int* runs, int count) {
    if (runs == nullptr || count < 21) return 0;
    const int64_t rap = Sum(runs, 1, 6), codeword = Sum(runs, 7, 14);
    // The nominal ratio is 17 * 128 / 10, about 217; 195..239 allows roughly a tenth either way.
    if (rap > 0 && RatioWithin(codeword, rap, 195, 239)) return 1;
    // Read from the right: a seven-element pattern, then the codeword one element on.
    const int64_t right = rap + runs[7], next = codeword - runs[7] + runs[15];
    // Eleven modules lower the nominal ratio to about 197.
    return right > 0 && RatioWithin(next, right, 178, 217) ? 1 : 0;
}

int MicroPdf417StoreCodeword(EngineContext& ctx, const Pdf417LineCodeword& record, int r, int r2) {
    int row = -1;
    // With r = 7 and r2 = 8, cluster 1 goes to row 7, cluster 2 to row 8, and cluster 0 is
    // dropped.
    if (r >= 0 && record.cluster == r % 3) row = r;
    else if (r2 >= 0 && record.cluster == r2 % 3) row = r2;
    if (row < 0 || row >= kPdf417MaxRows || record.column < 0 || record.column >= kPdf417MaxColumns)
        return -1;
    Pdf417Cell& cell = ctx.Stacked.Matrix[row][record.column];
    // The row is returned even when the old reading stays, so the caller still counts the codeword
    // and continues from that row.
    if (record.quality < cell.quality || cell.errorScore < record.errorScore) return row;
    cell.value = record.code;
    // Unclamped, -1 would wrap to 255 and outrank later readings.
    cell.quality = static_cast<uint8_t>(record.quality < 0 ? 0 : record.quality);
    cell.errorScore = record.errorScore;
    if (cell.readings < 255) ++cell.readings;
    cell.tentative = 0;
    cell.meanWidth = record.width;
    return row;
}

}  // namespace vistrel
