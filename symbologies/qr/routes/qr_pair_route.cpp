// Model 2 route of a two-finder candidate: the size from the pair and its version
// information, the sampling grid and the data, with a second grid variant on failure; a bent
// pair whose missing finder the curves could not rebuild is read once more with that finder
// constructed from the timing patterns.
#include "engine/context.h"
#include "symbologies/qr/decode/qr_bitstream.h"
#include "symbologies/qr/routes/qr_candidates.h"
#include "symbologies/qr/routes/qr_pair_candidates.h"
#include "symbologies/qr/grid/qr_pair_grid.h"
#include "symbologies/qr/decode/qr_version_pair.h"

namespace vistrel {

namespace {

constexpr int kTimingRefineBelow = 44;  // distances refined along the timing pattern
constexpr int kVersionInfoFrom = 42;    // distances from which the version blocks are read

constexpr int kNoGrid = -2;

// The data through the sampling grid, with the second grid variant when it fails; kNoGrid
// when the first grid cannot be built.
int ReadThroughGrids(EngineContext& ctx, int n) {
    CurrentSymbol& sym = ctx.Symbol;
    int curved = 0;
    if (QrBuildSamplingGrid(ctx, n, curved, 1) != 0) return kNoGrid;
    QrRecordSymbolLayout(ctx);
    int r = QrReadModel2Data(ctx, sym.SymbolData);
    if (r >= 0) return r;
    if (QrBuildSamplingGrid(ctx, n, curved, 2) == 0) {
        r = QrReadModel2Data(ctx, sym.SymbolData);
        if (r > 0) return r;
    }
    return -1;
}

}  // namespace

int QrDecodePairModel2(EngineContext& ctx) {
    CurrentSymbol& sym = ctx.Symbol;
    const int layout = ctx.Qr.QrCandidateLayout;
    int distance = QrEstimateSizeFromPair(ctx);
    if (distance == 0) {
        sym.FailBits |= kQrFailVersionRange;
        return -1;
    }
    if (layout != 1 && distance < kTimingRefineBelow) {
        const int refined = QrRefineSizeByTiming(ctx, layout, distance);
        if (refined != -1) distance = refined;
    }
    const int fromBlocks = distance >= kVersionInfoFrom ? QrReadVersionInfoPair(ctx) : -1;
    sym.SymbolSize = fromBlocks != -1 ? fromBlocks : distance + 1;
    sym.SymbolVersion = (sym.SymbolSize - 15) / 4;
    if (sym.SymbolVersion < 1 || sym.SymbolVersion > 40) {
        sym.FailBits |= kQrFailVersionRange;
        return -1;
    }
    const int n = 4 * sym.SymbolVersion + 17;
    sym.SymbolSize = n;

    QrWorkArea& qr = ctx.Qr;
    qr.QrCurveCornersMissed = 0;
    int r = ReadThroughGrids(ctx, n);
    if (r < 0 && qr.QrCurveCornersMissed) {
        // A bent pair whose missing finder the curves could not rebuild: once more with that
        // finder constructed from the timing patterns.
        qr.QrCurveCornersByTiming = 1;
        const int again = ReadThroughGrids(ctx, n);
        qr.QrCurveCornersByTiming = 0;
        if (again >= 0) return again;
    }
    if (r >= 0) return r;
    sym.FailBits |= r == kNoGrid ? kQrFailSamplingSetup : kQrFailDataRead;
    return -1;
}

}  // namespace vistrel
