// GS1 DataBar Limited and the continuation of a symbol read in part are not read yet: those
// entries report no read.
#include "symbologies/linear/databar/databar_reader.h"

#include "engine/context.h"
#include "symbologies/linear/road/linear_decoder.h"

namespace vistrel {

int DataBarLimitedReadLine(EngineContext&, const int*, int, int) { return -1; }
int DataBarContinueLine(EngineContext&, const int*, int, int, uint8_t*) { return -1; }

int LinearTryDataBar(EngineContext& ctx, int dir, int sense, int y, int x, LineDecodeState& state) {
    return LinearTryStandard(ctx, kKindDataBar, dir, sense, y, x, state, DataBarReadLine,
                             DataBarContinueLine);
}

}  // namespace vistrel
