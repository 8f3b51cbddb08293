// The DataBar entry of the line sweep.
#include "symbologies/linear/databar/databar_reader.h"

#include <algorithm>
#include <cstring>

#include "engine/context.h"
#include "engine/primitives/scan_line.h"
#include "symbologies/linear/road/line_checks.h"
#include "symbologies/linear/road/linear_decoder.h"
#include "symbologies/linear/road/road_state.h"
#include "symbologies/linear/road/symbol_extent.h"

namespace vistrel {

int DataBarFinalCheck(EngineContext& ctx) {
    return ctx.Linear.DataBar.DataBarReadUnderWay == 0 && ctx.Symbol.CodeKindLetter == 'R' ? ctx.Symbol.DataLength
                                                                                           : -1;
}

namespace {

// After a line's read: a symbol assembled with a row out of order gives up the area (false);
// a complete one takes the reading direction of its line.
bool AssembledInOrder(EngineContext& ctx, int dir, int sense) {
    LinearWorkArea& lin = ctx.Linear;
    if (lin.ReadResult <= 0) return true;
    if (lin.DataBar.DataBarMode == 3 && !DataBarCheckRowOrder(ctx, dir)) {
        lin.Road.LinearAreaDone = 1;
        lin.ReadResult = -1;
        return false;
    }
    DataBarLineDirection(ctx, sense);
    return true;
}

}  // namespace

int LinearTryDataBar(EngineContext& ctx, int dir, int sense, int y, int x, LineDecodeState& state) {
    LinearWorkArea& lin = ctx.Linear;
    if (state.Continuing) {
        // An Expanded read under way: read on from the last character kept.
        const int resume = std::clamp(state.ResumeIndex, 0, state.ElementCount);
        lin.ElementsConsumed = 0;
        lin.ReadResult = DataBarContinueLine(ctx, state.Elements + resume, state.ElementCount - resume, resume,
                                             lin.LinearChars);
        if (!AssembledInOrder(ctx, dir, sense)) return 0;
        return LinearSymbolExtentCont(ctx, kKindDataBar, dir, sense, y, x, state);
    }
    // The symbol's pairs may begin well before the traced edge: the whole swept line is read.
    if (lin.DataBar.DataBarMode == 2) {
        // A Limited symbol begins at the traced edge (its guard bar): the read starts on the
        // space a few elements before it.
        if (state.LineList) {
            const int base = std::max(0, lin.LineStartElement - 4) & ~1;
            lin.LineStartElement = base;
            lin.ReadResult = DataBarLimitedReadLine(ctx, state.LineList + base, state.LineCount - base, 1);
        }
        if (lin.ReadResult > 0) return LinearSymbolExtent(ctx, kKindDataBar, dir, sense, y, x, state);
    }
    const int* list = state.LineList ? state.LineList : state.Elements;
    const int count = state.LineList ? state.LineCount : state.ElementCount;
    lin.LineStartElement = 0;
    lin.ReadResult = DataBarReadLine(ctx, list, count, 1);
    DataBarRecordRow(ctx, dir, sense, state.LineStartY, state.LineStartX, list, count, lin.LineStartElement + 1);
    if (lin.ReadResult <= 0 && state.SampleCount > 0 && lin.ScanGrey) {
        // A symbol printed up to the picture's edge loses its outer elements to the quiet-zone
        // rule of the edge extraction: the line is read once more with every edge kept.
        DataBarState& db = lin.DataBar;
        const int n = ExtractBorderLineEdges(ctx, kEdgesNoQuietZone, lin.ScanGrey.get(), state.SampleCount,
                                             lin.ScanGrey.size, PointOnImageBorder(ctx, state.LineStartY, state.LineStartX),
                                             lin.LineEndsAtBorder != 0, db.LineElements, kDataBarLineElements);
        if (n > 0 && n < kDataBarLineElements) {
            state.LineList = db.LineElements;
            state.LineCount = n;
            lin.LineStartElement = 0;
            lin.ReadResult = DataBarReadLine(ctx, db.LineElements, n, 1);
            DataBarRecordRow(ctx, dir, sense, state.LineStartY, state.LineStartX, db.LineElements, n,
                             lin.LineStartElement + 1);
        }
    }
    if (!AssembledInOrder(ctx, dir, sense)) return 0;
    return LinearSymbolExtent(ctx, kKindDataBar, dir, sense, y, x, state);
}

}  // namespace vistrel
