// Verification of the finder hit groups: a binary walk across the finder on the group's
// middle row, the finder's own grey threshold and a measurement of its centre square.
#include <algorithm>

#include "engine/context.h"
#include "engine/primitives/pixel_access.h"
#include "symbologies/qr/finder/qr_finder_search.h"

namespace vistrel {

namespace {

// One verification try of group k with threshold offset o.
int VerifyGroup(EngineContext& ctx, int k, int o, QrFinderHitGroup& out) {
    const QrFinderHitGroup& group = ctx.Qr.QrFinderHitGroups[k];
    int x = group.X;
    const int y = group.Y;
    if (BinaryAtOffset(ctx, x, y, o) == kQrColourDark) {
        if (QrWalkToColourX(ctx, x, y, kQrColourDark, 'R', o, 5) < 0) return -1;
    } else {
        if (QrWalkToColourX(ctx, x, y, kQrColourLight, 'L', o, 5) < 0) return -1;
        x += 1;
    }
    return QrCrossCheckFinder(ctx, x, y, k, o, out);
}

}  // namespace

int QrVerifyFinders(EngineContext& ctx, int groupCount) {
    QrWorkArea& qr = ctx.Qr;
    const int offsets[2] = {ctx.Blocks.BinaryOffset, ctx.DataMatrix.SecondBinaryOffset};
    int verified = 0;
    for (int k = 0; k < groupCount; ++k) {
        for (const int o : offsets) {
            QrFinderHitGroup out;
            if (VerifyGroup(ctx, k, o, out) < 0) continue;
            qr.QrFinderHitGroups[verified] = out;
            qr.QrGroupHalfCounts[verified] = qr.QrGroupHalfCounts[k];
            ++verified;
            break;
        }
    }
    return verified;
}

int QrCrossCheckFinder(EngineContext& ctx, int x, int y, int group, int offset,
                       QrFinderHitGroup& out) {
    const int limit = ctx.Geometry.FinderWalkLimit;
    // Leftward across the finder from its rightmost dark pixel: outer ring, light ring,
    // centre square, light ring, outer ring.
    int w = x - 1;
    if (QrWalkToColourX(ctx, w, y, kQrColourDark, 'L', offset, limit) < 0) return -1;
    if (QrWalkToColourX(ctx, w, y, kQrColourLight, 'L', offset, limit) < 0) return -1;
    const int centreRight = w + 1;
    if (QrWalkToColourX(ctx, w, y, kQrColourDark, 'L', offset, limit) < 0) return -1;
    const int centreLeft = w;
    if (QrWalkToColourX(ctx, w, y, kQrColourLight, 'L', offset, limit) < 0) return -1;
    if (QrWalkToColourX(ctx, w, y, kQrColourDark, 'L', offset, limit) < 0) return -1;
    const int outerLeft = w;

    const int m2 = ctx.Qr.QrGroupHalfCounts[group];
    if (x - outerLeft < m2 + m2 / 2) return -1;

    int darkest = 255, lightest = 0;
    for (int px = outerLeft + 1; px <= x - 2; ++px) {
        const int grey = GreyAt(ctx, px, y);
        darkest = std::min(darkest, grey);
        lightest = std::max(lightest, grey);
    }
    ctx.Lines.FinderThreshold = static_cast<uint8_t>((darkest + lightest) / 2);

    const int x0 = (centreLeft + centreRight) >> 1;
    int xR = x0, xL = x0;
    if (QrWalkFinderRows(ctx, xR, y, kQrColourDark, 'R') < 0) return -1;
    if (QrWalkFinderRows(ctx, xL, y, kQrColourDark, 'L') < 0) return -1;
    const int x1 = (xR + xL) >> 1;
    int yB = y, yT = y;
    if (QrWalkFinderColumns(ctx, x1, yB, kQrColourDark, 'B') < 0) return -1;
    if (QrWalkFinderColumns(ctx, x1, yT, kQrColourDark, 'T') < 0) return -1;
    if (xR - xL > 3 * (yB - yT) || yB - yT > 3 * (xR - xL)) return -1;

    out = QrFinderHitGroup{x1, (yB + yT) >> 1, ctx.Lines.FinderThreshold, offset, lightest, darkest};
    return 0;
}

}  // namespace vistrel
