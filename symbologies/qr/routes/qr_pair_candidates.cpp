// Two-finder candidates: every flagged pair of finder records, checked by the two-finder
// fallback and decoded by the route of its model.
#include "symbologies/qr/routes/qr_pair_candidates.h"

#include <algorithm>
#include <cstdlib>

#include "engine/context.h"
#include "symbologies/qr/routes/qr_candidates.h"
#include "symbologies/qr/decode/qr_join.h"
#include "symbologies/qr/routes/qr_two_finder.h"

namespace vistrel {

namespace {

constexpr int kMinimumPairOffset = 320;  // 10 pixels in x or in y

// Steps of one pair; true when a symbol was decoded and reported, false to go on with the
// next pair (also after a part of a structured-append set still being joined).
bool TryPair(EngineContext& ctx, int i, int j, QrCandidateWork& work) {
    QrWorkArea& qr = ctx.Qr;
    CurrentSymbol& sym = ctx.Symbol;
    const int index[2] = {i, j};
    for (int n = 0; n < 2; ++n) {
        const QrFinderRecord& r = qr.QrFinderRecords[index[n]];
        qr.QrCandidateCentres[n] = {r.X, r.Y};
        qr.QrCandidateSizes[n] = r.Size;
        qr.QrFinderUsable[n] = 1;
    }
    sym.EcLevel = -1;
    sym.MaskPattern = -1;
    sym.FailBits = 0;

    const bool joinMode = ctx.Run.RunQRJoinMode == 1;
    ++work.Checks;
    if (QrTwoFinderCandidate(ctx) < 0) {
        if (!joinMode)
            for (int n = 0; n < 2; ++n)
                if (qr.QrFinderUsable[n] == 0) qr.QrCandidateFlags[index[n]] = 0;
        return false;
    }
    int length;
    ++work.GridBuilds;
    if (sym.SymbolModel == 0) {
        length = QrDecodeModel1(ctx);
    } else if (sym.SymbolModel == 1) {
        length = QrDecodePairModel2(ctx);
    } else {
        sym.FailBits |= kQrFailCandidateRejected;
        return false;
    }
    if (length < 0) return false;

    sym.DataLength = length;
    for (int n = 0; n < 2; ++n) qr.QrCandidateFlags[index[n]] = 0;
    if (QrJoinParts(ctx) != 0) sym.CodeKindLetter = 'Q';
    else sym.CodeKindLetter = joinMode ? 'Q' : 'S';
    if (joinMode && qr.AppendHeader.HeaderFlag && qr.Join.State != kJoinJoined) return false;
    if (ctx.Source.WorkRecord) (*ctx.Source.WorkRecord)[2] = sym.CodeKindLetter;
    return true;
}

}  // namespace

int QrTryFinderPairs(EngineContext& ctx, int finderCount) {
    QrWorkArea& qr = ctx.Qr;
    ctx.Symbol.DataLength = -1;
    qr.QrCandidateRoute = 1;
    const int count = std::min(finderCount, kQrMaxFinderRecords);
    const uint8_t* flags = qr.QrCandidateFlags;
    // Once the first record loses its flag, the rest of its loop is skipped. The loop ends
    // when its work is exhausted.
    QrCandidateWork work;
    for (int i = 0; i + 1 < count; ++i) {
        for (int j = i + 1; j < count && flags[i]; ++j) {
            if (!flags[j]) continue;
            const QrFinderRecord& a = qr.QrFinderRecords[i];
            const QrFinderRecord& b = qr.QrFinderRecords[j];
            if (std::abs(int64_t{a.X} - b.X) < kMinimumPairOffset &&
                std::abs(int64_t{a.Y} - b.Y) < kMinimumPairOffset)
                continue;
            if (TryPair(ctx, i, j, work)) return 0;
            if (work.Exhausted()) return -1;
        }
    }
    return -1;
}

int QrTwoFinderCandidate(EngineContext& ctx) {
    ctx.Qr.QrRefineUnsettled = 0;
    uint16_t& mask = ctx.Run.SymbologyMask;
    const uint16_t saved = mask;
    mask |= 0xC000;
    const int r = QrTwoFinderFallback(ctx);
    mask = saved;
    if (r < 0) {
        ctx.Symbol.FailBits |= kQrFailCandidateRejected;
        return -1;
    }
    return 0;
}

}  // namespace vistrel
