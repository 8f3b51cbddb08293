#include "symbologies/stacked/stacked_reader.h"

#include "engine/context.h"
#include "symbologies/stacked/codewords/codeword_reader.h"
#include "symbologies/stacked/ecc/gf929.h"

namespace vistrel {

void StackedEngineInit(EngineContext& ctx) {
    Gf929InitTables(ctx);
    Pdf417InitCodewordTables(ctx);
}

void StackedImageReset(EngineContext& ctx) {
    ctx.Stacked.Pdf.ResetPending = 1;
    ctx.Stacked.Pdf.SymbolLocated = 0;
    ctx.Stacked.Reader.StackedCandidateSeen = 0;
}

void StackedAreaReset(EngineContext& ctx) { ctx.Stacked.Pdf.SymbolLocated = 0; }

}  // namespace vistrel
