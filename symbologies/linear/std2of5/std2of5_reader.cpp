// Not read yet: every entry reports no read, so the road passes this kind over.
#include "symbologies/linear/std2of5/std2of5_reader.h"

#include "engine/context.h"
#include "symbologies/linear/road/linear_decoder.h"

namespace vistrel {

int Std2of5ReadLine(EngineContext&, const int*, int, int) { return -1; }
int Std2of5ContinueLine(EngineContext&, const int*, int, int, uint8_t*) { return -1; }
int Std2of5FinalCheck(EngineContext&) { return -1; }
int Std2of5CopyResult(EngineContext&) { return 0; }

int LinearTryStd2of5(EngineContext& ctx, int dir, int sense, int y, int x, LineDecodeState& state) {
    return LinearTryStandard(ctx, kKindStd2of5, dir, sense, y, x, state, Std2of5ReadLine, Std2of5ContinueLine);
}

}  // namespace vistrel
