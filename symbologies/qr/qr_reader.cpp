#include "symbologies/qr/qr_reader.h"

#include "engine/context.h"
#include "symbologies/linear/linear_reader.h"

namespace vistrel {

int QrResetAndFindFinders(EngineContext& ctx) {
    ctx.Symbol.FailBits = 0;
    ctx.Linear.LinearFoundCount = 0;
    LinearImageReset(ctx);
    ctx.Qr.QrFinderCount = 0;
    return ctx.Qr.QrFinderCount;
}

int QrTryCandidates(EngineContext&, int, int, int, int) { return -1; }

}  // namespace vistrel
