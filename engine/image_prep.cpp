#include "engine/image_prep.h"

#include "engine/context.h"
#include "engine/mean_filter.h"
#include "engine/primitives/module_grid.h"
#include "engine/threshold_map.h"

namespace vistrel {

int PrepareImage(EngineContext& ctx) {
    const int window = ctx.Run.FilterWindow;
    // The copy was allocated with the work buffers; without it the image stays unfiltered.
    if (MeanFilterRadius(window) > 0 && UseFilteredCopy(ctx) == 0)
        BoxFilter(ctx, 0, ctx.Geometry.LastColumn, 0, ctx.Geometry.LastRow, window);
    BuildThresholdMap(ctx);
    ctx.Qr.QrFinderCount = 0;
    // Module centres not written by this area's grid builders must read as unset.
    ClearModuleGrid(ctx);
    return 1;
}

}  // namespace vistrel
