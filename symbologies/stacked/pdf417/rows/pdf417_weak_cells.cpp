// Cells of the codeword matrix emptied so that later lines may read them again.
#include <algorithm>

#include "engine/context.h"
#include "symbologies/stacked/pdf417/pdf417_reader.h"

namespace vistrel {

void Pdf417DropWeakCells(EngineContext& ctx, int mode) {
    StackedWorkArea& w = ctx.Stacked;
    const Pdf417Symbol& s = w.Symbol;
    const int first = std::max(0, s.firstRow), end = std::min(s.firstRow + s.rows, kPdf417MaxRows);
    const int columns = std::min(s.columns, kPdf417MaxColumns);
    if (mode == 0) {
        for (int r = first; r < end; ++r)
            for (int c = 0; c < columns; ++c)
                if (w.Matrix[r][c].value >= 0 && w.Matrix[r][c].errorScore >= 800) w.Matrix[r][c] = Pdf417Cell{};
        return;
    }
    // The two highest error scores above 0, of equal scores the first in row order.
    for (int k = 0; k < 2; ++k) {
        Pdf417Cell* worst = nullptr;
        for (int r = first; r < end; ++r)
            for (int c = 0; c < columns; ++c) {
                Pdf417Cell& cell = w.Matrix[r][c];
                if (cell.value >= 0 && cell.errorScore > 0 && (!worst || cell.errorScore > worst->errorScore))
                    worst = &cell;
            }
        if (!worst) return;
        *worst = Pdf417Cell{};
    }
}

}  // namespace vistrel
