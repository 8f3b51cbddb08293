// The Model 1 route of a QR candidate: version, fourth corner, sampling and data, with one
// resampling along the curvature model after a failed reading.
#include "engine/context.h"
#include "engine/primitives/module_sampling.h"
#include "symbologies/qr/decode/qr_bitstream.h"
#include "symbologies/qr/routes/qr_candidates.h"
#include "symbologies/qr/curvature/qr_curvature.h"
#include "symbologies/qr/corners/qr_model1_corners.h"
#include "symbologies/qr/decode/qr_version.h"

namespace vistrel {

int QrDecodeModel1(EngineContext& ctx) {
    CurrentSymbol& s = ctx.Symbol;
    const bool triple = ctx.Qr.QrCandidateLayout == 0;
    if (triple) s.SymbolVersion = QrVersionFromFinders(ctx);
    if (s.SymbolVersion < 1 || s.SymbolVersion > kQrModel1VersionCount) {
        s.FailBits |= kQrFailVersionRange;
        return -1;
    }
    s.SymbolSize = 4 * s.SymbolVersion + 17;
    if (triple && QrModel1Corners(ctx) != 0) return -1;

    // Border point lists of the curvature model, one per module of a side.
    ImagePoint first[kGridSide], last[kGridSide];
    if (QrSampleSymbol(ctx, s.SymbolSize, 0, -1, first, last) != 0) {
        s.FailBits |= kQrFailSamplingSetup;
        return -1;
    }
    QrRecordSymbolLayout(ctx);
    int r = QrReadModel1Data(ctx, s.SymbolData);
    if (r >= 0) return r;
    if (triple) {
        const int variant = QrCurvatureModelSmall(ctx, first, last, 1);
        if (variant >= 0 && QrSampleSymbol(ctx, s.SymbolSize, 0, variant, first, last) == 0) {
            r = QrReadModel1Data(ctx, s.SymbolData);
            if (r > 0) return r;
        }
    }
    s.FailBits |= kQrFailDataRead;
    return -1;
}

}  // namespace vistrel
