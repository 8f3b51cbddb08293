// Not read yet: every entry reports no read, so the road passes this kind over.
#include "symbologies/linear/code39/code39_reader.h"

#include "engine/context.h"
#include "symbologies/linear/road/linear_decoder.h"

namespace vistrel {

int Code39ReadLine(EngineContext&, const int*, int, int) { return -1; }
int Code39ContinueLine(EngineContext&, const int*, int, int, uint8_t*) { return -1; }
int Code39FinalCheck(EngineContext&) { return -1; }
int Code39CopyResult(EngineContext&) { return 0; }

int LinearTryCode39(EngineContext& ctx, int dir, int sense, int y, int x, LineDecodeState& state) {
    return LinearTryStandard(ctx, kKindCode39, dir, sense, y, x, state, Code39ReadLine, Code39ContinueLine);
}

}  // namespace vistrel
