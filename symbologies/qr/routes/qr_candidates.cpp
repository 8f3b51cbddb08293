// Three-finder candidates: every flagged triple of finder records is checked as a QR
// symbol's finder triangle and, when it holds, decoded by the route of its model.
#include "symbologies/qr/routes/qr_candidates.h"

#include <algorithm>
#include <functional>

#include "engine/context.h"
#include "symbologies/qr/finder/qr_finder_triple.h"
#include "symbologies/qr/decode/qr_format.h"
#include "symbologies/qr/decode/qr_join.h"

namespace vistrel {

namespace {

// Steps of one triple; true when a symbol was decoded and reported, false to go on with the
// next triple (also after a part of a structured-append set still being joined).
bool TryTriple(EngineContext& ctx, const int index[3], QrCandidateWork& work) {
    QrWorkArea& qr = ctx.Qr;
    CurrentSymbol& sym = ctx.Symbol;
    for (int n = 0; n < 3; ++n) {
        const QrFinderRecord& r = qr.QrFinderRecords[index[n]];
        qr.QrCandidateCentres[n] = {r.X, r.Y};
        qr.QrCandidateSizes[n] = r.Size;
        qr.QrFinderUsable[n] = 1;
    }
    sym.FailBits = 0;
    sym.EcLevel = -1;
    sym.MaskPattern = -1;
    qr.QrFormatLineMask = 15;

    const bool joinMode = ctx.Run.RunQRJoinMode == 1;
    if (QrTriangleTest(qr.QrCandidateCentres) == 0) ++work.Checks;
    if (QrCheckTripleAndFormat(ctx) < 0) {
        if (!joinMode)
            for (int n = 0; n < 3; ++n)
                if (qr.QrFinderUsable[n] == 0) qr.QrCandidateFlags[index[n]] = 0;
        sym.FailBits |= kQrFailCandidateRejected;
        return false;
    }
    int length;
    ++work.GridBuilds;
    if (sym.SymbolModel == 0) {
        length = QrDecodeModel1(ctx);
        if (length < 0 && (sym.FailBits & kQrFailBitStream)) QrDropFindersInsideSymbol(ctx);
    } else if (sym.SymbolModel == 1) {
        length = QrDecodeModel2(ctx);
    } else {
        sym.FailBits |= kQrFailCandidateRejected;
        return false;
    }
    if (length < 0) return false;

    sym.DataLength = length;
    for (int n = 0; n < 3; ++n) qr.QrCandidateFlags[index[n]] = 0;
    if (QrJoinParts(ctx) != 0) sym.CodeKindLetter = 'Q';
    else sym.CodeKindLetter = joinMode ? 'Q' : 'S';
    if (joinMode && qr.AppendHeader.HeaderFlag && qr.Join.State != kJoinJoined)
        return false;
    if (ctx.Source.WorkRecord) (*ctx.Source.WorkRecord)[2] = sym.CodeKindLetter;
    return true;
}

}  // namespace

int QrTryFinderTriples(EngineContext& ctx, int finderCount) {
    QrWorkArea& qr = ctx.Qr;
    ctx.Symbol.DataLength = -1;
    qr.QrCandidateRoute = 0;
    std::fill(qr.QrFinderPresence, qr.QrFinderPresence + 3, 1);
    qr.QrCandidateLayout = 0;
    std::fill(qr.QrRefindCentres, qr.QrRefindCentres + 3, ImagePoint{});

    const int count = std::min(finderCount, kQrMaxFinderRecords);
    const uint8_t* flags = qr.QrCandidateFlags;
    // A triple whose records are not all flagged is skipped; once the first or second
    // record loses its flag, the rest of its loop is. The loop ends at either work bound.
    QrCandidateWork work;
    for (int i = 0; i + 2 < count; ++i) {
        for (int j = i + 1; j + 1 < count && flags[i]; ++j) {
            for (int k = j + 1; k < count && flags[i] && flags[j]; ++k) {
                if (!flags[k]) continue;
                const int index[3] = {i, j, k};
                if (TryTriple(ctx, index, work)) return 0;
                if (work.Exhausted()) return -1;
            }
        }
    }
    return -1;
}

int QrCheckTripleAndFormat(EngineContext& ctx) {
    ctx.Qr.QrRefineUnsettled = 0;
    if (QrCheckFinderTriple(ctx) < 0) {
        ctx.Symbol.FailBits |= kQrFailCandidateRejected;
        return -1;
    }
    uint16_t& mask = ctx.Run.SymbologyMask;
    const uint16_t saved = mask;
    mask |= 0xC000;
    const int format = QrFinderFormatInfo(ctx);
    mask = saved;
    if (format < 0) {
        ctx.Symbol.FailBits |= kQrFailNoFormat;
        return -1;
    }
    ctx.Qr.QrModelCopy = ctx.Symbol.SymbolModel;
    return 0;
}

void QrDropFindersInsideSymbol(EngineContext& ctx) {
    QrWorkArea& qr = ctx.Qr;
    if (ctx.Run.RunQRJoinMode == 1) return;
    const QrFinderCornerSetList& sets = qr.QrFinderCornerSets;
    const ImagePoint corners[4] = {sets.Sets[0].Corners[0], sets.Sets[1].Corners[3],
                                   sets.Sets[2].Corners[1], sets.FourthCorner};
    int xs[4], ys[4];
    for (int n = 0; n < 4; ++n) xs[n] = corners[n].x, ys[n] = corners[n].y;
    std::sort(xs, xs + 4, std::greater<int>());
    std::sort(ys, ys + 4, std::greater<int>());
    const int count = std::min(qr.QrFinderCount, kQrMaxFinderRecords);
    for (int i = 0; i < count; ++i) {
        const QrFinderRecord& r = qr.QrFinderRecords[i];
        if (xs[2] < r.X && r.X < xs[1] && ys[2] < r.Y && r.Y < ys[1]) qr.QrCandidateFlags[i] = 0;
    }
}

void QrRecordSymbolLayout(EngineContext& ctx) {
    if (SymbolInfo* work = ctx.Source.WorkRecord) {
        (*work)[3] = ctx.Symbol.SymbolModel;
        (*work)[4] = ctx.Symbol.SymbolVersion;
        (*work)[5] = ctx.Symbol.SymbolSize;
        (*work)[6] = ctx.Symbol.EcLevel;
    }
}

}  // namespace vistrel
