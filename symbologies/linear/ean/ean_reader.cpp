// A symbol read in part on earlier lines is not continued yet: those entries report no read.
#include "symbologies/linear/ean/ean_reader.h"

#include "engine/context.h"
#include "symbologies/linear/road/linear_decoder.h"

namespace vistrel {

int EanContinueLine(EngineContext&, const int*, int, int, uint8_t*) { return -1; }
int EanBuildResult(EngineContext&) { return -1; }

int LinearTryEanUpc(EngineContext& ctx, int dir, int sense, int y, int x, LineDecodeState& state) {
    return LinearTryStandard(ctx, kKindEanUpc, dir, sense, y, x, state, EanReadLine, EanContinueLine);
}

}  // namespace vistrel
