#include "symbologies/linear/ean/ean_road.h"

#include "engine/context.h"
#include "symbologies/linear/ean/ean_reader.h"

namespace vistrel {

void EanLineReset(EngineContext& ctx) {
    EanClearAddOnVotes(ctx);
    ctx.Linear.Ean.AddOnSeen = 0;
}

void EanAreaReset(EngineContext& ctx) { EanClearAddOnVotes(ctx); }

void EanImageReset(EngineContext& ctx) {
    EanClearAddOnVotes(ctx);
    ctx.Linear.Ean.AddOnSeen = 0;
}

int EanFinishRead(EngineContext& ctx) {
    LinearWorkArea& lin = ctx.Linear;
    EanState& ean = lin.Ean;
    CurrentSymbol& sym = ctx.Symbol;
    if (lin.AddOnSearch == 0) return sym.DataLength;
    if (ean.Votes.AddOnSelected >= 0) {
        sym.DataLength = EanAppendAddOn(ctx, sym.DataLength);
        EanClearAddOnVotes(ctx);
        return sym.DataLength;
    }
    // An add-on lies beside the symbol but is not voted in (yet): the main code alone would
    // lose its digits, so the sweep goes on and the code is not reported without them.
    return ean.AddOnSeen > 0 ? 0 : sym.DataLength;
}

}  // namespace vistrel
