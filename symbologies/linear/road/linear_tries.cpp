// The common LinearTry pattern of the decoders.
#include <algorithm>

#include "engine/context.h"
#include "symbologies/linear/road/linear_decoder.h"
#include "symbologies/linear/road/symbol_extent.h"

namespace vistrel {

// Runs one decoder on a line, either afresh or from where an earlier read of it stopped, and
// passes the result to the matching extent step.
int LinearTryStandard(EngineContext& ctx, uint16_t kind, int dir, int sense, int y, int x,
                      LineDecodeState& state, ReadLineEntry read, ContinueLineEntry cont) {
    LinearWorkArea& lin = ctx.Linear;
    if (state.Continuing) {
        const int resume = std::clamp(state.ResumeIndex, 0, state.ElementCount);
        lin.LinearCharCount = std::clamp(state.KeptChars, 0, kLinearCharsMax);
        lin.ElementsConsumed = 0;
        // The decoder sees only the elements from resume on and appends after the kept characters,
        // so LinearCharCount must be set before its output address is formed.
        lin.ReadResult = cont(ctx, state.Elements + resume, state.ElementCount - resume, resume,
                              lin.LinearChars + lin.LinearCharCount);
        return LinearSymbolExtentCont(ctx, kind, dir, sense, y, x, state);
    }
    lin.LinearCharCount = 0;
    lin.ReadResult = read(ctx, state.Elements, state.ElementCount, 1);
    return LinearSymbolExtent(ctx, kind, dir, sense, y, x, state);
}

}  // namespace vistrel
