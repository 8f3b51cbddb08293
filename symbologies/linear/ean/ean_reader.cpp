// Not read yet: every entry reports no read, so the road passes EAN/UPC over.
#include "symbologies/linear/ean/ean_reader.h"

#include "engine/context.h"
#include "symbologies/linear/road/linear_decoder.h"

namespace vistrel {

int EanReadLine(EngineContext&, const int*, int, int) { return -1; }
int EanContinueLine(EngineContext&, const int*, int, int, uint8_t*) { return -1; }
int EanBuildResult(EngineContext&) { return 0; }
int EanReadAddOn(EngineContext&, const int*, int, int, int, uint8_t*) { return -1; }

int LinearTryEanUpc(EngineContext& ctx, int dir, int sense, int y, int x, LineDecodeState& state) {
    return LinearTryStandard(ctx, kKindEanUpc, dir, sense, y, x, state, EanReadLine, EanContinueLine);
}

}  // namespace vistrel
