// Two-finder candidates: re-finding and classifying the pair, the format reading that gives
// it roles, the corner-order check and the model filter.
#include "symbologies/qr/routes/qr_two_finder.h"

#include <algorithm>
#include <cstdlib>

#include "engine/context.h"
#include "symbologies/qr/finder/qr_finder_box.h"
#include "symbologies/qr/finder/qr_finder_distances.h"
#include "symbologies/qr/finder/qr_finder_triple.h"
#include "symbologies/qr/decode/qr_format_pair.h"

namespace vistrel {

int QrClassifyFinderPair(EngineContext& ctx, ImagePoint c1, ImagePoint c2) {
    QrWorkArea& qr = ctx.Qr;
    qr.QrRefindCentres[0] = c1;
    qr.QrRefindCentres[1] = c2;
    qr.QrFinderLookupSwitch = 1;
    for (int i = 0; i < 2; ++i) {
        const int r = QrFindFinderTries(ctx, i);
        // r indexes QrFinderRecords below, so a failed search and an index past the table both end
        // the candidate, with box i marked unusable.
        if (r < 0 || r >= kQrMaxFinderRecords) {
            qr.QrFinderUsable[i] = 0;
            return -1;
        }
        qr.QrFinderBoxes[i].Threshold = ctx.Lines.FinderThreshold;
        qr.QrFinderBoxes[i].Offset = qr.QrFinderRecords[r].Offset;
        if (QrOrientFinder(ctx, qr.QrFinderCornerSets.Sets[0].Corners, i) != 0) return -1;
    }
    // Distances of corners 1, 2, 3 of each box to the line through both outer corners.
    int d0, d1, d2, e0, e1, e2;
    QrFinderLineDistances(ctx, 0, 1, d0, d1, d2);
    QrFinderLineDistances(ctx, 1, 0, e0, e1, e2);
    // In a diagonal pair the line between the outer corners also runs through both inner corners,
    // so corner 2 must be strictly the nearest in both boxes.
    if (d1 < d0 && d1 < d2) return e1 < e0 && e1 < e2 ? 1 : -1;
    // In a side pair the line follows the shared edge and meets corner 1 of one box and corner 3
    // of the other. Distances 6, 60, 58 pass for box 0, since 6 <= 60 / 3; a nearest corner
    // farther off than a third means the boxes are not aligned.
    if (d0 < d1 && d0 < d2) {
        if (!(e2 < e0 && e2 < e1)) return -1;
        return d0 <= std::max(d1, d2) / 3 && e2 <= std::max(e0, e1) / 3 ? 0 : -1;
    }
    // The mirrored side pair is held to a quarter: beside 60 and 58 a distance of 15 passes and 16
    // fails.
    if (d2 < d0 && d2 <= d1) {
        if (!(e0 < e1 && e0 < e2)) return -1;
        return d2 <= std::max(d0, d1) / 4 && e0 <= std::max(e1, e2) / 4 ? 0 : -1;
    }
    return -1;
}

int QrCheckPairCornerOrder(const EngineContext& ctx, int roles) {
    const QrFinderCornerSet* s = ctx.Qr.QrFinderCornerSets.Sets;
    ImagePoint p[4];
    switch (roles) {
        case 1: p[0] = s[0].Corners[0], p[1] = s[0].Corners[1], p[2] = s[2].Corners[0], p[3] = s[2].Corners[1]; break;
        case 2: p[0] = s[0].Corners[0], p[1] = s[0].Corners[3], p[2] = s[1].Corners[0], p[3] = s[1].Corners[3]; break;
        case 0: p[0] = s[1].Corners[3], p[1] = s[1].Corners[1], p[2] = s[2].Corners[3], p[3] = s[2].Corners[1]; break;
        default: return -1;
    }
    const bool alongX = std::abs(int64_t{p[3].x} - p[0].x) > std::abs(int64_t{p[3].y} - p[0].y);
    int v[4];
    for (int k = 0; k < 4; ++k) v[k] = alongX ? p[k].x : p[k].y;
    // A pair running towards smaller coordinates is turned round first: 900, 700, 300, 100 passes
    // as 100, 300, 700, 900, while overlapping finders such as 100, 500, 400, 900 fail.
    if (v[0] >= v[3]) std::reverse(v, v + 4);
    return v[0] < v[1] && v[1] < v[2] && v[2] < v[3] ? 0 : -1;
}

int QrCompareDiagonals(const EngineContext& ctx) {
    const ImagePoint* f0 = ctx.Qr.QrFinderBoxes[0].Corners;
    const ImagePoint* f1 = ctx.Qr.QrFinderBoxes[1].Corners;
    const auto square = [](ImagePoint a, ImagePoint b) {
        const int64_t dx = int64_t{a.x} - b.x, dy = int64_t{a.y} - b.y;
        return dx * dx + dy * dy;
    };
    // The lengths are only compared, so their squares are enough; a tie gives 0.
    return square(f0[3], f1[1]) < square(f0[1], f1[3]) ? 1 : 0;
}

int QrTwoFinderFallback(EngineContext& ctx) {
    QrWorkArea& qr = ctx.Qr;
    const int kind = QrClassifyFinderPair(ctx, qr.QrCandidateCentres[0], qr.QrCandidateCentres[1]);
    if (kind < 0) return -1;
    if (QrFinderFormatTwoFinders(ctx, kind) < 0) return -1;
    if (QrCheckPairCornerOrder(ctx, qr.QrPairRoles) < 0) return -1;

    const uint16_t mask = ctx.Run.SymbologyMask;
    const bool model1 = ctx.Symbol.SymbolModel == 0;
    // With just one of the two bits set, 0x8000 admits Model 1 and 0x4000 Model 2; with both or
    // neither, either model passes.
    if ((mask & 0x8000) && !(mask & 0x4000) && !model1) return -1;
    if ((mask & 0x4000) && !(mask & 0x8000)) return model1 ? -1 : 0;
    if (!model1) return 0;
    return qr.QrPairRoles == 0 ? QrDiagonalPairCorners(ctx) : QrSidePairCorners(ctx);
}

}  // namespace vistrel
