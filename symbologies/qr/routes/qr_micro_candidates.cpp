#include "symbologies/qr/routes/qr_micro_candidates.h"

#include <algorithm>

#include "engine/context.h"
#include "symbologies/qr/routes/micro_qr_locate.h"
#include "symbologies/qr/routes/qr_candidates.h"

namespace vistrel {

namespace {

// One finder record tried as a Micro QR symbol; 0 when it decoded.
int TryMicroQrRecord(EngineContext& ctx, int i) {
    CurrentSymbol& s = ctx.Symbol;
    s.SymbolModel = 2;
    ctx.Qr.QrModelCopy = 2;
    s.FailBits = 0;
    s.EcLevel = -1;
    s.MaskPattern = -1;
    const int r = MicroQrDecodeCandidate(ctx, i);
    if (r == -1) {
        s.FailBits |= kQrFailCandidateRejected;
        return -1;
    }
    s.DataLength = r;
    s.CodeKindLetter = 'Q';
    if (ctx.Source.WorkRecord) (*ctx.Source.WorkRecord)[2] = 'Q';
    return 0;
}

}  // namespace

int MicroQrTryCandidates(EngineContext& ctx, int finderCount) {
    QrWorkArea& qr = ctx.Qr;
    ctx.Symbol.DataLength = -1;
    qr.QrCandidateRoute = 0;
    const int count = std::min(finderCount, kQrMaxFinderRecords);
    int first = 0;
    while (first < count && !qr.QrCandidateFlags[first]) ++first;
    if (first == count) return -1;
    // The run's candidate is its first flagged record.
    if (TryMicroQrRecord(ctx, first) == 0) return 0;
    // When that is not the symbol, the later records are tried too: a symbol whose finder
    // is not the first record found reads only so.
    for (int i = first + 1; i < count; ++i)
        if (qr.QrCandidateFlags[i] && TryMicroQrRecord(ctx, i) == 0) return 0;
    return -1;
}

}  // namespace vistrel
