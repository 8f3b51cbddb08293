/*
 * Handles one image in two calls: the first clears the state of the previous image and records the
 * finder candidates, the second tries them in groups and delivers the decoded symbol. The finder
 * count passes between them in ctx.Qr, so the reset has to come first. Output is written only
 * after a candidate has decoded and its data length has passed the range check.
 */
#include "symbologies/qr/qr_reader.h"

#include <algorithm>
#include <cstring>

#include "engine/context.h"
#include "symbologies/linear/linear_reader.h"
#include "symbologies/qr/routes/qr_candidates.h"
#include "symbologies/qr/finder/qr_finder_search.h"
#include "symbologies/qr/decode/qr_join.h"
#include "symbologies/qr/routes/qr_micro_candidates.h"
#include "symbologies/qr/routes/qr_pair_candidates.h"

namespace vistrel {

int QrResetAndFindFinders(EngineContext& ctx) {
    QrWorkArea& qr = ctx.Qr;
    ctx.Symbol.FailBits = 0;
    qr.QrRefineUnsettled = 0;
    qr.QrFinderLookupSwitch = 0;
    std::memset(qr.QrFormatSampleLines, 0, sizeof qr.QrFormatSampleLines);
    for (QrFinderCornerSet& set : qr.QrFinderCornerSets.Sets) {
        std::fill(set.Corners, set.Corners + 4, ImagePoint{});
        std::fill(set.Midpoints, set.Midpoints + 4, ImagePoint{});
    }
    std::fill(qr.QrOrderedCentres, qr.QrOrderedCentres + 3, ImagePoint{});
    LinearImageReset(ctx);

    qr.QrFinderCount = (ctx.Run.SymbologyMask & 0x0001) ? QrFindFinders(ctx) : 0;
    // The whole array is cleared first so that no flag of an earlier, longer list survives; 3
    // finders leave only flags 0 to 2 set.
    std::fill(qr.QrCandidateFlags, qr.QrCandidateFlags + kQrMaxFinderRecords, 0);
    if (qr.QrFinderCount > 0) std::fill(qr.QrCandidateFlags, qr.QrCandidateFlags + qr.QrFinderCount, 1);
    return qr.QrFinderCount;
}

// The rectangle does not restrict the candidates: every finder record is tried.
int QrTryCandidates(EngineContext& ctx, int, int, int, int) {
    QrWorkArea& qr = ctx.Qr;
    CurrentSymbol& sym = ctx.Symbol;
    qr.QrRefineUnsettled = 0;
    sym.FailBits = 0;
    qr.AlignmentLineCount = 0;
    QrJoinReset(ctx);

    int r = -1;
    const uint16_t mask = ctx.Run.SymbologyMask;
    if (mask & 0xC000) {
        // Triples, pairs and Micro QR follow in turn, each only while nothing has decoded; r stays
        // -1 when no group could be tried.
        if (qr.QrFinderCount >= 3) r = QrTryFinderTriples(ctx, qr.QrFinderCount);
        if (r != 0 && qr.QrFinderCount >= 2) r = QrTryFinderPairs(ctx, qr.QrFinderCount);
        if (r != 0 && (mask & 0x2000)) r = MicroQrTryCandidates(ctx, qr.QrFinderCount);
    } else if (qr.QrFinderCount >= 1) {
        r = MicroQrTryCandidates(ctx, qr.QrFinderCount);  // Micro QR only
    }
    if (r != 0) {
        if (qr.QrFinderCount == 1) sym.FailBits |= kQrFailNoFinderGroup;
        return -1;
    }

    // A decoded symbol: its structured-append fields and its data.
    if (sym.DataLength < 0 || sym.DataLength >= kDataBufferSize) return -1;
    // Count and position are stored one higher, leaving 0 to mean no header: a Position of 0
    // becomes 1.
    if (SymbolInfo* work = ctx.Source.WorkRecord) {
        const QrAppendHeader& h = qr.AppendHeader;
        (*work)[7] = h.HeaderFlag ? h.CountField + 1 : 0;
        (*work)[8] = h.HeaderFlag ? h.Position + 1 : 0;
        (*work)[13] = h.HeaderFlag ? h.Parity : 0;
        (*work)[11] = sym.DataLength;
    }
    // DataOut needs DataLength + 1 bytes for the closing zero; the check above keeps that total
    // within kDataBufferSize.
    if (ctx.Source.DataOut) {
        std::memcpy(ctx.Source.DataOut, sym.SymbolData, static_cast<size_t>(sym.DataLength));
        ctx.Source.DataOut[sym.DataLength] = 0;
    }
    return 0;
}

}  // namespace vistrel
