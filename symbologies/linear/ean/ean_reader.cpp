// The LinearTry entry of EAN/UPC.
#include "symbologies/linear/ean/ean_reader.h"

#include "engine/context.h"
#include "symbologies/linear/road/linear_decoder.h"
#include "symbologies/linear/road/road_state.h"

namespace vistrel {

int LinearTryEanUpc(EngineContext& ctx, int dir, int sense, int y, int x, LineDecodeState& state) {
    LinearWorkArea& lin = ctx.Linear;
    const int r = LinearTryStandard(ctx, kKindEanUpc, dir, sense, y, x, state, EanReadLine, EanContinueLine);
    if (lin.ReadResult > 0 && lin.AddOnSearch != 0 && !state.Continuing) {
        // The add-on lies after the main symbol's end guard, on the side the digits ran to.
        const EanTry& t = lin.Ean.Try;
        const int* list = state.LineList ? state.LineList : state.Elements;
        const int count = state.LineList ? state.LineCount : state.ElementCount;
        const int start = static_cast<int>(state.Elements - list) + t.StartOffset;
        uint8_t digits[6];
        const int n = t.Direction > 0
                          ? EanReadAddOn(ctx, list, count, start + lin.SymbolElementCount + 1, 1, digits)
                          : EanReadAddOn(ctx, list, count, start, -1, digits);
        if (n > 0) EanVoteAddOn(ctx, digits, n);
    }
    return r;
}

void EanContinuedAddOn(EngineContext& ctx, const int* list, int count, int end) {
    LinearWorkArea& lin = ctx.Linear;
    if (lin.AddOnSearch == 0 || lin.ReadReversed) return;
    uint8_t digits[6];
    const int n = EanReadAddOn(ctx, list, count, end, 1, digits);
    if (n > 0) EanVoteAddOn(ctx, digits, n);
}

}  // namespace vistrel
