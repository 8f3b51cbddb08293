/*
 * Prepares the shared engine state for linear and stacked reading, then turns the outcome of an
 * area search into the caller's data and record. LinearEngineInit sets up the current image's rows
 * and limits and builds the constant tables on its first run. LinearImageReset drops what an
 * earlier image left behind, and ReadLinearStacked publishes the length, letter and bytes that
 * LinearReadArea leaves in the context.
 */
#include "symbologies/linear/linear_reader.h"

#include <algorithm>
#include <cstring>

#include "engine/context.h"
#include "engine/primitives/fixed_trig.h"
#include "symbologies/linear/databar/databar_reader.h"
#include "symbologies/linear/ean/ean_road.h"
#include "symbologies/linear/road/linear_driver.h"
#include "symbologies/linear/road/swept_lines.h"
#include "symbologies/stacked/stacked_reader.h"

namespace vistrel {

void LinearEngineInit(EngineContext& ctx) {
    ImageGeometry& g = ctx.Geometry;
    LinearWorkArea& lin = ctx.Linear;
    const size_t rows = static_cast<size_t>(g.ImageHeight) + 1;
    // The table holds one entry more than there are rows; the copy is skipped unless the working
    // table can take them all.
    if (g.ImageRows && g.WorkingRows && g.WorkingRows.size >= rows)
        std::copy(g.ImageRows.get(), g.ImageRows.get() + rows, g.WorkingRows.get());
    lin.LinearScanRowLimits[0] = 1;
    lin.LinearScanRowLimits[1] = g.ImageHeight - 1;
    // For a height of 480 the limits are 1 and 479, and the centre row is (479 - 1) / 2 = 239.
    lin.Road.ImageCentreRow = (lin.LinearScanRowLimits[1] - 1) / 2;
    lin.Road.CentreRowOffset = 20;
    lin.Road.LinearCandidateSeen = 0;
    ctx.Stacked.Reader.StackedCandidateSeen = 0;
    lin.LinearAreaActive = 0;
    lin.LinearLineKind = 2;
    ctx.Stacked.StackedEdgeFloor = 256;
    // The area's image is set: lines kept from the last one no longer hold.
    ClearSweptLines(ctx);
    // The trigonometry, GF(929) and codeword key tables depend on nothing but constants:
    // built once per control instead of before every area.
    if (!ctx.Stacked.TablesBuilt) {
        FixedTrigInit(ctx);
        StackedEngineInit(ctx);
        ctx.Stacked.TablesBuilt = 1;
    }
}

void LinearImageReset(EngineContext& ctx) {
    LinearWorkArea& lin = ctx.Linear;
    lin.Road.TriedMapStale = 1;
    lin.Road.LinearCandidateSeen = 0;
    lin.LinearLineKind = 2;
    lin.Road.TrackedRowCount = 0;
    // AssignedData points into the slots of Found, so it is cleared together with the counts
    // below.
    for (auto& e : lin.MultiBar) {
        e.AssignedLength = 0;
        e.AssignedData = nullptr;
    }
    lin.Found.Count = 0;
    lin.Found.AssignedCount = 0;
    if (lin.VisitedRuns) std::memset(lin.VisitedRuns.get(), 0, lin.VisitedRuns.size);
    bool shortInterleaved = false;
    for (int i = 0; i < lin.MultiBarCount; ++i)
        if (lin.MultiBar[i].Letter == 'I' && lin.MultiBar[i].MinLength == 2) shortInterleaved = true;
    // Two-digit data are accepted only when a list entry has minimum 2 or the mask holds 0x800
    // alone; otherwise the minimum is 4. The list and mask must therefore be set before this
    // reset.
    if (lin.LinearEnableMaskCopy == 0x800) shortInterleaved = true;
    lin.MinInterleavedLength = shortInterleaved ? 2 : 4;
    lin.MinCodabarLength = 3;
    EanImageReset(ctx);
    DataBarImageReset(ctx);
    ctx.DataMatrix.ClearVisitedMaps = 1;
    StackedImageReset(ctx);
}

int ReadLinearStacked(EngineContext& ctx, int x0, int x1, int y0, int y1, int region) {
    int n = LinearReadArea(ctx, region, x0, x1, y0, y1);
    SymbolInfo* record = ctx.Source.WorkRecord;
    // A failed read stores 0, never a negative length.
    ctx.Symbol.DataLength = std::max(n, 0);
    if (record) (*record)[11] = std::max(n, 0);
    if (n <= 0) return -1;
    const char letter = ctx.Symbol.CodeKindLetter;
    // For these letters the length comes from the Code 128 state, which the test above has not
    // checked; the clamp below bounds it and leaves room for the 0 byte.
    if (letter == 'K' || letter == 'W') n = ctx.Linear.Code128.DataLength;
    n = std::clamp(n, 0, kDataBufferSize - 1);
    ctx.Symbol.DataLength = n;
    ctx.Symbol.MaskPattern = 255;
    if (ctx.Source.DataOut) {
        std::memcpy(ctx.Source.DataOut, ctx.Symbol.SymbolData, static_cast<size_t>(n));
        ctx.Source.DataOut[n] = 0;
    }
    if (record) {
        (*record)[11] = n;
        (*record)[2] = letter;
    }
    return 0;
}

}  // namespace vistrel
