#include "symbologies/stacked/stacked_reader.h"

#include "engine/context.h"
#include "symbologies/stacked/codewords/codeword_reader.h"
#include "symbologies/stacked/ecc/gf929.h"
#include "symbologies/stacked/micropdf417/rap_reader.h"

namespace vistrel {

void StackedEngineInit(EngineContext& ctx) {
    Gf929InitTables(ctx);
    Pdf417InitCodewordTables(ctx);
    MicroPdf417InitRapTables(ctx);
}

}  // namespace vistrel
