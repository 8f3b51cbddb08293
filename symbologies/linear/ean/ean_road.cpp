#include "symbologies/linear/ean/ean_road.h"

#include <cstring>

#include "engine/context.h"
#include "symbologies/linear/ean/ean_reader.h"

namespace vistrel {

void EanLineReset(EngineContext& ctx) {
    EanClearAddOnVotes(ctx);
    ctx.Linear.Ean.AddOnSeen = 0;
}

void EanAreaReset(EngineContext& ctx) {
    EanState& ean = ctx.Linear.Ean;
    EanClearAddOnVotes(ctx);
    ean.KeptMainValid = 0;
}

void EanImageReset(EngineContext& ctx) {
    EanState& ean = ctx.Linear.Ean;
    EanClearAddOnVotes(ctx);
    ean.Votes.MainCount = 0;
    ean.Votes.MainDigits[0] = 0;
    ean.KeptMainValid = 0;
    ean.AddOnSeen = 0;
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
    if (ean.AddOnSeen == 1) {
        // An add-on seems to be there but was not read: keep the main code for the area's end.
        const int n = sym.DataLength < 13 ? sym.DataLength : 13;
        std::memcpy(ean.KeptMain, sym.SymbolData, n);
        ean.KeptMain[n] = 0;
        ean.KeptLetter = sym.CodeKindLetter;
        ean.KeptMainValid = 1;
        return 0;
    }
    return ean.AddOnSeen == 2 ? 0 : sym.DataLength;
}

int EanAreaResult(EngineContext& ctx, int result) {
    EanState& ean = ctx.Linear.Ean;
    if (ctx.Linear.AddOnSearch == 0) {
        ean.Votes.MainCount = 0;
        return result;
    }
    if (result <= 0 && ean.AddOnSeen == 1 && ean.KeptMainValid) {
        const int v = EanVoteMain(ctx, ean.KeptMain);
        if (v > 0) {
            ean.Votes.MainCount = 0;
            ctx.Symbol.CodeKindLetter = ean.KeptLetter;
            return v;
        }
    } else if (result <= 0) {
        if (ean.AddOnSeen == 2) ean.Votes.MainCount = 0;
    } else {
        ean.Votes.MainCount = 0;
    }
    return result;
}

}  // namespace vistrel
