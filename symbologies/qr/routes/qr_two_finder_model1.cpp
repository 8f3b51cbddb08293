// Two-finder candidates of QR Model 1: the version from the finder boxes, the corners of the
// missing finder and the fourth corner, a grey threshold from the timing of the symbol's
// edge and the refined fourth corner.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/pixel_access.h"
#include "engine/primitives/saturate.h"
#include "symbologies/qr/corners/qr_corner_refine.h"
#include "symbologies/qr/corners/qr_fourth_corner_timing.h"
#include "symbologies/qr/routes/qr_two_finder.h"

namespace vistrel {

namespace {

// Converting to double before subtracting keeps far-apart coordinates from overflowing an int.
double Length(ImagePoint a, ImagePoint b) {
    const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

int VersionInRange(double estimate) {
    // The fraction is cut off, so 2.9 gives 2 and 40.9 still gives 40, while 0.9 becomes 0 and is
    // rejected.
    const int v = SaturatingTrunc(estimate);
    return v >= 1 && v <= 40 ? v : -1;
}

// The refinement threshold from the right edge, else from the bottom edge; the fourth
// corner is refined when either walk gave one.
void RefineFourthCorner(EngineContext& ctx, int n) {
    int t = QrTimingThreshold(ctx, 0, n);
    if (t == 0) t = QrTimingThreshold(ctx, 1, n);
    // Stored even when it is 0, so the threshold of an earlier candidate does not live on.
    ctx.Qr.QrRefineThreshold = static_cast<uint8_t>(t);
    if (t != 0) QrRefinePoint(ctx, 1);
}

}  // namespace

int QrEstimateVersion(const EngineContext& ctx) {
    const ImagePoint* f0 = ctx.Qr.QrFinderBoxes[0].Corners;
    const ImagePoint* f1 = ctx.Qr.QrFinderBoxes[1].Corners;
    const double diagonals = Length(f0[0], f0[2]) + Length(f1[0], f1[2]);
    if (diagonals <= 0) return -1;
    // Box corners count as six modules apart, so the distance over the mean diagonal, times 6, is
    // n - 1. Taking off 16 and dividing by 4 would give the version; the added 2 turns the
    // truncation into rounding. For n = 25 this is (24 - 16 + 2) / 4 = 2.5, hence 2, and a
    // measured 22.5 to 25.5 still gives 2.
    return VersionInRange((Length(f0[0], f1[0]) * 12 / diagonals - 16 + 2) * 0.25);
}

int QrEstimateVersionSidePair(const EngineContext& ctx, int flag) {
    const ImagePoint* f0 = ctx.Qr.QrFinderBoxes[0].Corners;
    const ImagePoint* f1 = ctx.Qr.QrFinderBoxes[1].Corners;
    const double a = Length(f0[0], f1[0]);
    double m, l1, l2, h1, h2;
    // The flag picks the two corners off the shared edge. Their distance m and the outer corner
    // distance a both span n - 1 modules, and the l and h sides, six modules each, give the scale
    // on their own line.
    if (flag == 1) {
        m = Length(f0[1], f1[3]);
        l1 = Length(f0[1], f0[2]), l2 = Length(f1[3], f1[2]);
        h1 = Length(f1[0], f1[1]), h2 = Length(f0[0], f0[3]);
    } else {
        m = Length(f0[3], f1[1]);
        l1 = Length(f0[3], f0[2]), l2 = Length(f1[1], f1[2]);
        h1 = Length(f1[0], f1[3]), h2 = Length(f0[0], f0[1]);
    }
    if (l1 + l2 <= 0 || h1 + h2 <= 0) return -1;
    // The two estimates of n - 1 are averaged, which evens out a tilt that shortens one line: 23
    // and 25 make 24, hence version 2.
    return VersionInRange(((m * 12 / (l1 + l2) + a * 12 / (h1 + h2)) * 0.5 - 16 + 2) * 0.25);
}

int QrDiagonalPairCorners(EngineContext& ctx) {
    QrWorkArea& qr = ctx.Qr;
    qr.QrFinderLookupSwitch = 1;
    // The layout stays 0 until the corners are built, so a failed return leaves no finished layout
    // behind, though version and size may already be set.
    qr.QrCandidateLayout = 0;
    const int v = QrEstimateVersion(ctx);
    ctx.Symbol.SymbolVersion = v;
    if (v < 0) return -1;
    const int n = 4 * v + 17;
    ctx.Symbol.SymbolSize = n;
    ImagePoint missing, fourth;
    if (QrPairFourthCornerFromEdges(ctx, missing, fourth, n) < 0) return -1;
    // Both corners must be in place before the refinement, because QrTimingThreshold starts its
    // walk at FourthCorner.
    qr.QrFinderCornerSets.Sets[0].Corners[0] = missing;
    qr.QrFinderCornerSets.FourthCorner = fourth;
    qr.QrCandidateLayout = 1;
    RefineFourthCorner(ctx, n);
    return 0;
}

int QrSidePairCorners(EngineContext& ctx) {
    QrWorkArea& qr = ctx.Qr;
    qr.QrRefineUnsettled = 0;
    qr.QrFinderLookupSwitch = 1;
    qr.QrCandidateLayout = 0;
    const int v = QrEstimateVersionSidePair(ctx, QrCompareDiagonals(ctx));
    ctx.Symbol.SymbolVersion = v;
    if (v < 0) return -1;
    const int n = 4 * v + 17;
    ctx.Symbol.SymbolSize = n;
    ImagePoint missing, fourth;
    if (QrFourthCornerByTiming(ctx, qr.QrPairRoles, missing, fourth, n) < 0) return -1;
    QrFinderCornerSetList& sets = qr.QrFinderCornerSets;
    sets.FourthCorner = fourth;
    // Roles 1 means that finder sets 0 and 2 were found, so the built corner belongs to set 1;
    // otherwise it belongs to set 2. QrTimingThreshold reads exactly these two corners, so they
    // are stored before RefineFourthCorner.
    if (qr.QrPairRoles == 1) {
        sets.Sets[1].Corners[3] = missing;
        qr.QrCandidateLayout = 2;
    } else {
        sets.Sets[2].Corners[1] = missing;
        qr.QrCandidateLayout = 3;
    }
    RefineFourthCorner(ctx, n);
    return 0;
}

int QrTimingThreshold(const EngineContext& ctx, int edge, int n) {
    if (n <= 0) return 0;
    const QrFinderCornerSetList& sets = ctx.Qr.QrFinderCornerSets;
    const ImagePoint br = sets.FourthCorner;
    const ImagePoint a = sets.Sets[1].Corners[3], t = sets.Sets[2].Corners[1];
    const ImagePoint target = edge == 0 ? t : a, aside = edge == 0 ? a : t;
    // The start moves 2.5 modules inward from the fourth corner, along the edge that is not
    // walked: with n = 21 and a side of 3360 the shift is 5 * 3360 / 42 = 400, at 160 per module.
    int64_t x = br.x + 5 * (int64_t{aside.x} - br.x) / (2 * n);
    int64_t y = br.y + 5 * (int64_t{aside.y} - br.y) / (2 * n);

    // One-pixel steps along the major axis of target - BR, ten modules' worth.
    const int64_t dx = int64_t{target.x} - br.x, dy = int64_t{target.y} - br.y;
    const int64_t major = std::max(std::llabs(dx), std::llabs(dy));
    if (major == 0) return 0;
    const bool alongX = std::llabs(dx) >= std::llabs(dy);
    const int64_t sx = alongX ? (dx > 0 ? 32 : -32) : dx * 32 / major;
    const int64_t sy = alongX ? dy * 32 / major : (dy > 0 ? 32 : -32);
    // A major extent of 3360 with n = 21 gives 33600 / 672 = 50 steps, ten modules of five pixels.
    const int64_t steps = 10 * major / (32 * int64_t{n});

    const int64_t maxX = int64_t{ctx.Geometry.ImageWidth} * 32, maxY = int64_t{ctx.Geometry.ImageHeight} * 32;
    int previous = BinaryAtNotBelow(ctx, static_cast<int>(x >> 5), static_cast<int>(y >> 5));
    int changes = 0, lo = 255, hi = 0;
    for (int64_t k = 0; k < steps; ++k) {
        // Leaving the image ends the walk early, and the changes counted so far still decide.
        if (x < 0 || y < 0 || x > maxX || y > maxY) break;
        const int px = static_cast<int>(x >> 5), py = static_cast<int>(y >> 5);
        const int colour = BinaryAtNotBelow(ctx, px, py);
        const int grey = GreyAtOrDark(ctx, px, py);
        lo = std::min(lo, grey);
        hi = std::max(hi, grey);
        if (colour != previous) ++changes;
        previous = colour;
        x += sx;
        y += sy;
    }
    // Four or more changes are taken as a module pattern, and the threshold is halfway between its
    // extremes: greys from 40 to 200 give 120.
    return changes > 3 ? (lo + hi) / 2 : 0;
}

}  // namespace vistrel
