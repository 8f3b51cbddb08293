// Not read yet: every entry reports no read, so the road passes this kind over.
#include "symbologies/linear/codabar/codabar_reader.h"

#include "engine/context.h"
#include "symbologies/linear/road/linear_decoder.h"

namespace vistrel {

int CodabarReadLine(EngineContext&, const int*, int, int) { return -1; }
int CodabarContinueLine(EngineContext&, const int*, int, int, uint8_t*) { return -1; }
int CodabarFinalCheck(EngineContext&) { return -1; }
int CodabarCopyResult(EngineContext&) { return 0; }

int LinearTryCodabar(EngineContext& ctx, int dir, int sense, int y, int x, LineDecodeState& state) {
    return LinearTryStandard(ctx, kKindCodabar, dir, sense, y, x, state, CodabarReadLine, CodabarContinueLine);
}

}  // namespace vistrel
