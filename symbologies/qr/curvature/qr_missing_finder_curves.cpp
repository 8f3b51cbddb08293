// The corner modules of the finder a bent two-finder symbol lacks: quadratics through the
// alignment points of the timing row and column tell whether the rows or the columns bend
// more; each corner is then where a straight grid line meets a curve, or is carried along a
// straight border by distance ratios.
#include <cmath>

#include "engine/context.h"
#include "symbologies/qr/curvature/qr_pair_curves.h"
#include "symbologies/qr/grid/qr_alignment.h"
#include "symbologies/qr/qr_points.h"

namespace vistrel {

namespace {

// The grid seen with rows and columns exchanged when `transposed`: the finder-1 frame of the
// construction also serves the symbol that lacks finder 2.
struct GridView {
    EngineContext& ctx;
    bool transposed;
    QrGridPoint& At(int r, int c) const {
        return transposed ? ctx.Qr.QrAlignmentPoints[c][r] : ctx.Qr.QrAlignmentPoints[r][c];
    }
    ImagePoint Pt(int r, int c) const { return ImagePoint{At(r, c).x, At(r, c).y}; }
    void Put(int r, int c, ImagePoint p) const {
        At(r, c).x = p.x;
        At(r, c).y = p.y;
    }
};

bool Fit(ImagePoint a, ImagePoint b, ImagePoint c, QuadCurve& curve) {
    const ImagePoint points[3] = {a, b, c};
    return PtFitQuadratic(points, 3, curve) >= 0;
}

ImagePoint Meet(const EngineContext& ctx, ImagePoint p1, ImagePoint p2, const QuadCurve& curve) {
    return LineQuadraticIntersection(ctx, p1.x, p1.y, p2.x, p2.y, curve);
}

// Writes the meeting point of the line p1-p2 with the curve into [r][c]; false (nothing
// written) when there is none.
bool PutMeet(const GridView& g, int r, int c, ImagePoint p1, ImagePoint p2, const QuadCurve& curve) {
    const ImagePoint p = Meet(g.ctx, p1, p2, curve);
    if (p.x == 0 && p.y == 0) return false;
    g.Put(r, c, p);
    return true;
}

// [r][c] := b + e (a - b) / f; false when f = 0 or the point (written all the same) leaves
// the image.
bool PutExtrapolated(const GridView& g, int r, int c, ImagePoint a, ImagePoint b, int e, int f) {
    ImagePoint p = g.Pt(r, c);
    const int status = QrExtrapolatePoint(g.ctx, p, a, b, e, f);
    g.Put(r, c, p);
    return status == 0;
}

// The missing finder at the bottom-left (or, transposed, at the top-right). `edge` is the
// traced border through it; the tie of the two bends goes to the construction from curves
// when `tieToCurves`.
int RebuildFarFinder(const GridView& g, const QuadCurve& edge, bool tieToCurves) {
    const int L = g.ctx.Qr.AlignmentLineCount, d = g.ctx.Qr.AlignmentSpacing, h = L / 2;
    QuadCurve kc, kr;
    if (!Fit(g.Pt(0, 1), g.Pt(1, 1), g.Pt(L - 3, 1), kc) || !Fit(g.Pt(1, 1), g.Pt(1, h), g.Pt(1, L - 2), kr))
        return -1;
    const float bendAcross = std::fabs(kr.c2), bendAlong = std::fabs(kc.c2);
    if (bendAcross < bendAlong || (tieToCurves && bendAcross == bendAlong)) {
        // The module rows through the missing finder meet the border curve and the curve of
        // the first alignment column.
        const ImagePoint step = PtSub(g.Pt(L - 2, 2), g.Pt(L - 3, 2));
        const ImagePoint p = ExtrapolateBeyond(g.ctx, g.Pt(L - 2, 2), g.Pt(L - 3, 2), 6, d);
        const ImagePoint q = PtAdd(g.Pt(L - 2, L - 2), PtDivide(PtScale(step, 6), d));
        const ImagePoint a = g.Pt(L - 2, 2), b = g.Pt(L - 2, L - 2);
        if (!PutMeet(g, L - 2, 0, a, b, edge) || !PutMeet(g, L - 2, 1, a, b, kc) || !PutMeet(g, L - 1, 0, p, q, edge) ||
            !PutMeet(g, L - 1, 1, p, q, kc))
            return -1;
        return 0;
    }
    // The first alignment column carried on by the spacing of the second, and the border
    // column by the distance ratios along it.
    const int s1 = PtDistance(g.Pt(L - 3, 2), g.Pt(L - 4, 2)), s2 = PtDistance(g.Pt(L - 2, 2), g.Pt(L - 4, 2));
    if (!PutExtrapolated(g, L - 2, 1, g.Pt(L - 3, 1), g.Pt(L - 4, 1), s2, s1)) return -1;
    if (!PutExtrapolated(g, L - 1, 1, g.Pt(L - 3, 1), g.Pt(L - 2, 1), -6, d)) return -1;
    QuadCurve km;
    if (!Fit(g.Pt(h, 1), g.Pt(h, 2), g.Pt(h, L - 2), km)) return -1;
    const ImagePoint border = PtAdd(g.Pt(1, 0), PtSub(g.Pt(L - 3, 1), g.Pt(1, 1)));
    const ImagePoint m = Meet(g.ctx, g.Pt(0, 0), border, km);
    const ImagePoint inner = g.Pt(1, 1);
    const int a = PtDistance(g.Pt(h, 1), inner), b = PtDistance(g.Pt(L - 2, 1), inner);
    const int e = PtDistance(g.Pt(L - 1, 1), inner);
    if (!PutExtrapolated(g, L - 2, 0, m, g.Pt(1, 0), b, a)) return -1;
    if (!PutExtrapolated(g, L - 1, 0, m, g.Pt(1, 0), e, a)) return -1;
    return 0;
}

// The missing corner finder: its four corner modules where the module row and column 6
// curves (and those curves moved onto the border) meet the straight border and grid line
// beside the finder on the side that bends less.
int RebuildCornerFinder(EngineContext& ctx) {
    const GridView g{ctx, false};
    const int L = ctx.Qr.AlignmentLineCount;
    QuadCurve kc, kr;
    if (!Fit(g.Pt(L - 1, 1), g.Pt(L - 2, 1), g.Pt(2, 1), kc) || !Fit(g.Pt(1, L - 1), g.Pt(1, L - 2), g.Pt(1, 2), kr))
        return -1;
    QuadCurve s;
    if (std::fabs(kr.c2) < std::fabs(kc.c2)) {
        const ImagePoint shift = PtSub(g.Pt(L - 2, 0), g.Pt(L - 2, 1));
        QuadraticThroughPoint(kc, s, shift.x, shift.y);
        const ImagePoint u = g.Pt(0, L - 2);
        const ImagePoint t = PtAdd(g.Pt(1, L - 3), PtSub(g.Pt(0, L - 2), g.Pt(1, L - 2)));
        const ImagePoint i1 = g.Pt(1, L - 2), i2 = g.Pt(1, L - 3);
        if (!PutMeet(g, 0, 0, u, t, s) || !PutMeet(g, 1, 0, i1, i2, s) || !PutMeet(g, 0, 1, u, t, kc) ||
            !PutMeet(g, 1, 1, i1, i2, kc))
            return -1;
        return 0;
    }
    const ImagePoint shift = PtSub(g.Pt(0, L - 2), g.Pt(1, L - 2));
    QuadraticThroughPoint(kr, s, shift.x, shift.y);
    const ImagePoint u = g.Pt(L - 2, 0);
    const ImagePoint t = PtAdd(g.Pt(L - 3, 1), PtSub(g.Pt(L - 2, 0), g.Pt(L - 2, 1)));
    const ImagePoint i1 = g.Pt(L - 2, 1), i2 = g.Pt(L - 3, 1);
    if (!PutMeet(g, 0, 0, u, t, s) || !PutMeet(g, 0, 1, i1, i2, s) || !PutMeet(g, 1, 0, u, t, kr) ||
        !PutMeet(g, 1, 1, i1, i2, kr))
        return -1;
    return 0;
}

}  // namespace

int QrAltCurveModel(EngineContext& ctx, int roles, const QuadCurve& columnCurve, const QuadCurve& rowCurve) {
    if (roles < 0 || roles > 2) return 0;
    const int L = ctx.Qr.AlignmentLineCount;
    if (L < 5 || L > kQrGridLines || ctx.Qr.AlignmentSpacing <= 0) return -1;
    switch (roles) {
        case 0: return RebuildCornerFinder(ctx);
        case 1: return RebuildFarFinder(GridView{ctx, false}, columnCurve, false);
        default: return RebuildFarFinder(GridView{ctx, true}, rowCurve, true);
    }
}

}  // namespace vistrel
