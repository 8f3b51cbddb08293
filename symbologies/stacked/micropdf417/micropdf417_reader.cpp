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

}  // namespace

int MicroPdf417PreTest(const int* runs, int count) {
    if (runs == nullptr || count < 21) return 0;
    const int64_t rap = Sum(runs, 1, 6);
    if (rap > 0) {
        const int64_t ratio = Sum(runs, 7, 14) * 128 / rap;
        if (ratio >= 195 && ratio <= 239) return 1;
    }
    const int64_t right = Sum(runs, 1, 7);
    if (right > 0) {
        const int64_t ratio = Sum(runs, 8, 15) * 128 / right;
        if (ratio >= 178 && ratio <= 217) return 1;
    }
    return 0;
}

int MicroPdf417StoreCodeword(EngineContext& ctx, const Pdf417LineCodeword& record, int r, int r2) {
    int row = -1;
    if (r >= 0 && record.cluster == r % 3) row = r;
    else if (r2 >= 0 && record.cluster == r2 % 3) row = r2;
    if (row < 0 || row >= kPdf417MaxRows || record.column < 0 || record.column >= kPdf417MaxColumns)
        return -1;
    Pdf417Cell& cell = ctx.Stacked.Matrix[row][record.column];
    if (record.quality < cell.quality || cell.errorScore < record.errorScore) return row;
    cell.value = record.code;
    cell.quality = static_cast<uint8_t>(record.quality < 0 ? 0 : record.quality);
    cell.errorScore = record.errorScore;
    if (cell.readings < 255) ++cell.readings;
    cell.tentative = 0;
    cell.meanWidth = record.width;
    return row;
}

}  // namespace vistrel
