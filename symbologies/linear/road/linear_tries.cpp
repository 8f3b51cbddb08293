// The common LinearTry pattern of the decoders.
#include "engine/context.h"
#include "symbologies/linear/road/linear_decoder.h"
#include "symbologies/linear/road/symbol_extent.h"

namespace vistrel {

int LinearTryStandard(EngineContext& ctx, uint16_t kind, int dir, int sense, int y, int x,
                      LineDecodeState& state, ReadLineEntry read, ContinueLineEntry cont) {
    LinearWorkArea& lin = ctx.Linear;
    if (state.Continuing) {
        const int resume = std::min(state.ResumeIndex, state.ElementCount);
        uint8_t* kept = lin.LinearChars + std::min(state.KeptChars, kLinearCharsMax);
        lin.ReadResult = cont(ctx, state.Elements + resume, state.ElementCount - resume, resume, kept);
        return LinearSymbolExtentCont(ctx, kind, dir, sense, y, x, state);
    }
    lin.LinearCharCount = 0;
    lin.ReadResult = read(ctx, state.Elements, state.ElementCount, 1);
    return LinearSymbolExtent(ctx, kind, dir, sense, y, x, state);
}

}  // namespace vistrel
