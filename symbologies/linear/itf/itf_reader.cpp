// Not read yet: every entry reports no read, so the road passes this kind over.
#include "symbologies/linear/itf/itf_reader.h"

#include "engine/context.h"
#include "symbologies/linear/road/linear_decoder.h"

namespace vistrel {

int ItfReadLine(EngineContext&, const int*, int, int) { return -1; }
int ItfContinueLine(EngineContext&, const int*, int, int, uint8_t*) { return -1; }
int ItfFinalCheck(EngineContext&) { return -1; }
int ItfCopyResult(EngineContext&) { return 0; }

int LinearTryItf(EngineContext& ctx, int dir, int sense, int y, int x, LineDecodeState& state) {
    return LinearTryStandard(ctx, kKindItf, dir, sense, y, x, state, ItfReadLine, ItfContinueLine);
}

}  // namespace vistrel
