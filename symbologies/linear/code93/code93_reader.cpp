// Not read yet: every entry reports no read, so the road passes this kind over.
#include "symbologies/linear/code93/code93_reader.h"

#include "engine/context.h"
#include "symbologies/linear/road/linear_decoder.h"

namespace vistrel {

int Code93ReadLine(EngineContext&, const int*, int, int) { return -1; }
int Code93ContinueLine(EngineContext&, const int*, int, int, uint8_t*) { return -1; }
int Code93FinalCheck(EngineContext&) { return -1; }
int Code93CopyResult(EngineContext&) { return 0; }

int LinearTryCode93(EngineContext& ctx, int dir, int sense, int y, int x, LineDecodeState& state) {
    return LinearTryStandard(ctx, kKindCode93, dir, sense, y, x, state, Code93ReadLine, Code93ContinueLine);
}

}  // namespace vistrel
