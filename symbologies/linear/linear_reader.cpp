#include "symbologies/linear/linear_reader.h"

#include <algorithm>
#include <cstring>

#include "engine/context.h"
#include "engine/primitives/fixed_trig.h"
#include "symbologies/stacked/stacked_reader.h"

namespace vistrel {

void LinearEngineInit(EngineContext& ctx) {
    ImageGeometry& g = ctx.Geometry;
    const size_t rows = static_cast<size_t>(g.ImageHeight) + 1;
    if (g.ImageRows && g.WorkingRows && g.WorkingRows.size >= rows)
        std::copy(g.ImageRows.get(), g.ImageRows.get() + rows, g.WorkingRows.get());
    ctx.Linear.LinearScanRowLimits[0] = 1;
    ctx.Linear.LinearScanRowLimits[1] = g.ImageHeight - 1;
    ctx.Linear.CentreLine = g.ImageHeight / 2;
    FixedTrigInit(ctx);
    StackedEngineInit(ctx);
}

void LinearImageReset(EngineContext& ctx) {
    LinearWorkArea& lin = ctx.Linear;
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
    if (lin.LinearEnableMaskCopy == 0x800) shortInterleaved = true;
    lin.MinInterleavedLength = shortInterleaved ? 2 : 4;
    lin.MinCodabarLength = 3;
    ctx.DataMatrix.ClearVisitedMaps = 1;
}

int ReadLinearStacked(EngineContext&, int, int, int, int, int) { return -1; }

}  // namespace vistrel
