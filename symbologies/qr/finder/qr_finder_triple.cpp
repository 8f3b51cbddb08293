// Finder triple check: triangle of the centres, boxes found again and oriented, the corner
// finder and the two edge finders, and the canonical corner sets.
#include <algorithm>
#include <cmath>

#include "engine/context.h"
#include "engine/primitives/lines.h"
#include "symbologies/qr/finder/qr_finder_box.h"
#include "symbologies/qr/finder/qr_finder_distances.h"
#include "symbologies/qr/finder/qr_finder_triple.h"

namespace vistrel {

namespace {

constexpr double kPi = 3.141592654;

bool SamePoint(const ImagePoint& a, const ImagePoint& b) { return a.x == b.x && a.y == b.y; }

// A re-find entry that matches no finder centre (centres are positive).
constexpr ImagePoint kNoCentre = {-1, -1};

// Distances of corners P1, P2, P3 of box i to the line through the outer corners of i and j.
struct CornerDistances {
    int p1, p2, p3;
};
CornerDistances LineDistances(EngineContext& ctx, int i, int j) {
    CornerDistances d;
    QrFinderLineDistances(ctx, i, j, d.p1, d.p2, d.p3);
    return d;
}

// Angle at `at` between the directions to p and q, 0..pi.
double AngleAt(const ImagePoint& at, const ImagePoint& p, const ImagePoint& q) {
    double a = std::fabs(std::atan2(p.y - at.y, p.x - at.x) - std::atan2(q.y - at.y, q.x - at.x));
    if (a > kPi) a = 2 * kPi - a;
    return a;
}

}  // namespace

int QrTriangleSides(const ImagePoint p[3]) {
    const int sides[3] = {PointDistance(p[0].x, p[0].y, p[1].x, p[1].y),
                          PointDistance(p[1].x, p[1].y, p[2].x, p[2].y),
                          PointDistance(p[2].x, p[2].y, p[0].x, p[0].y)};
    const int shortest = *std::min_element(sides, sides + 3);
    const int longest = *std::max_element(sides, sides + 3);
    return shortest >= 1280 && longest <= 2 * static_cast<int64_t>(shortest) ? 0 : -1;
}

int QrTriangleAngles(const ImagePoint p[3]) {
    const double a0 = AngleAt(p[0], p[1], p[2]);
    const double a1 = AngleAt(p[1], p[0], p[2]);
    const double a2 = kPi - a0 - a1;
    const double largest = std::max({a0, a1, a2}), smallest = std::min({a0, a1, a2});
    return largest <= 2.35619449 && smallest >= 0.392699081 ? 0 : -1;
}

int QrTriangleTest(const ImagePoint p[3]) {
    if (QrTriangleSides(p) < 0) return -1;
    return QrTriangleAngles(p);
}

int QrRefindFinders(EngineContext& ctx) {
    QrWorkArea& qr = ctx.Qr;
    qr.QrFinderLookupSwitch = 1;
    int start = 2;
    if (!SamePoint(qr.QrCandidateCentres[0], qr.QrRefindCentres[0])) start = 0;
    else if (!SamePoint(qr.QrCandidateCentres[1], qr.QrRefindCentres[1])) start = 1;
    for (int i = start; i < 3; ++i) qr.QrRefindCentres[i] = qr.QrCandidateCentres[i];

    for (int i = start; i < 3; ++i) {
        const int r = QrFindFinderTries(ctx, i);
        bool ok = r != -1;
        if (!ok) {
            qr.QrFinderUsable[i] = 0;
        } else {
            qr.QrFinderBoxes[i].Threshold = ctx.Lines.FinderThreshold;
            qr.QrFinderBoxes[i].Offset = qr.QrFinderRecords[r].Offset;
            ok = QrOrientFinder(ctx, qr.QrFinderCornerSets.Sets[0].Corners, i) == 0;
        }
        if (!ok) {
            // Boxes from this finder on are not valid: the next triple must search them again.
            for (int k = i; k < 3; ++k) qr.QrRefindCentres[k] = kNoCentre;
            return -1;
        }
    }
    return 0;
}

void QrFinderSideDistances(EngineContext& ctx, int& d01, int& d12, int& d20) {
    const auto nearer = [&ctx](int i, int j) {
        const CornerDistances d = LineDistances(ctx, i, j);
        return std::min(d.p1, d.p3);
    };
    d01 = nearer(0, 1);
    d12 = nearer(1, 2);
    d20 = nearer(2, 0);
}

void QrOrderFinderCorners(EngineContext& ctx, int k, int x, int y) {
    QrWorkArea& qr = ctx.Qr;
    const auto rotate = [&qr](int f, int first) {
        ImagePoint c[4];
        for (int n = 0; n < 4; ++n) c[n] = qr.QrFinderBoxes[f].Corners[(first + n) % 4];
        for (int n = 0; n < 4; ++n) qr.QrFinderBoxes[f].Corners[n] = c[n];
    };
    rotate(x, 1);
    rotate(y, 3);
    const int roles[3] = {k, x, y};
    for (int s = 0; s < 3; ++s) {
        QrFinderCornerSet& set = qr.QrFinderCornerSets.Sets[s];
        const ImagePoint* c = qr.QrFinderBoxes[roles[s]].Corners;
        for (int n = 0; n < 4; ++n) {
            set.Corners[n] = c[n];
            const ImagePoint& next = c[(n + 1) % 4];
            set.Midpoints[n] = {(c[n].x + next.x) / 2, (c[n].y + next.y) / 2};
        }
    }
    // The boxes of X and Y are now in role order, no longer oriented for another triple.
    for (ImagePoint& c : qr.QrRefindCentres) c = kNoCentre;
}

int QrCheckFinderTriple(EngineContext& ctx) {
    QrWorkArea& qr = ctx.Qr;
    if (QrTriangleTest(qr.QrCandidateCentres) < 0) return -1;
    if (QrRefindFinders(ctx) < 0) return -1;

    int d01, d12, d20;
    QrFinderSideDistances(ctx, d01, d12, d20);
    int k, f1, f2, D;
    if (d01 >= d12 && d01 >= d20) k = 2, f1 = 0, f2 = 1, D = d01;
    else if (d12 >= d20) k = 0, f1 = 1, f2 = 2, D = d12;
    else k = 1, f1 = 0, f2 = 2, D = d20;

    // Both edges touch the corner finder.
    const CornerDistances kf1 = LineDistances(ctx, k, f1), kf2 = LineDistances(ctx, k, f2);
    if (std::min(kf1.p1, kf1.p3) > D / 2 || std::min(kf2.p1, kf2.p3) > D / 2) return -1;

    // The corner finder faces the other two.
    int centreDistance, innerDistance;
    QrPointLineDistances(qr.QrFinderBoxes[f1].Corners[0], qr.QrFinderBoxes[f2].Corners[0],
                         qr.QrCandidateCentres[k], qr.QrFinderBoxes[k].Corners[2], centreDistance,
                         innerDistance);
    if (centreDistance < innerDistance) return -1;

    const int x = kf1.p1 < kf1.p3 ? f2 : f1;
    const int y = x == f1 ? f2 : f1;
    qr.QrOrderedCentres[0] = qr.QrCandidateCentres[k];
    qr.QrOrderedCentres[1] = qr.QrCandidateCentres[x];
    qr.QrOrderedCentres[2] = qr.QrCandidateCentres[y];

    // Inner corners of the edge finders.
    if (LineDistances(ctx, x, y).p2 > 2 * D / 3 || LineDistances(ctx, y, x).p2 > 2 * D / 3) return -1;

    // Edge K-X runs along K's side P0-P3 and X's side P0-P1; edge K-Y along K's P0-P1 and
    // Y's P0-P3.
    const CornerDistances xk = LineDistances(ctx, x, k), kx = LineDistances(ctx, k, x);
    if (xk.p1 >= xk.p3 || kx.p3 > kx.p1 / 2 || xk.p1 > kx.p1 / 2) return -1;
    const CornerDistances yk = LineDistances(ctx, y, k), ky = LineDistances(ctx, k, y);
    if (yk.p3 >= yk.p1 || ky.p1 > ky.p3 / 2 || yk.p3 > ky.p3 / 2) return -1;

    QrOrderFinderCorners(ctx, k, x, y);
    const int roles[3] = {k, x, y};
    for (int s = 0; s < 3; ++s) {
        qr.QrFinderCornerSets.Sets[s].Threshold = qr.QrFinderBoxes[roles[s]].Threshold;
        qr.QrFinderCornerSets.Sets[s].Offset = qr.QrFinderBoxes[roles[s]].Offset;
    }
    return 0;
}

}  // namespace vistrel
