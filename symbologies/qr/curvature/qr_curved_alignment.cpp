#include "symbologies/qr/curvature/qr_curved_alignment.h"

#include <cmath>

#include "engine/context.h"
#include "engine/primitives/saturate.h"
#include "symbologies/qr/grid/qr_alignment.h"
#include "symbologies/qr/qr_points.h"

namespace vistrel {

namespace {

// The corners the first row is predicted from: finder 0 (a) and finder 2 (b). For the first
// column the same names hold the transposed corners of finder 0 and finder 1.
struct FirstLineFrame {
    ImagePoint a0, a1, a2, a3, b0, b1, b2, b3;
};

FirstLineFrame FrameOf(const EngineContext& ctx, bool column) {
    const QrFinderCornerSet* sets = ctx.Qr.QrFinderCornerSets.Sets;
    const ImagePoint* a = sets[0].Corners;
    if (!column) {
        const ImagePoint* b = sets[2].Corners;
        return {a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3]};
    }
    const ImagePoint* b = sets[1].Corners;
    return {a[0], a[3], a[2], a[1], b[0], b[3], b[2], b[1]};
}

// p plus s along the direction from one point to another (cosines x 1024), rounded.
ImagePoint Offset(ImagePoint p, double s, ImagePoint from, ImagePoint to) {
    const double c = DirectionCos1024(from.x, from.y, to.x, to.y);
    const double sn = DirectionSin1024(from.x, from.y, to.x, to.y);
    return {SaturatingTrunc((s * c + 512) / 1024 + p.x), SaturatingTrunc((s * sn + 512) / 1024 + p.y)};
}

// How far the symbol's edge bows away from a finder: twice the distance of the finder's
// corner from the edge line plus that of the inner corner from the line of inner corners,
// both measured along the finder's side through them.
int Bow(ImagePoint edgeFrom, ImagePoint edgeTo, ImagePoint innerFrom, ImagePoint innerTo,
        ImagePoint sideOuter, ImagePoint sideInner, ImagePoint& onInnerLine) {
    ImagePoint onEdge = sideOuter;
    onInnerLine = sideInner;
    PtIntersect(edgeFrom, edgeTo, sideOuter, sideInner, onEdge);
    PtIntersect(innerFrom, innerTo, sideOuter, sideInner, onInnerLine);
    return 2 * PtDistance(sideOuter, onEdge) + PtDistance(sideInner, onInnerLine);
}

// The finder's extent along the line: its sides along it, or the mean with its sides across
// when those are longer.
int Extent(int along, int across) { return along < across ? (along + across) / 2 : along; }

int CurvedFirstLine(EngineContext& ctx, int n, bool column) {
    QrWorkArea& qr = ctx.Qr;
    const int L = qr.AlignmentLineCount, d = qr.AlignmentSpacing;
    if (L < 5 || L > kQrGridLines) return -1;
    auto at = [&](int j) -> QrGridPoint& {
        return column ? qr.QrAlignmentPoints[j][1] : qr.QrAlignmentPoints[1][j];
    };
    auto point = [&](int j) { return ImagePoint{at(j).x, at(j).y}; };
    auto place = [&](int j, ImagePoint p) {
        at(j).x = p.x;
        at(j).y = p.y;
    };
    const FirstLineFrame f = FrameOf(ctx, column);
    const int m = (n - 14) / 28 + 1;
    const int firstSpacing = n - (m - 1) * d - 13;

    // The first pattern from finder 0: first spacing modules beyond its inner corner along
    // the line of inner corners, moved across the line by the bow.
    ImagePoint u;
    const int bow = Bow(f.a0, f.b1, f.a3, f.b2, f.a1, f.a2, u);
    const int w = Extent((PtDistance(f.a2, f.a3) + PtDistance(f.a0, f.a1)) / 2,
                         (PtDistance(f.a1, f.a2) + PtDistance(f.a0, f.a3)) / 2);
    const ImagePoint p = Offset(f.a2, (w * firstSpacing + 3) / 6, f.a3, f.b2);
    const int sign = PtDistance(f.a3, f.a0) > PtDistance(u, f.a1) ? -1 : 1;
    place(2, Offset(p, sign * bow, f.a2, f.a1));
    const int r = QrLocateAlignmentBetween(ctx, at(2), f.a2.x, f.a2.y, f.b3.x, f.b3.y, n);
    if (r == kAlignmentNoThreshold) return -1;

    // The last pattern from the far finder, the mirror image.
    if (n > 72 || r != kAlignmentFound) {
        ImagePoint u2;
        const int bow2 = Bow(f.a0, f.b1, f.a3, f.b2, f.b0, f.b3, u2);
        const int w2 = Extent((PtDistance(f.b0, f.b1) + PtDistance(f.b2, f.b3)) / 2,
                              (PtDistance(f.b1, f.b2) + PtDistance(f.b0, f.b3)) / 2);
        const ImagePoint p2 = Offset(f.b3, (w2 * d + 3) / 6, f.b2, f.a3);
        const int sign2 = PtDistance(u2, f.b0) < PtDistance(f.b2, f.b1) ? -1 : 1;
        place(L - 3, Offset(p2, sign2 * bow2, f.b3, f.b0));
        if (QrLocateAlignmentBetween(ctx, at(L - 3), f.b3.x, f.b3.y, f.a2.x, f.a2.y, n) ==
            kAlignmentNoThreshold)
            return -1;
    }

    // Large symbols: the patterns between on the parabola through the line's known points.
    if (n > 100) {
        const ImagePoint known[4] = {point(1), point(2), point(L - 2), point(L - 1)};
        QuadCurve curve;
        if (PtFitQuadratic(known, 4, curve) < 0) return 0;
        const ImagePoint step = PtDivide(PtSub(point(L - 3), point(2)), L - 5);
        const float sx = static_cast<float>(step.x), sy = static_cast<float>(step.y);
        const int module = SaturatingTrunc(std::sqrt(sx * sx + sy * sy) / d);
        const float angle = QrLineAngle(at(2).x, at(2).y, at(L - 3).x, at(L - 3).y);
        const ImagePoint start = point(2);
        for (int j = 3; j <= L - 4; ++j) {
            const ImagePoint q = PtAdd(start, PtScale(step, j - 2));
            const ImagePoint prediction = EvalQuadratic(ctx, q.x, q.y, curve);
            place(j, prediction);
            at(j).Status = QrLocateAlignment(ctx, prediction, module, angle, 1.0f, at(j).x, at(j).y, 1);
            if (at(j).Status == kAlignmentNoThreshold) return -1;
        }
    }
    return 0;
}

}  // namespace

int QrCurvedAlignmentRow(EngineContext& ctx, int n) { return CurvedFirstLine(ctx, n, false); }

int QrCurvedAlignmentColumn(EngineContext& ctx, int n) { return CurvedFirstLine(ctx, n, true); }

}  // namespace vistrel
