/*
 * Completes the border and the far corner of the alignment grid from points already in
 * ctx.Qr.QrAlignmentPoints, by two separate methods. One projects a block of alignment points to
 * the far edges, fills the remaining points from the resulting corners by perspective, then
 * recomputes finder corners and copies them back into the grid. The other extends each row and
 * column outwards by measured distance ratios, so curved edges are followed line by line. Both
 * need the finder corners and the alignment line count to be in place beforehand.
 */
#include "symbologies/qr/grid/qr_alignment_outer.h"

#include "engine/context.h"
#include "engine/primitives/perspective.h"
#include "symbologies/qr/grid/qr_alignment.h"
#include "symbologies/qr/grid/qr_alignment_grid.h"
#include "symbologies/qr/corners/qr_fourth_corner.h"

namespace vistrel {

namespace {

QrGridPoint& At(EngineContext& ctx, int r, int c) { return ctx.Qr.QrAlignmentPoints[r][c]; }
ImagePoint Pt(const QrGridPoint& g) { return ImagePoint{g.x, g.y}; }
// Moves the coordinates only; Status stays, so a computed point still counts as not located.
void Put(QrGridPoint& g, ImagePoint p) {
    g.x = p.x;
    g.y = p.y;
}

// Point at m of o modules along side p0-p1. p2-p3 is the opposite side and must run the same way,
// p2 facing p0.
ImagePoint OnSide(ImagePoint p0, ImagePoint p1, ImagePoint p2, ImagePoint p3, int m, int o) {
    return PerspectivePointOnSide(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, 0, m, o);
}

int Distance(ImagePoint a, ImagePoint b) { return PointDistance(a.x, a.y, b.x, b.y); }

// g := b + e (a - b) / f with e and f the distances given; left as it was when f = 0.
void Extrapolate(EngineContext& ctx, QrGridPoint& g, ImagePoint a, ImagePoint b, int e, int f) {
    ImagePoint out;
    if (f == 0) return;
    QrExtrapolatePoint(ctx, out, a, b, e, f);
    Put(g, out);
}

// Sets `corner` to the meeting point of p1-p2 with p3-p4 when it lies inside the image.
void CornerFromLines(EngineContext& ctx, ImagePoint& corner, ImagePoint p1, ImagePoint p2,
                     ImagePoint p3, ImagePoint p4) {
    // The meeting point comes back through the shared FinderLineCorner; on failure `corner` keeps
    // its earlier value.
    if (QrIntersectFinderLines(ctx, p1, p2, p3, p4) == 0)
        corner = ctx.Qr.QrFinderCornerSets.FinderLineCorner;
}

// Sets `corner` to where the line through p parallel to a-b meets the line c-d.
void CornerFromParallel(ImagePoint& corner, ImagePoint p, ImagePoint a, ImagePoint b, ImagePoint c,
                        ImagePoint d) {
    LineEquation across;
    LineFromPoints(c.x, c.y, d.x, d.y, across);
    QrLinesMeet(QrLineThroughPoints(p, a, b), across, corner);
}

}  // namespace

int QrFarCornerAlignment(EngineContext& ctx, int n) {
    const int L = ctx.Qr.AlignmentLineCount;
    auto G = [&](int r, int c) { return Pt(At(ctx, r, c)); };
    auto p = [&](int k) { return QrGridLinePosition(ctx, k, n); };

    // Largest block of rows 1..u and columns 1..t whose bottom row has a located pattern
    // at column t, both at least half the grid.
    const int h = L / 2;
    // With L = 7, h is 3: if row 5 has its last located pattern at column 2, the search moves up
    // to row 4, and a pattern at column 5 there gives u = 4, t = 5.
    int u = L - 2, t = 0;
    for (;; --u) {
        if (u < h) return -1;
        for (int c = L - 2; c >= 1; --c)
            if (At(ctx, u, c).Status == 0) {
                t = c;
                break;
            }
        if (t >= h) break;
    }

    // Module row 6 is the origin, so the block is p(u) - 6 modules high and the bottom edge lies n
    // - 7 from it. For n = 45 and u = 3 a side of 32 modules is stretched to 38.
    ImagePoint a, b;
    if (PerspectiveSidePoints(G(1, 1).x, G(1, 1).y, G(u, 1).x, G(u, 1).y, G(1, t).x, G(1, t).y,
                              G(u, t).x, G(u, t).y, p(u) - 6, n - 7, a, b) != 0)
        return -1;
    Put(At(ctx, L - 1, t), b);
    // Starts from the bottom point just stored at column t, so it must come second; here columns
    // count from 0, and p(t) modules are stretched to n - 1.
    if (PerspectiveSidePoints(G(1, 0).x, G(1, 0).y, G(1, t).x, G(1, t).y, G(L - 1, 0).x,
                              G(L - 1, 0).y, G(L - 1, t).x, G(L - 1, t).y, p(t), n - 1, a, b) != 0)
        return -1;
    Put(At(ctx, L - 1, L - 1), b);

    const int o = n - 1;
    for (int i = 2; i <= L - 2; ++i)
        Put(At(ctx, 0, i), OnSide(G(0, 0), G(0, L - 1), G(L - 1, 0), G(L - 1, L - 1), p(i), o));
    for (int i = 2; i <= L - 2; ++i)
        Put(At(ctx, L - 1, i), OnSide(G(L - 1, 0), G(L - 1, L - 1), G(0, 0), G(0, L - 1), p(i), o));
    // The side columns come after the top and bottom rows because the left one takes its opposite
    // side from column L - 2, which those loops have just written.
    for (int i = 2; i <= L - 2; ++i)
        Put(At(ctx, i, 0), OnSide(G(0, 0), G(L - 1, 0), G(0, L - 2), G(L - 1, L - 2), p(i), o));
    for (int i = 2; i <= L - 2; ++i)
        Put(At(ctx, i, L - 1), OnSide(G(0, L - 1), G(L - 1, L - 1), G(0, 1), G(L - 1, 1), p(i), o));
    // Needs both side columns finished, as each row is divided between its own two end points.
    // Located patterns keep their measured position.
    for (int i = 1; i <= L - 2; ++i)
        for (int j = 1; j <= L - 2; ++j)
            if (At(ctx, i, j).Status < 0)
                Put(At(ctx, i, j), OnSide(G(i, 0), G(i, L - 1), G(0, 0), G(0, L - 1), p(j), o));

    // Runs after the fill because the pattern at (L - 2, L - 2) may have only just received its
    // position. The new corners go to the finder sets, and the copy that follows brings them into
    // the grid before AreaCorners is read.
    QrFinderOuterLines(ctx, At(ctx, L - 2, L - 2));
    QrCopyCornersToGrid(ctx, 3, L);
    ctx.Grid.AreaCorners = CornerQuad{G(1, 1), G(1, L - 2), G(L - 2, L - 2), G(L - 2, 1)};
    return 0;
}

// Works because v shares module row n - 7 with the top side of the bottom-left finder and module
// column n - 7 with the left side of the top-right one, giving long baselines for those sides. The
// corners f1[3] and f2[1] are left alone.
void QrFinderOuterLines(EngineContext& ctx, const QrGridPoint& v) {
    QrFinderCornerSet* sets = ctx.Qr.QrFinderCornerSets.Sets;
    const ImagePoint* m0 = sets[0].Midpoints;
    const ImagePoint* m1 = sets[1].Midpoints;
    const ImagePoint* m2 = sets[2].Midpoints;
    ImagePoint* f1 = sets[1].Corners;
    ImagePoint* f2 = sets[2].Corners;
    const ImagePoint V = Pt(v);
    // Midpoints: 0 top, 1 right, 2 bottom, 3 left side.
    CornerFromLines(ctx, f1[0], m0[3], m1[3], m1[0], V);
    CornerFromLines(ctx, f1[1], m0[1], m1[1], m1[0], V);
    CornerFromParallel(f1[2], m1[2], m1[0], V, m0[1], m1[1]);
    CornerFromLines(ctx, f2[0], m0[0], m2[0], m2[3], V);
    CornerFromLines(ctx, f2[3], m0[2], m2[2], m2[3], V);
    CornerFromParallel(f2[2], m2[1], m2[3], V, m0[2], m2[2]);
}

void QrInterpolateMissingAlignment(EngineContext& ctx) {
    const int L = ctx.Qr.AlignmentLineCount;
    auto G = [&](int r, int c) { return Pt(At(ctx, r, c)); };
    // Row 1 supplies the ratio for the left edge. With distances 704 and 512, a row whose points 2
    // and 1 lie at x = 800 and 288 gets its edge point at 800 - 704 = 96.
    const int acrossOut = Distance(G(1, 0), G(1, 2)), acrossIn = Distance(G(1, 1), G(1, 2));
    for (int r = 2; r <= L - 3; ++r) Extrapolate(ctx, At(ctx, r, 0), G(r, 1), G(r, 2), acrossOut, acrossIn);
    const int rightOut = Distance(G(1, L - 1), G(1, L - 3)), rightIn = Distance(G(1, L - 2), G(1, L - 3));
    // Runs to L - 2, one row further than the left edge, since no finder supplies the right end of
    // that row.
    for (int r = 2; r <= L - 2; ++r)
        Extrapolate(ctx, At(ctx, r, L - 1), G(r, L - 2), G(r, L - 3), rightOut, rightIn);
    const int downOut = Distance(G(0, 1), G(2, 1)), downIn = Distance(G(1, 1), G(2, 1));
    for (int c = 2; c <= L - 3; ++c) Extrapolate(ctx, At(ctx, 0, c), G(1, c), G(2, c), downOut, downIn);
    const int bottomOut = Distance(G(L - 1, 1), G(L - 3, 1)), bottomIn = Distance(G(L - 2, 1), G(L - 3, 1));
    for (int c = 2; c <= L - 2; ++c)
        Extrapolate(ctx, At(ctx, L - 1, c), G(L - 2, c), G(L - 3, c), bottomOut, bottomIn);

    // The last two points of the bottom row and right column must already be extrapolated; if
    // their lines do not meet, the corner keeps its earlier position.
    LineEquation row, column;
    LineFromPoints(G(L - 1, L - 3).x, G(L - 1, L - 3).y, G(L - 1, L - 2).x, G(L - 1, L - 2).y, row);
    LineFromPoints(G(L - 3, L - 1).x, G(L - 3, L - 1).y, G(L - 2, L - 1).x, G(L - 2, L - 1).y, column);
    ImagePoint corner;
    if (QrLinesMeet(row, column, corner)) Put(At(ctx, L - 1, L - 1), corner);
}

}  // namespace vistrel
