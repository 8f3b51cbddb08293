#include "symbologies/qr/routes/qr_micro_candidates.h"

#include <algorithm>

#include "engine/context.h"
#include "symbologies/qr/routes/micro_qr_locate.h"
#include "symbologies/qr/routes/qr_candidates.h"

namespace vistrel {

int MicroQrTryCandidates(EngineContext& ctx, int finderCount) {
    QrWorkArea& qr = ctx.Qr;
    CurrentSymbol& s = ctx.Symbol;
    s.DataLength = -1;
    qr.QrCandidateRoute = 0;
    const int count = std::min(finderCount, kQrMaxFinderRecords);
    for (int i = 0; i < count; ++i) {
        if (!qr.QrCandidateFlags[i]) continue;
        s.SymbolModel = 2;
        qr.QrModelCopy = 2;
        s.FailBits = 0;
        s.EcLevel = -1;
        s.MaskPattern = -1;
        const int r = MicroQrDecodeCandidate(ctx, i);
        if (r != -1) {
            s.DataLength = r;
            s.CodeKindLetter = 'Q';
            if (ctx.Source.WorkRecord) (*ctx.Source.WorkRecord)[2] = 'Q';
            return 0;
        }
        s.FailBits |= kQrFailCandidateRejected;
    }
    return -1;
}

}  // namespace vistrel
