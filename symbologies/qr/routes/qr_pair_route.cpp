// Model 2 route of a two-finder candidate: the size from the pair and its version
// information, the sampling grid and the data, with a second grid variant on failure.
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

    int curved = 0;
    if (QrBuildSamplingGrid(ctx, n, curved, 1) != 0) {
        sym.FailBits |= kQrFailSamplingSetup;
        return -1;
    }
    QrRecordSymbolLayout(ctx);
    int r = QrReadModel2Data(ctx, sym.SymbolData);
    if (r >= 0) return r;
    if (QrBuildSamplingGrid(ctx, n, curved, 2) == 0) {
        r = QrReadModel2Data(ctx, sym.SymbolData);
        if (r > 0) return r;
    }
    sym.FailBits |= kQrFailDataRead;
    return -1;
}

}  // namespace vistrel
