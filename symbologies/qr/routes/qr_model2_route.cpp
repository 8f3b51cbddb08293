// Model 2 route of a three-finder candidate: version, sampling grid and data.
#include <cstdlib>

#include "engine/context.h"
#include "symbologies/qr/grid/qr_alignment_grid.h"
#include "symbologies/qr/decode/qr_bitstream.h"
#include "symbologies/qr/routes/qr_candidates.h"
#include "symbologies/qr/grid/qr_sampling_areas.h"
#include "symbologies/qr/decode/qr_version.h"

namespace vistrel {

int QrDecodeModel2(EngineContext& ctx) {
    CurrentSymbol& sym = ctx.Symbol;
    // With a non-zero layout the version already in SymbolVersion is kept, so it must be set
    // before the call.
    if (ctx.Qr.QrCandidateLayout == 0) sym.SymbolVersion = QrVersionFromFinders(ctx);
    if (sym.SymbolVersion >= 7 && sym.SymbolVersion <= 40) {
        const int estimated = 4 * sym.SymbolVersion + 17;
        const int s = QrReadVersionInfo(ctx, estimated);
        // One version step is 4 modules, so smaller differences keep the estimate. For version 7
        // the estimate is 45; a size of 49 read from the symbol gives (49 - 17) >> 2 = 8. A size
        // below 21 gives a version under 1, which the range test below rejects.
        if (std::abs(s - estimated) >= 4) {
            sym.SymbolSize = s;
            sym.SymbolVersion = (s - 17) >> 2;
        }
    }
    if (sym.SymbolVersion < 1 || sym.SymbolVersion > 40) {
        sym.FailBits |= kQrFailVersionRange;
        return -1;
    }
    const int n = 4 * sym.SymbolVersion + 17;
    sym.SymbolSize = n;

    int curved = 0;
    if (QrSetupGrid(ctx, n, curved, 1) != 0) {
        sym.FailBits |= kQrFailSamplingSetup;
        return -1;
    }
    QrRecordSymbolLayout(ctx);
    int r = QrReadModel2Data(ctx, sym.SymbolData);
    if (r >= 0) return r;

    if (n == 21) {
        // Version 1 has no alignment pattern: try again with the fourth corner traced along
        // the outer edges.
        QrFourthCorner(ctx, 21, 1);
        if (QrVersion1Grid(ctx) != 0) return -1;
        r = QrReadModel2Data(ctx, sym.SymbolData);
        if (r >= 0) return r;
        sym.FailBits |= kQrFailDataRead;
        return -1;
    }
    // The second gridding, with last argument 2, is reserved for layout 0; other layouts fail
    // after one reading. Unlike the first reading, this one must return more than 0 to be
    // accepted, so an empty result ends as kQrFailDataRead.
    if (ctx.Qr.QrCandidateLayout == 0 && QrSetupGrid(ctx, n, curved, 2) == 0) {
        r = QrReadModel2Data(ctx, sym.SymbolData);
        if (r > 0) return r;
    }
    sym.FailBits |= kQrFailDataRead;
    return -1;
}

}  // namespace vistrel
