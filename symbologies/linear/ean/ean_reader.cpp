// The LinearTry entry of EAN/UPC.
#include "symbologies/linear/ean/ean_reader.h"

#include "engine/context.h"
#include "symbologies/linear/road/line_checks.h"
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
        const int end = start + lin.SymbolElementCount + 1;
        const int n = t.Direction > 0 ? EanReadAddOn(ctx, list, count, end, 1, digits)
                                      : EanReadAddOn(ctx, list, count, start, -1, digits);
        // The quiet zone beyond the add-on must hold before its reading counts.
        if (n > 0 && !QuietZoneProfile(ctx, t.Direction > 0 ? 1 : 0, kKindEanUpc, state, t.Direction > 0 ? end : start + 1,
                                       t.Direction > 0 ? 1 - lin.ReadReversed : lin.ReadReversed, n))
            return 0;
        if (n > 0) EanVoteAddOn(ctx, digits, n);
    }
    return r;
}

int EanContinuedAddOn(EngineContext& ctx, const LineDecodeState& state, int end) {
    LinearWorkArea& lin = ctx.Linear;
    if (lin.AddOnSearch == 0 || lin.ReadReversed || !state.LineList) return 1;
    uint8_t digits[6];
    const int n = EanReadAddOn(ctx, state.LineList, state.LineCount, end, 1, digits);
    if (n <= 0) return 1;
    // The quiet zone beyond the add-on must hold before its reading counts.
    if (!QuietZoneProfile(ctx, 1, kKindEanUpc, state, end, 1, n)) return 0;
    EanVoteAddOn(ctx, digits, n);
    return 1;
}

}  // namespace vistrel
