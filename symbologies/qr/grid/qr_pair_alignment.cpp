// Alignment searches of two-finder symbols: each prediction is placed in the grid and handed
// to QrLocateAlignment, whose result becomes the point's status; a pattern not found keeps
// its predicted position, on which the next prediction builds.
#include "symbologies/qr/grid/qr_pair_alignment.h"

#include <cmath>

#include "engine/context.h"
#include "engine/primitives/perspective.h"
#include "engine/primitives/saturate.h"
#include "symbologies/qr/grid/qr_alignment.h"
#include "symbologies/qr/grid/qr_alignment_grid.h"
#include "symbologies/qr/qr_points.h"

namespace vistrel {

namespace {

QrGridPoint& At(EngineContext& ctx, int r, int c) { return ctx.Qr.QrAlignmentPoints[r][c]; }
ImagePoint Pt(const QrGridPoint& g) { return ImagePoint{g.x, g.y}; }

// Grid lines, spacings and interval count fit the grid of a symbol from version 7 on.
bool CountsValid(const EngineContext& ctx) {
    const QrWorkArea& qr = ctx.Qr;
    const int L = qr.AlignmentLineCount, m = qr.AlignmentIntervalCount;
    if (L < 5 || L > kQrGridLines || m != L - 3 || qr.AlignmentFirstSpacing <= 0) return false;
    for (int i = 0; i < m; ++i)
        if (qr.AlignmentSpacings[i] <= 0) return false;
    return true;
}

// The grid line's point at r, c predicted and located; the result is its status.
int Locate(EngineContext& ctx, int r, int c, ImagePoint prediction, int module, float angle, float k) {
    QrGridPoint& g = At(ctx, r, c);
    g.x = prediction.x;
    g.y = prediction.y;
    g.Status = QrLocateAlignment(ctx, prediction, module, angle, k, g.x, g.y, 1);
    return g.Status;
}

float Angle(ImagePoint from, ImagePoint to) { return QrLineAngle(from.x, from.y, to.x, to.y); }

// trunc(|p - q| / s) in single precision.
int ModuleOver(ImagePoint p, ImagePoint q, float s) {
    return SaturatingTrunc(static_cast<float>(PtDistance(p, q)) / s);
}

// b + e (a - b) / f, the point beyond a on the line b-a; the extrapolation's own bounds
// result is not consulted (the locate step reports a point outside).
ImagePoint Extrapolate(const EngineContext& ctx, ImagePoint a, ImagePoint b, int e, int f) {
    ImagePoint out = PtAlong(b, a, e, f);
    QrExtrapolatePoint(ctx, out, a, b, e, f);
    return out;
}

// One first spacing beyond B on the line A-B: B + h (B - A) with h = spacing / 6.
ImagePoint Beyond(ImagePoint a, ImagePoint b, int spacing) {
    const float h = static_cast<float>(spacing) / 6.0f;
    return ImagePoint{SaturatingTrunc((static_cast<float>(b.x) - a.x) * h + b.x),
                      SaturatingTrunc((static_cast<float>(b.y) - a.y) * h + b.y)};
}

// A grid line walked outwards: along a row (transposed false) or down a column.
struct LineWalk {
    EngineContext& ctx;
    bool column;
    int line;
    QrGridPoint& P(int i) const { return column ? At(ctx, i, line) : At(ctx, line, i); }
    int Locate(int i, ImagePoint prediction, int module, float angle, float k) const {
        return column ? vistrel::Locate(ctx, i, line, prediction, module, angle, k)
                      : vistrel::Locate(ctx, line, i, prediction, module, angle, k);
    }
};

// QrSearchAlignment4 and 3: the first point one first spacing beyond B, then each next one
// extrapolated from the two before it.
int SearchOutwards(EngineContext& ctx, bool column, int line, int first, float k, ImagePoint a,
                   ImagePoint b, int f) {
    if (!CountsValid(ctx)) return -2;
    const QrWorkArea& qr = ctx.Qr;
    const int L = qr.AlignmentLineCount;
    const int* s = qr.AlignmentSpacings;
    const LineWalk walk{ctx, column, line};
    if (walk.Locate(first, Beyond(a, b, qr.AlignmentFirstSpacing), PtDistance(a, b) / 6, Angle(a, b), k) ==
        kAlignmentNoThreshold)
        return -2;
    const int last = f == 1 ? L - 3 : L - 2;
    for (int i = 3; i <= last; ++i) {
        QrGridPoint& g = walk.P(i);
        // Columns skip a located point; a column's points are all searched again except a
        // located last one.
        if (column ? (i == last && g.Status == 0) : g.Status >= 0) continue;
        const ImagePoint p1 = Pt(walk.P(i - 1)), p2 = Pt(walk.P(i - 2));
        const ImagePoint prediction = Extrapolate(ctx, p1, p2, s[i - 3] + s[i - 2], s[i - 3]);
        if (walk.Locate(i, prediction, PtDistance(p1, p2) / s[i - 3], Angle(p1, p2), k) == kAlignmentNoThreshold)
            return -2;
    }
    if (walk.P(first).Status == -1) return -1;
    for (int i = 3; i <= L - 3; ++i)
        if (walk.P(i).Status == -1) return -1;
    return 0;
}

// QrSearchAlignment2 and QrSearchAlignment: from the far finder's side back to line 2.
int SearchBack(EngineContext& ctx, bool column, int line, int first, float k, ImagePoint a, ImagePoint b) {
    if (!CountsValid(ctx)) return -2;
    const QrWorkArea& qr = ctx.Qr;
    const int L = qr.AlignmentLineCount, m = qr.AlignmentIntervalCount;
    const int* s = qr.AlignmentSpacings;
    const LineWalk walk{ctx, column, line};
    if (walk.P(first).Status == -1 &&
        walk.Locate(first, Beyond(a, b, s[m - 1]), PtDistance(a, b) / 6, Angle(a, b), k) == kAlignmentNoThreshold)
        return -2;
    for (int j = L - 4; j >= 2; --j) {
        if (walk.P(j).Status != -1) continue;
        const ImagePoint p1 = Pt(walk.P(j + 1)), p2 = Pt(walk.P(j + 2));
        const ImagePoint prediction = Extrapolate(ctx, p1, p2, s[j] + s[j - 1], s[j]);
        if (walk.Locate(j, prediction, PtDistance(p2, p1) / s[j], Angle(p1, p2), k) == kAlignmentNoThreshold)
            return -2;
    }
    return 0;
}

}  // namespace

int QrSearchAlignment4(EngineContext& ctx, int, float k, int r, int q, ImagePoint a, ImagePoint b, int f) {
    return SearchOutwards(ctx, false, r, q, k, a, b, f);
}

int QrSearchAlignment3(EngineContext& ctx, int, float k, int r, int q, ImagePoint a, ImagePoint b, int f) {
    return SearchOutwards(ctx, true, q, r, k, a, b, f);
}

int QrSearchAlignment2(EngineContext& ctx, int, float k, int r, int q, ImagePoint a, ImagePoint b) {
    return SearchBack(ctx, false, r, q, k, a, b);
}

int QrSearchAlignment(EngineContext& ctx, int, float k, int r, int q, ImagePoint a, ImagePoint b) {
    return SearchBack(ctx, true, q, r, k, a, b);
}

int QrSearchAlignment5(EngineContext& ctx, int, float k) {
    if (!CountsValid(ctx)) return -2;
    const int L = ctx.Qr.AlignmentLineCount;
    const int* s = ctx.Qr.AlignmentSpacings;
    auto G = [&](int r, int c) { return Pt(At(ctx, r, c)); };
    for (int i = 2; i <= L - 3; ++i) {
        bool marked = false;
        for (int j = 2; j <= L - 2; ++j) {
            if (At(ctx, i, j).Status >= 0) continue;
            const ImagePoint p = PtSub(PtAdd(G(i, j - 1), G(i - 1, j)), G(i - 1, j - 1));
            const int r = Locate(ctx, i, j, p, ModuleOver(p, G(i, j - 1), s[j - 2]), Angle(G(i, j - 1), p), k);
            if (r == kAlignmentNoThreshold) return -2;
            marked |= r < 0;
        }
        if (!marked) continue;
        for (int j = L - 3; j >= 2; --j) {
            if (At(ctx, i, j).Status >= 0) continue;
            const ImagePoint p = PtSub(PtAdd(G(i, j + 1), G(i - 1, j)), G(i - 1, j + 1));
            if (Locate(ctx, i, j, p, PtDistance(p, G(i, j + 1)) / s[j - 1], Angle(G(i, j + 1), p), k) ==
                kAlignmentNoThreshold)
                return -2;
        }
    }
    // The last alignment row, next to the missing finder: from the right, and when a pattern
    // is not found, from the left with the step of the row above.
    const int last = L - 2;
    bool missed = false;
    for (int j = L - 3; j >= 2; --j) {
        const ImagePoint p = PtSub(PtAdd(G(last, j + 1), G(last - 1, j)), G(last - 1, j + 1));
        const int r = Locate(ctx, last, j, p, PtDistance(p, G(last, j + 1)) / s[j - 1], Angle(G(last, j + 1), p), k);
        if (r == kAlignmentNoThreshold) return -2;
        missed |= r == kAlignmentNotFound;
    }
    if (!missed) return 0;
    for (int j = 3; j <= L - 2; ++j) {
        if (At(ctx, last, j).Status >= 0) continue;
        const ImagePoint p = PtSub(PtAdd(G(last, j - 1), G(last - 1, j - 1)), G(last - 1, j - 2));
        if (Locate(ctx, last, j, p, ModuleOver(p, G(last, j - 1), s[j - 2]), Angle(p, G(last, j - 1)), k) ==
            kAlignmentNoThreshold)
            return -2;
    }
    return 0;
}

int QrSearchAlignment6(EngineContext& ctx, int, float k) {
    if (!CountsValid(ctx)) return -2;
    const int L = ctx.Qr.AlignmentLineCount;
    const int* s = ctx.Qr.AlignmentSpacings;
    auto G = [&](int r, int c) { return Pt(At(ctx, r, c)); };
    for (int j = 2; j <= L - 3; ++j) {
        bool marked = false;
        for (int i = 2; i <= L - 2; ++i) {
            if (At(ctx, i, j).Status >= 0) continue;
            const ImagePoint p = PtSub(PtAdd(G(i - 1, j), G(i, j - 1)), G(i - 1, j - 1));
            const int r = Locate(ctx, i, j, p, ModuleOver(p, G(i - 1, j), s[i - 2]), Angle(G(i - 1, j), p), k);
            if (r == kAlignmentNoThreshold) return -2;
            marked |= r < 0;
        }
        if (!marked) continue;
        for (int i = L - 3; i >= 2; --i) {
            if (At(ctx, i, j).Status >= 0) continue;
            const ImagePoint p = PtSub(PtAdd(G(i + 1, j), G(i, j - 1)), G(i + 1, j - 1));
            if (Locate(ctx, i, j, p, PtDistance(p, G(i + 1, j)) / s[i - 1], Angle(G(i + 1, j), p), k) ==
                kAlignmentNoThreshold)
                return -2;
        }
    }
    // The last alignment column: the step of the row above, one column back, over 24 modules
    // for the module size whatever the spacing.
    const int last = L - 2;
    bool missed = false;
    for (int i = 2; i <= L - 2; ++i) {
        const ImagePoint p = PtSub(PtAdd(G(i, last - 1), G(i - 1, last - 1)), G(i - 1, last - 2));
        const int r = Locate(ctx, i, last, p, ModuleOver(p, G(i, last - 1), 24.0f), Angle(p, G(i, last - 1)), k);
        if (r == kAlignmentNoThreshold) return -2;
        missed |= r == kAlignmentNotFound;
    }
    if (!missed) return 0;
    for (int i = L - 3; i >= 2; --i) {
        if (At(ctx, i, last).Status >= 0) continue;
        const ImagePoint p = PtSub(PtAdd(G(i, last - 1), G(i + 1, last - 1)), G(i + 1, last - 2));
        if (Locate(ctx, i, last, p, ModuleOver(p, G(i, last - 1), 24.0f), Angle(p, G(i, last - 1)), k) ==
            kAlignmentNoThreshold)
            return -2;
    }
    return 0;
}

int QrRefineAlignmentByPerspective(EngineContext& ctx, int n) {
    const int L = ctx.Qr.AlignmentLineCount;
    if (L < 2 || L > kQrGridLines) return L;
    const int o = n - 1;
    auto G = [&](int r, int c) { return Pt(At(ctx, r, c)); };
    // The point at grid line k's module position along the first side of the quadrilateral.
    auto onSide = [&](QrGridPoint& out, int k, ImagePoint p0, ImagePoint p1, ImagePoint p2, ImagePoint p3) {
        const ImagePoint p = PerspectivePointOnSide(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, 0,
                                                    QrGridLinePosition(ctx, k, n), o);
        out.x = p.x;
        out.y = p.y;
    };
    const ImagePoint tl = G(0, 0), tr = G(0, L - 1), bl = G(L - 1, 0), br = G(L - 1, L - 1);
    for (int k = 1; k <= L - 2; ++k) {
        onSide(At(ctx, k, 0), k, tl, bl, tr, br);
        onSide(At(ctx, k, L - 1), k, tr, br, tl, bl);
        onSide(At(ctx, 0, k), k, tl, tr, bl, br);
        onSide(At(ctx, L - 1, k), k, bl, br, tl, tr);
    }
    for (int i = 1; i <= L - 2; ++i)
        for (int j = 1; j <= L - 2; ++j)
            if (At(ctx, i, j).Status < 0) onSide(At(ctx, i, j), j, G(i, 0), G(i, L - 1), tl, tr);
    return L;
}

}  // namespace vistrel
