/*
 * Builds the grid of reference points by which a QR symbol is sampled. QrSetupGrid clears the grid
 * and chooses by size: 21 modules need just a fourth corner, up to 41 one pattern is located and
 * the outer points follow from it, and above that a first row and first column are located and the
 * interior filled from them. Known points predict their neighbours, so the finder corners must be
 * in place first. Points, Status and spacings are shared through ctx.Qr, with a Status of 0 or
 * more meaning known. If the search fails, a perspective grid over four corners can replace it.
 */
#include "symbologies/qr/grid/qr_alignment_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/line_trace.h"
#include "engine/primitives/perspective.h"
#include "engine/primitives/saturate.h"
#include "symbologies/qr/grid/qr_alignment.h"
#include "symbologies/qr/grid/qr_alignment_outer.h"
#include "symbologies/qr/curvature/qr_curvature.h"
#include "symbologies/qr/curvature/qr_curved_alignment.h"
#include "symbologies/qr/corners/qr_edge_trace.h"
#include "symbologies/qr/corners/qr_edge_timing.h"
#include "symbologies/qr/grid/qr_sampling_areas.h"
#include "symbologies/qr/timing/qr_timing_lines.h"

namespace vistrel {

namespace {

constexpr int kVersion1Size = 21;
// With this variant QrAlignmentGrid skips the curvature measurement and treats both first lines as
// straight.
constexpr int kVariantStraight = 1;

QrGridPoint& At(EngineContext& ctx, int r, int c) { return ctx.Qr.QrAlignmentPoints[r][c]; }
ImagePoint Pt(const QrGridPoint& g) { return ImagePoint{g.x, g.y}; }
void Put(QrGridPoint& g, ImagePoint p) {
    g.x = p.x;
    g.y = p.y;
}

float FloatDistance(ImagePoint a, ImagePoint b) {
    const float dx = static_cast<float>(int64_t{a.x} - b.x);
    const float dy = static_cast<float>(int64_t{a.y} - b.y);
    return std::sqrt(dx * dx + dy * dy);
}

int Distance(ImagePoint a, ImagePoint b) { return PointDistance(a.x, a.y, b.x, b.y); }

// from + f (to - from) per coordinate in floating point, truncated.
ImagePoint Along(ImagePoint from, ImagePoint to, double f) {
    // f above 1 extrapolates beyond the second point: from 100 to 200 with f = 1.5 gives 250.
    return ImagePoint{SaturatingTrunc(from.x + f * (static_cast<double>(to.x) - from.x)),
                      SaturatingTrunc(from.y + f * (static_cast<double>(to.y) - from.y))};
}

// a + b - c: the fourth corner of the parallelogram with b and c beside a.
ImagePoint Parallelogram(ImagePoint a, ImagePoint b, ImagePoint c) {
    // When a is passed twice the result is 2a - c, the reflection of c through a; callers use it
    // to continue a line past a.
    return ImagePoint{ClampToInt(int64_t{a.x} + b.x - c.x), ClampToInt(int64_t{a.y} + b.y - c.y)};
}

int SidePoints(ImagePoint p0, ImagePoint p1, ImagePoint p2, ImagePoint p3, int n, int k,
               ImagePoint& a, ImagePoint& b) {
    return PerspectiveSidePoints(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, n, k, a, b);
}

// Stores the prediction in g, then the located centre and its status.
int LocateAt(EngineContext& ctx, QrGridPoint& g, ImagePoint prediction, int a, float angle,
             float k) {
    // Needed first because QrLocateAlignment leaves its outputs untouched when it has no
    // threshold. A point not found gets the prediction back as well, so g holds coordinates that
    // later predictions can build on, whatever its status.
    Put(g, prediction);
    g.Status = QrLocateAlignment(ctx, prediction, a, angle, k, g.x, g.y, 1);
    return g.Status;
}

float Angle(ImagePoint from, ImagePoint to) { return QrLineAngle(from.x, from.y, to.x, to.y); }

// Point j of the first alignment row ([1][j]) or, transposed, of the first column ([j][1]).
QrGridPoint& FirstLine(EngineContext& ctx, bool column, int j) {
    return column ? At(ctx, j, 1) : At(ctx, 1, j);
}

// Works outward from the start: point 2 by interpolation between the two finder corners, later
// ones by extending the last two points. k is the module size across the line divided by that
// along it. The two finder corners must already be in the grid.
int FirstLineAlignment(EngineContext& ctx, int n, float k, bool column) {
    const QrWorkArea& qr = ctx.Qr;
    const int L = qr.AlignmentLineCount;
    const int* spacings = qr.AlignmentSpacings;
    auto P = [&](int j) { return Pt(FirstLine(ctx, column, j)); };
    const float span = static_cast<float>(n - 13);
    const ImagePoint start = P(1), end = P(L - 2);
    // For n = 45 the span is 32 modules and the first spacing 16, so point 2 is predicted halfway.
    const ImagePoint first = Along(start, end, qr.AlignmentFirstSpacing / span);
    if (LocateAt(ctx, FirstLine(ctx, column, 2), first, SaturatingTrunc(FloatDistance(start, end) / span),
                 Angle(start, end), k) == kAlignmentNoThreshold)
        return -2;
    for (int j = 3; j <= L - 3; ++j) {
        const int s = spacings[j - 3], s2 = spacings[j - 2];
        // s is the interval between the two previous points and s2 the one to the new point. With
        // n = 141 and j = 3 they are 24 and 26, so the factor from point 1 is 50 / 24.
        const ImagePoint prediction = Along(P(j - 2), P(j - 1), static_cast<float>(s + s2) / s);
        const int a = SaturatingTrunc(FloatDistance(P(j - 1), P(j - 2)) / s);
        if (LocateAt(ctx, FirstLine(ctx, column, j), prediction, a, Angle(P(j - 1), P(j - 2)), k) ==
            kAlignmentNoThreshold)
            return -2;
    }
    if (L > 5) {
        bool missing = false;
        // A miss leaves its prediction in place and the errors add up along the line, so points
        // from 3 on get a second try from the other end.
        for (int j = 3; j <= L - 3; ++j) missing |= FirstLine(ctx, column, j).Status == -1;
        if (missing) {
            const int r = column ? QrAlignmentColumnFromFarSide(ctx, n, k)
                                 : QrAlignmentRowFromFarSide(ctx, n, k);
            if (r != 0) return -1;
        }
    }
    return 0;
}

// Retries the missing points from the far finder back towards point 3; located ones are kept and
// serve as anchors.
int FirstLineFromFarSide(EngineContext& ctx, int n, float k, bool column) {
    const QrWorkArea& qr = ctx.Qr;
    const int L = qr.AlignmentLineCount, m = qr.AlignmentIntervalCount;
    const int* spacings = qr.AlignmentSpacings;
    auto P = [&](int j) { return Pt(FirstLine(ctx, column, j)); };
    if (FirstLine(ctx, column, L - 3).Status == -1) {
        // The far finder's side, from L - 2 to L - 1, is 6 modules. Reflected inward and scaled by
        // the last spacing over 6, it reaches the next pattern: a spacing of 26 is 4.33 sides.
        const ImagePoint prediction =
            Along(P(L - 2), Parallelogram(P(L - 2), P(L - 2), P(L - 1)), spacings[m - 1] / 6.0f);
        const int a = Distance(P(1), P(L - 2)) / (n - 13);
        if (LocateAt(ctx, FirstLine(ctx, column, L - 3), prediction, a, Angle(P(1), P(L - 2)), k) ==
            kAlignmentNoThreshold)
            return -2;
    }
    for (int j = L - 4; j >= 3; --j) {
        if (FirstLine(ctx, column, j).Status != -1) continue;
        // spacings[j] separates points j + 1 and j + 2, and spacings[j - 1] separates j and j + 1;
        // the ratio counts from point j + 2.
        const float ratio = static_cast<float>(spacings[j] + spacings[j - 1]) / spacings[j];
        const ImagePoint prediction = Along(P(j + 2), P(j + 1), ratio);
        const int a = Distance(P(j + 1), P(j + 2)) / spacings[j];
        if (LocateAt(ctx, FirstLine(ctx, column, j), prediction, a, Angle(P(j + 1), P(j + 2)), k) ==
            kAlignmentNoThreshold)
            return -2;
    }
    return 0;
}

// Versions 2 to 6: the one pattern at [2][2] and the rest of the 4 x 4 grid by perspective.
int SingleAlignmentGrid(EngineContext& ctx, int d) {
    // The top-right finder gives the module size and proportions: its sides span 6 modules between
    // corner points, hence w1 / 6, and w2 / w1 is the height to width ratio.
    const QrFinderCornerSet& f2 = ctx.Qr.QrFinderCornerSets.Sets[2];
    auto G = [&](int r, int c) { return Pt(At(ctx, r, c)); };
    const float w1 = FloatDistance(f2.Corners[0], f2.Corners[1]);
    const float w2 = FloatDistance(f2.Corners[0], f2.Corners[3]);
    if (w1 == 0.0f) return -1;
    const int r = LocateAt(ctx, At(ctx, 2, 2), Parallelogram(G(1, 2), G(2, 1), G(1, 1)),
                           SaturatingTrunc(w1 / 6), Angle(G(1, 1), G(1, 2)), w2 / w1);
    // Without the located pattern there is nothing to derive the outer points from. The two
    // failures stay distinct, since QrSetupGrid tries another method after -1 but gives up after
    // -2.
    if (r < 0) return r;

    // The bottom and right edge points: by perspective when it lands on the finder's corner
    // within a module, else by extrapolating the alignment pattern's offset.
    bool reliable = true;
    ImagePoint R, S;
    // This side of the bottom-left finder is 6 modules long, so a sixth of it is the one-module
    // tolerance for R. The finder corner is a measured point and so serves as a check on the
    // perspective.
    const int belowSide = Distance(G(2, 1), G(3, 1));
    if (SidePoints(G(1, 1), G(2, 1), G(1, 2), G(2, 2), d, d + 6, R, S) == 0 &&
        Distance(R, G(3, 1)) < belowSide / 6) {
        Put(At(ctx, 3, 2), S);
    } else {
        reliable = false;
        const int down = Distance(G(1, 1), G(2, 1));
        if (down == 0) return -1;
        // Continues the line from [1][2] through [2][2] in proportion to the left side. For n = 25
        // that side has 12 modules above and 6 below, a factor of about 0.5.
        Put(At(ctx, 3, 2), Along(G(2, 2), Parallelogram(G(2, 2), G(2, 2), G(1, 2)),
                                 static_cast<float>(belowSide) / static_cast<float>(down)));
    }
    // The same test and fallback for the right edge, with rows and columns exchanged.
    const int besideSide = Distance(G(1, 2), G(1, 3));
    if (SidePoints(G(1, 1), G(1, 2), G(2, 1), G(2, 2), d, d + 6, R, S) == 0 &&
        Distance(R, G(1, 3)) < besideSide / 6) {
        Put(At(ctx, 2, 3), S);
    } else {
        reliable = false;
        const int across = Distance(G(1, 1), G(1, 2));
        if (across == 0) return -1;
        Put(At(ctx, 2, 3), Along(G(2, 2), Parallelogram(G(2, 2), G(2, 2), G(2, 1)),
                                 static_cast<float>(besideSide) / static_cast<float>(across)));
    }
    ImagePoint far;
    // The perspective corner is used only if both edge points passed their check; otherwise the
    // bottom and right lines are intersected.
    if (!reliable || SidePoints(G(1, 1), G(1, 2), G(3, 1), G(3, 2), d, d + 6, R, far) != 0) {
        if (QrIntersectLines(G(3, 1), G(3, 2), G(1, 3), G(2, 3), far) != 0) return -1;
    }
    Put(At(ctx, 3, 3), far);
    return 0;
}

}  // namespace

void QrAlignmentSpacings(EngineContext& ctx, int n) {
    QrWorkArea& qr = ctx.Qr;
    // One interval up to n = 41, two from 45. The grid has m + 3 lines: m + 1 through the patterns
    // and one outer line at each end.
    const int m = (n - 14) / 28 + 1;
    // Integer divisions round the common spacing to an even number. For n = 141, m is 5 and d is 2
    // * (50 / 4) + 2 = 26.
    const int d = ((2 * n - 2 * m - 26) / m + 1) / 4 * 2 + 2;
    qr.AlignmentIntervalCount = m;
    qr.AlignmentSpacing = d;
    qr.AlignmentLineCount = m + 3;
    for (int i = 0; i < kQrGridLines; ++i) qr.AlignmentSpacings[i] = 0;
    if (n > 41) {
        // The first interval takes what the equal ones leave over: n = 141 gives 141 - 4 * 26 - 13
        // = 24. AlignmentFirstSpacing is not set for smaller symbols, whose route does not read
        // it.
        qr.AlignmentFirstSpacing = n - (m - 1) * d - 13;
        qr.AlignmentSpacings[0] = qr.AlignmentFirstSpacing;
        for (int i = 1; i < m; ++i) qr.AlignmentSpacings[i] = d;
    } else {
        qr.AlignmentSpacings[0] = d;
    }
}

int QrGridLinePosition(const EngineContext& ctx, int k, int n) {
    const int L = ctx.Qr.AlignmentLineCount;
    if (k <= 0) return 0;
    if (k >= L - 1) return n - 1;
    int position = 6;
    for (int i = 0; i <= k - 2; ++i) position += ctx.Qr.AlignmentSpacings[i];
    return position;
}

// A skip of 0 to 2 leaves that finder out; 3 matches none, so the three finders are copied. lines
// must be the line count of the grid in use, as it places the far finders.
void QrCopyCornersToGrid(EngineContext& ctx, int skip, int lines) {
    const QrFinderCornerSetList& s = ctx.Qr.QrFinderCornerSets;
    const int L = lines;
    // Grid rows and columns of each finder's corners c0..c3.
    const int rows[3][4] = {{0, 0, 1, 1}, {L - 2, L - 2, L - 1, L - 1}, {0, 0, 1, 1}};
    const int columns[3][4] = {{0, 1, 1, 0}, {0, 1, 1, 0}, {L - 2, L - 1, L - 1, L - 2}};
    for (int f = 0; f < 3; ++f) {
        if (f == skip) continue;
        for (int c = 0; c < 4; ++c) {
            QrGridPoint& g = At(ctx, rows[f][c], columns[f][c]);
            Put(g, s.Sets[f].Corners[c]);
            // Marks the corner as known, so the filling passes neither search for it nor overwrite
            // it.
            g.Status = 0;
        }
    }
}

void QrFourthCorner(EngineContext& ctx, int n, int timing) {
    QrAlignmentSpacings(ctx, n);
    // The 4 here fixes the corner at [3][3], where the rest of this function and its two helpers
    // expect it.
    QrCopyCornersToGrid(ctx, 3, 4);
    QrFinderCornerSetList& s = ctx.Qr.QrFinderCornerSets;
    // On this route the stored fourth corner is taken as given and copied into the grid; the
    // others compute it and store it back.
    if (ctx.Qr.QrCandidateRoute == 1) {
        Put(At(ctx, 3, 3), s.FourthCorner);
        return;
    }
    if (timing == 1)
        QrFourthCornerByTimingLines(ctx, n);
    else
        QrFourthCornerByIntersection(ctx);
    s.FourthCorner = Pt(At(ctx, 3, 3));
}

void QrFourthCornerByTimingLines(EngineContext& ctx, int n) {
    // Stored line steps of the two traces and the LineMidGrey selectors of the right edge
    // (traced from the top-right corner) and the bottom edge (from the bottom-left corner).
    constexpr int kTopRightToCorner = 1, kCornerToTopRight = 2;
    constexpr int kBottomLeftToCorner = 3, kCornerToBottomLeft = 4;
    constexpr int kSelectRightEdge = 2, kSelectBottomEdge = 3;
    const ImagePoint topRight = Pt(At(ctx, 0, 3)), bottomLeft = Pt(At(ctx, 3, 0));
    const ImagePoint estimate = Parallelogram(topRight, bottomLeft, Pt(At(ctx, 0, 0)));
    // Stored before the line setup, so an early return leaves the parallelogram estimate as the
    // result.
    Put(At(ctx, 3, 3), estimate);

    LineStep* steps = ctx.Lines.StoredLineSteps;
    // Both edges are set up in both directions before the first trace, because each trace is
    // handed the steps of the other edge too.
    if (LineStepSetup(topRight.x, topRight.y, estimate.x, estimate.y, steps[kTopRightToCorner]) != 0 ||
        LineStepSetup(estimate.x, estimate.y, topRight.x, topRight.y, steps[kCornerToTopRight]) != 0 ||
        LineStepSetup(bottomLeft.x, bottomLeft.y, estimate.x, estimate.y, steps[kBottomLeftToCorner]) != 0 ||
        LineStepSetup(estimate.x, estimate.y, bottomLeft.x, bottomLeft.y, steps[kCornerToBottomLeft]) != 0)
        return;
    auto extent = [](ImagePoint a, ImagePoint b) {
        return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
    };
    // The larger coordinate difference along one finder side on each traced edge.
    ctx.Lines.StoredLength1 = extent(topRight, Pt(At(ctx, 1, 3)));
    ctx.Lines.StoredLength2 = extent(bottomLeft, Pt(At(ctx, 3, 1)));

    // Each trace moves the working corner in place; a failed one is no error.
    ImagePoint working = estimate;
    // The selector has to match the edge being traced, so it is set again before the second call.
    // That call starts from the corner as the first one left it.
    ctx.Qr.StoredLineSelector = kSelectRightEdge;
    QrTraceTimingLine(ctx, topRight, working, bottomLeft, kTopRightToCorner, kCornerToTopRight,
                      kBottomLeftToCorner, kCornerToBottomLeft, n);
    ctx.Qr.StoredLineSelector = kSelectBottomEdge;
    QrTraceTimingLine(ctx, bottomLeft, working, topRight, kBottomLeftToCorner, kCornerToBottomLeft,
                      kTopRightToCorner, kCornerToTopRight, n);
    Put(At(ctx, 3, 3), working);
}

// Intersects the bottom side of the bottom-left finder with the right side of the top-right
// finder. Without an intersection [3][3] keeps its value.
void QrFourthCornerByIntersection(EngineContext& ctx) {
    ImagePoint corner;
    if (QrIntersectLines(Pt(At(ctx, 3, 0)), Pt(At(ctx, 3, 1)), Pt(At(ctx, 0, 3)), Pt(At(ctx, 1, 3)),
                         corner) == 0)
        Put(At(ctx, 3, 3), corner);
}

int QrAlignmentFirstRow(EngineContext& ctx, int n, float ratio) {
    return FirstLineAlignment(ctx, n, ratio, false);
}

int QrAlignmentFirstColumn(EngineContext& ctx, int n, float ratio) {
    return FirstLineAlignment(ctx, n, ratio, true);
}

int QrAlignmentRowFromFarSide(EngineContext& ctx, int n, float ratio) {
    return FirstLineFromFarSide(ctx, n, ratio, false);
}

int QrAlignmentColumnFromFarSide(EngineContext& ctx, int n, float ratio) {
    return FirstLineFromFarSide(ctx, n, ratio, true);
}

// Fills the interior from a finished first row and first column in up to three passes: forward,
// back along a row with misses, and upward from the row below. Points still missing at the end
// keep their last prediction and the result is 0; a threshold failure stops the work with -2.
int QrFillAlignmentGrid(EngineContext& ctx, float k) {
    const int L = ctx.Qr.AlignmentLineCount;
    const int* spacings = ctx.Qr.AlignmentSpacings;
    auto G = [&](int r, int c) { return Pt(At(ctx, r, c)); };
    auto locate = [&](int i, int j, ImagePoint prediction, int a, float angle) {
        return LocateAt(ctx, At(ctx, i, j), prediction, a, angle, k);
    };
    for (int i = 2; i <= L - 2; ++i) {
        bool rowFailed = false;
        for (int j = 2; j <= L - 2; ++j) {
            if (At(ctx, i, j).Status >= 0) continue;
            // Left plus above minus above-left. Going by rows from the top left, these three
            // already have coordinates, located or predicted.
            const ImagePoint p = Parallelogram(G(i, j - 1), G(i - 1, j), G(i - 1, j - 1));
            // The distance to the left neighbour covers spacings[j - 2] modules, which turns it
            // into a module size.
            const int r = locate(i, j, p, SaturatingTrunc(FloatDistance(p, G(i, j - 1)) / spacings[j - 2]),
                                 Angle(G(i, j - 1), p));
            if (r == kAlignmentNoThreshold) return -2;
            rowFailed |= r != 0;
        }
        // The way back needs a located point at the right end as its anchor; without one the row
        // is left for the upward pass.
        if (!rowFailed || At(ctx, i, L - 2).Status == -1) continue;
        // Runs down to column 1, so a miss in the first column is retried here too.
        for (int j = L - 3; j >= 1; --j) {
            if (At(ctx, i, j).Status >= 0) continue;
            const ImagePoint p = Parallelogram(G(i, j + 1), G(i - 1, j), G(i - 1, j + 1));
            if (locate(i, j, p, SaturatingTrunc(FloatDistance(p, G(i, j + 1)) / spacings[j - 1]),
                       Angle(G(i, j + 1), p)) == kAlignmentNoThreshold)
                return -2;
        }
    }
    bool missing = false;
    for (int i = 2; i <= L - 2; ++i)
        for (int j = 2; j <= L - 2; ++j) missing |= At(ctx, i, j).Status == -1;
    if (!missing) return 0;
    // Starts one row above the last, as the prediction uses the row below. Misses in the last row
    // therefore stay as they are.
    for (int i = L - 3; i >= 2; --i)
        for (int j = 2; j <= L - 2; ++j) {
            if (At(ctx, i, j).Status >= 0) continue;
            const ImagePoint p = Parallelogram(G(i, j - 1), G(i + 1, j), G(i + 1, j - 1));
            // Module size and angle are taken from the row below, between the same two columns.
            const int a = SaturatingTrunc(FloatDistance(G(i + 1, j), G(i + 1, j - 1)) / spacings[j - 2]);
            if (locate(i, j, p, a, Angle(G(i + 1, j), G(i + 1, j - 1))) == kAlignmentNoThreshold)
                return -2;
        }
    return 0;
}

// Needs the line count and spacings from QrAlignmentSpacings and a stored FourthCorner. Status is
// left unchanged, so filled points still count as not located.
void QrFillGridByPerspective(EngineContext& ctx, int n) {
    const int L = ctx.Qr.AlignmentLineCount;
    const QrFinderCornerSetList& s = ctx.Qr.QrFinderCornerSets;
    Put(At(ctx, 0, 0), s.Sets[0].Corners[0]);
    Put(At(ctx, 0, L - 1), s.Sets[2].Corners[1]);
    Put(At(ctx, L - 1, 0), s.Sets[1].Corners[3]);
    Put(At(ctx, L - 1, L - 1), s.FourthCorner);
    const ImagePoint tl = Pt(At(ctx, 0, 0)), tr = Pt(At(ctx, 0, L - 1));
    const ImagePoint bl = Pt(At(ctx, L - 1, 0)), br = Pt(At(ctx, L - 1, L - 1));
    for (int i = 0; i < L; ++i)
        for (int j = 0; j < L; ++j) {
            const bool corner = (i == 0 || i == L - 1) && (j == 0 || j == L - 1);
            QrGridPoint& g = At(ctx, i, j);
            // Corners were written above, and points located before the search failed keep their
            // measured place.
            if (corner || g.Status >= 0) continue;
            // Positions count module centres from 0 to n - 1, which is why the side length is n -
            // 1 and not n.
            Put(g, PerspectivePointOnSide(tl.x, tl.y, tr.x, tr.y, bl.x, bl.y, br.x, br.y,
                                          QrGridLinePosition(ctx, i, n),
                                          QrGridLinePosition(ctx, j, n), n - 1));
        }
}

int QrAlignmentGrid(EngineContext& ctx, int n, int variant) {
    QrAlignmentSpacings(ctx, n);
    const int L = ctx.Qr.AlignmentLineCount;
    QrCopyCornersToGrid(ctx, 3, L);
    const QrFinderCornerSetList& s = ctx.Qr.QrFinderCornerSets;
    const float u = FloatDistance(s.Sets[0].Corners[2], s.Sets[2].Corners[3]);  // across
    const float t = FloatDistance(s.Sets[0].Corners[2], s.Sets[1].Corners[1]);  // down
    // Both lengths become divisors in the ratios below.
    if (u == 0.0f || t == 0.0f) return -1;

    bool curvedTop = false, curvedLeft = false;
    if (n <= 41) {
        const int r = SingleAlignmentGrid(ctx, ctx.Qr.AlignmentSpacing);
        if (r != 0) return r;
    } else {
        if (variant != kVariantStraight) {
            int rowFlag = 0, columnFlag = 0;
            QuadCurve rowCurve, columnCurve;
            QrEdgeCurvature(ctx, variant == 0 ? 0 : 1, rowFlag, columnFlag, rowCurve, columnCurve);
            curvedTop = rowFlag != 0;
            curvedLeft = columnFlag != 0;
        }
        // The ratio is the module size across the line over that along it, so the row takes t / u
        // and the column its inverse. Failures become -1 here, threshold failures included, which
        // lets QrSetupGrid fall back to perspective for large symbols.
        if ((curvedTop ? QrCurvedAlignmentRow(ctx, n) : QrAlignmentFirstRow(ctx, n, t / u)) != 0)
            return -1;
        if ((curvedLeft ? QrCurvedAlignmentColumn(ctx, n) : QrAlignmentFirstColumn(ctx, n, u / t)) != 0)
            return -1;
        // Comes after both first lines, since its predictions start from row 1 and column 1.
        if (QrFillAlignmentGrid(ctx, t / u) != 0) return -1;
    }
    CornerQuad& area = ctx.Grid.AreaCorners;
    // Listed in cyclic order: top left, top right, bottom right, bottom left.
    area = CornerQuad{Pt(At(ctx, 1, 1)), Pt(At(ctx, 1, L - 2)), Pt(At(ctx, L - 2, L - 2)),
                      Pt(At(ctx, L - 2, 1))};
    if (n > 41) {
        // One curved edge is enough to take the interpolation branch, which reports no failure
        // here.
        if (!curvedTop && !curvedLeft) {
            if (QrFarCornerAlignment(ctx, n) != 0) return -1;
        } else {
            QrInterpolateMissingAlignment(ctx);
        }
    }
    ctx.Qr.QrFinderCornerSets.FourthCorner = Pt(At(ctx, L - 1, L - 1));
    return 0;
}

int QrSetupGrid(EngineContext& ctx, int n, int& curvedModel, int variant) {
    curvedModel = 0;
    // Sizes run in steps of 4 from 21: 25 passes because 25 - 17 = 8, while 23 leaves a remainder
    // of 2 and is refused.
    if (n < kVersion1Size || n > kGridSide || (n - 17) % 4 != 0) return -1;
    // Status -1 on each point keeps results of an earlier symbol from being taken as located in
    // this one.
    for (auto& row : ctx.Qr.QrAlignmentPoints)
        for (QrGridPoint& g : row) g = QrGridPoint{0, 0, -1};
    if (n == kVersion1Size) {
        QrFourthCorner(ctx, n, 0);
        return QrVersion1Grid(ctx);
    }
    const int r = QrAlignmentGrid(ctx, n, variant);
    // No threshold means that the sample area left the image; this ends the attempt without the
    // perspective fallback.
    if (r == -2) return -1;
    if (r != 0) {
        // The perspective fill reads FourthCorner, so the corner is worked out ahead of it. The
        // line count it also needs was set at the start of QrAlignmentGrid, even though that call
        // failed.
        if (QrFourthCornerFromEdges(ctx, n) != 0) return -1;
        QrFillGridByPerspective(ctx, n);
    }
    return QrSampleAreas(ctx, variant, curvedModel) == 0 ? 0 : -1;
}

}  // namespace vistrel
