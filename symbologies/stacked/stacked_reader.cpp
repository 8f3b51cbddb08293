/*
 * Fills the lookup tables the stacked readers need, and clears their progress at two scopes: an
 * image reset also requests fresh PDF417 state, while a region reset reopens PDF417 detection and
 * clears composite state.
 */
#include "symbologies/stacked/stacked_reader.h"

#include "engine/context.h"
#include "symbologies/stacked/composite/composite_join.h"
#include "symbologies/stacked/ecc/gf929.h"
#include "symbologies/stacked/micropdf417/patterns/rap_reader.h"

namespace vistrel {

void StackedEngineInit(EngineContext& ctx) {
    Gf929InitTables(ctx);
    MicroPdf417InitRapTables(ctx);
}

void StackedImageReset(EngineContext& ctx) {
    ctx.Stacked.Pdf.ResetPending = 1;
    ctx.Stacked.Pdf.SymbolLocated = 0;
    ctx.Stacked.Reader.StackedCandidateSeen = 0;
}

void StackedAreaReset(EngineContext& ctx) {
    ctx.Stacked.Pdf.SymbolLocated = 0;
    CompositeAreaReset(ctx);
}

}  // namespace vistrel
