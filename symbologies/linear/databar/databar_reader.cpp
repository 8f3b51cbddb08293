// Not read yet: every entry reports no read, so the road passes GS1 DataBar over.
#include "symbologies/linear/databar/databar_reader.h"

#include "engine/context.h"
#include "symbologies/linear/road/linear_decoder.h"

namespace vistrel {

int DataBarReadLine(EngineContext&, const int*, int, int) { return -1; }
int DataBarLimitedReadLine(EngineContext&, const int*, int, int) { return -1; }
int DataBarContinueLine(EngineContext&, const int*, int, int, uint8_t*) { return -1; }

int LinearTryDataBar(EngineContext& ctx, int dir, int sense, int y, int x, LineDecodeState& state) {
    return LinearTryStandard(ctx, kKindDataBar, dir, sense, y, x, state, DataBarReadLine,
                             DataBarContinueLine);
}

}  // namespace vistrel
