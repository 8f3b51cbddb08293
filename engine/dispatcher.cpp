#include "engine/dispatcher.h"

#include "engine/area_search.h"
#include "engine/context.h"
#include "engine/image_prep.h"
#include "symbologies/datamatrix/dm_reader.h"
#include "symbologies/linear/linear_reader.h"
#include "symbologies/linear/multibar.h"
#include "symbologies/qr/qr_reader.h"

namespace vistrel {

ReaderEntries DefaultReaderEntries() {
    return ReaderEntries{QrResetAndFindFinders, QrTryCandidates, AreaSearch, ReadLinearStacked,
                         ReadDataMatrix};
}

int ClearRegionBox(EngineContext& ctx) {
    for (int& v : ctx.Blocks.RegionBox) v = 0;
    return 0;
}

uint32_t DecodeArea(EngineContext& ctx) {
    LinearEngineInit(ctx);
    AreaSearchDefaults(ctx);
    ctx.Symbol.SymbolData[0] = 0;
    PrepareImage(ctx);
    ClearRegionBox(ctx);
    ctx.Trace.StopWord = 0;
    ctx.Linear.PendingComponentFlag = 0;
    DispatchSymbologies(ctx);
    const int area = ctx.Run.CurrentArea;
    if (ctx.Symbol.Orientation != 2)
        ctx.Status.SummaryWord[area] |= static_cast<uint32_t>(ctx.Symbol.Orientation) * kSumMirrored;
    return ctx.Status.SummaryWord[area];
}

int DispatchSymbologies(EngineContext& ctx) {
    ReaderEntries& readers = ctx.Readers;
    const ImageGeometry& g = ctx.Geometry;
    const uint16_t mask = ctx.Run.SymbologyMask;
    ctx.Symbol.Orientation = 0;
    ctx.Symbol.SymbolSize = 0;

    int r = -1;
    const int finders = readers.QrResetAndFindFinders(ctx);
    bool decoded = false;
    if (finders > 0) {
        r = readers.QrTryCandidates(ctx, 1, g.LastColumn, 1, g.LastRow);
        decoded = r != -1;
    }
    if (!decoded) {
        if ((mask & 0xDE) == 0) return -1;
        readers.AreaSearch(ctx);
        r = -1;
        bool handed = false;
        for (int i = 0; i < ctx.Blocks.RegionCount; ++i) {
            RegionBoundingBox(ctx, i);
            const int* box = ctx.Blocks.RegionBox;
            // The box holds left, top, right + 1, top, right + 1, bottom + 1, left, bottom + 1.
            const int x0 = box[0] * g.BlockSize, x1 = box[2] * g.BlockSize;
            const int y0 = box[1] * g.BlockSize, y1 = box[5] * g.BlockSize;
            if (x0 < 0 || x1 > g.LastColumn || y0 < 0 || y1 > g.LastRow) continue;
            handed = true;
            if (mask & 0xC6) {
                r = readers.ReadLinearStacked(ctx, x0, x1, y0, y1, i);
                if (ctx.Trace.StopWord || r == 0) break;
            }
            if (mask & 0x10) {
                r = readers.ReadDataMatrix(ctx, x0, x1, y0, y1);
                if (r == 0) break;
            }
        }
        // A small, tightly cropped linear or PDF417 symbol may leave no region at all:
        // the linear and stacked driver then scans the whole area once.
        if (!handed && (mask & 0xC6) && !ctx.Trace.StopWord && g.LastColumn >= 7 && g.LastRow >= 7)
            r = readers.ReadLinearStacked(ctx, 0, g.LastColumn, 0, g.LastRow, -1);
        // An image of a few blocks a side yields no region clear of the last block row and
        // column, so no symbol in it could ever be read: the matrix reader, which needs no
        // region of its own, then searches the whole area once (when it has room for 8 modules).
        if (!handed && r != 0 && (mask & 0x10) && !ctx.Trace.StopWord && g.LastColumn >= 7 && g.LastRow >= 7)
            r = readers.ReadDataMatrix(ctx, 0, g.LastColumn, 0, g.LastRow);
    }
    if (ctx.Trace.StopWord) return r;
    if (r == 0 && ctx.Linear.MultiBarCount != 0 && ctx.Linear.Found.AssignedCount > 0) JoinMultiBarResults(ctx);
    return r;
}

}  // namespace vistrel
