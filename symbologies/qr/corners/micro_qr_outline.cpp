/*
 * Corrects the corners of a square symbol outline from the grey image and the finder corners.
 * Corner [2] lies opposite [0], and neighbouring corners are n - 1 modules apart. Refinement
 * samples along each far edge for a dark stretch, then across it for the place where dark begins,
 * and two such points fix corner [2]. The geometry check instead chooses among three places for
 * [2], while the corner check moves [1] and [3]. Module steps point out of the symbol and the
 * profile samplers here walk against them, so they go inward.
 */
#include "symbologies/qr/corners/micro_qr_outline.h"

#include <cmath>

#include "engine/context.h"
#include "engine/primitives/perspective.h"
#include "engine/primitives/pixel_access.h"
#include "symbologies/qr/qr_points.h"
#include "symbologies/qr/timing/micro_qr_timing_ends.h"

namespace vistrel {

namespace {

// The distance with the differences scaled by 1/32 in floating point.
float ScaledDistance(ImagePoint p, ImagePoint q) {
    // Scaling down first keeps the squares small: differences of 3200 and 2400 become 100 and 75,
    // the root is 125 and the result 4000.
    const float dx = static_cast<float>(p.x - q.x) / 32, dy = static_cast<float>(p.y - q.y) / 32;
    return std::sqrt(dx * dx + dy * dy) * 32;
}

// One module along `from` -> `to` scaled to the length m (x 128 direction first).
ImagePoint ModuleStep(ImagePoint from, ImagePoint to, int l, int m) {
    // The length l must not be 0, which callers check. Integer division drops a component below
    // 1/128 of l: a difference of 5 over 1000 gives 640 / 1000 = 0.
    const int64_t dx = (int64_t{to.x - from.x} * 128) / l, dy = (int64_t{to.y - from.y} * 128) / l;
    return {ClampToInt(dx * m / 128), ClampToInt(dy * m / 128)};
}

// The products are formed in float, so a long step cannot overflow an int.
float Length(ImagePoint u) {
    return std::sqrt(static_cast<float>(u.x) * u.x + static_cast<float>(u.y) * u.y);
}

// Index of the first dark (0) sample, R when none; then 6 when it is the first sample or no
// sample was taken, else four samples further in.
int EdgeSampleIndex(const int* s, int r) {
    int e = 0;
    while (e < r && s[e] != 0) ++e;
    // With no dark sample this gives r + 4, beyond the profile; the result serves as a distance in
    // tenths of a step, not as an array index.
    return (r < 1 || e == 0) ? 6 : e + 4;
}

// The step u points outward, so subtracting moves inward: b.x 1000, u.x 200 and e 13 give 740.
ImagePoint InwardFrom(ImagePoint b, ImagePoint u, int e) {
    return {SaturatingTrunc(b.x - static_cast<float>(u.x) * e / 10),
            SaturatingTrunc(b.y - static_cast<float>(u.y) * e / 10)};
}

// A point just inside the far edge that runs from `start` (C1 or C3) to C2; `other` is the
// opposite far corner, so that C2 - other points out of the symbol across the edge.
int EdgePoint(const EngineContext& ctx, ImagePoint start, ImagePoint c2, ImagePoint other, int n,
              bool scaledLength, ImagePoint& out) {
    // Along the edge: three quarters into the last dark run longer than three samples.
    const float along = scaledLength ? ScaledDistance(start, c2) : DistanceBy32(start, c2);
    const int m = SaturatingTrunc(along / (n - 1)), l = SaturatingTrunc(along);
    if (l == 0) return -1;
    const ImagePoint d{ClampToInt((int64_t{start.x - c2.x} * 128) / l),
                       ClampToInt((int64_t{start.y - c2.y} * 128) / l)};
    int samples[kTimingProfileSize];
    const int f = SampleGreyProfile(ctx, start, samples, m, l, d);
    if (f <= 0) return -1;
    int64_t sum = 0;
    for (int i = 0; i < f; ++i) sum += samples[i];
    const int mean = static_cast<int>(sum / f);
    BinariseProfile(samples, f, mean);
    int dark = 0, r = -1;
    // Searches from the C2 end back towards start. Light sample k ends a run that covers k + 1 to
    // k + dark: eight dark samples at 20 to 27 stop at k = 19 and give r = 25.
    for (int k = f - 1; k >= 0 && r < 0; --k) {
        if (samples[k] == 0) ++dark;
        else if (dark > 3) r = k + (3 * dark) / 4;
        else dark = 0;
    }
    // The run reached sample 0 without a light one before it. If that gives 0 as well, the whole
    // profile length is used instead.
    if (r < 0) r = (3 * dark) / 4;
    if (r == 0) r = f;
    // A fifth of a module, directed from C2 to start, so subtracting r of them walks from start
    // towards C2.
    const ImagePoint s{SaturatingTrunc(static_cast<float>((int64_t{m} * d.x) / 128) / 5),
                       SaturatingTrunc(static_cast<float>((int64_t{m} * d.y) / 128) / 5)};
    const ImagePoint x = PtSub(start, PtScale(s, r));

    // Across the edge, from one module outside it inward at ten samples a module.
    const float across = DistanceBy32(c2, other);
    const int m2 = SaturatingTrunc(across / (n - 1)), l2 = SaturatingTrunc(across);
    if (l2 == 0) return -1;
    const ImagePoint b = PtAdd(x, PtDivide(PtSub(c2, other), n - 1));
    const ImagePoint u = ModuleStep(other, c2, l2, m2);
    if (u.x == 0 && u.y == 0) return -1;
    // Two modules at ten samples each: l2 = 10240 with n = 11 gives 2048, and a step of length
    // 1024 makes that 20 samples. A step shortened by truncation raises the count, hence the bound
    // check below.
    const int count = SaturatingTrunc(static_cast<float>((int64_t{l2} * 2) / (n - 1)) / Length(u) * 10);
    if (count >= kAcrossProfileSize) return -1;
    int profile[kAcrossProfileSize];
    if (SampleGreyProfileTenths(ctx, b, profile, count, u) < 0) return -1;
    int maximum, minimum;
    ProfileMinMax(profile, count, maximum, minimum);
    const int mid = (maximum + minimum) / 2;
    // The mean along the edge is used when it lies somewhat below the middle grey or far above it:
    // mean 100 and mid 120 give 100, but mean 60 and mid 120 give 120.
    const int threshold = (mean < mid && mid <= mean + mean / 2) || mean >= mid + mid / 2 ? mean : mid;
    BinariseProfile(profile, count, threshold);
    out = InwardFrom(b, u, EdgeSampleIndex(profile, count));
    return 0;
}

}  // namespace

// Crosses the line from corner [1] through the right edge point with the line from [3] through the
// bottom one. On failure outline[2] keeps its value.
int MicroQrRefineCorners(EngineContext& ctx, ImagePoint outline[4], int n) {
    if (n < 2) return -1;
    ImagePoint right, bottom;
    if (EdgePoint(ctx, outline[1], outline[2], outline[3], n, true, right) != 0 ||
        EdgePoint(ctx, outline[3], outline[2], outline[1], n, false, bottom) != 0)
        return -1;
    return IntersectLinesHalfUp(outline[1], right, outline[3], bottom, outline[2]);
}

// Scores each candidate for corner [2] by how closely a perspective grid built on it predicts
// three finder corners. The finder spans modules 0 to 6, hence the sixes. Set 0 of the finder
// corners must be filled beforehand.
void MicroQrCheckGeometry(EngineContext& ctx, ImagePoint outline[4], int n) {
    const ImagePoint* box = ctx.Qr.QrFinderCornerSets.Sets[0].Corners;
    const ImagePoint c0 = PtDivide(outline[0], 32), c1 = PtDivide(outline[1], 32), c3 = PtDivide(outline[3], 32);
    const ImagePoint f1 = PtDivide(box[1], 32), f2 = PtDivide(box[2], 32), f3 = PtDivide(box[3], 32);
    const ImagePoint c2 = PtDivide(outline[2], 32);
    // Besides the present corner, the two far edges are each crossed with the diagonal from C0
    // through the finder's inner corner.
    const ImagePoint candidates[3] = {
        c2, IntersectLines(c1.x, c1.y, c2.x, c2.y, c0.x, c0.y, f2.x, f2.y),
        IntersectLines(c3.x, c3.y, c2.x, c2.y, c0.x, c0.y, f2.x, f2.y)};
    int best = 0;
    int64_t bestDistance = 0;
    for (int k = 0; k < 3; ++k) {
        const ImagePoint q = candidates[k];
        // Module (column, row) is the grid point of row line `column` and column line `row`.
        auto predicted = [&](int column, int row) {
            return PerspectivePointOnSide(c0.x, c0.y, c3.x, c3.y, c1.x, c1.y, q.x, q.y, column,
                                          row, n - 1);
        };
        const ImagePoint p66 = predicted(6, 6), p60 = predicted(6, 0), p06 = predicted(0, 6);
        const int64_t distance = int64_t{PointDistance(p66.x, p66.y, f2.x, f2.y)} +
                                 PointDistance(p60.x, p60.y, f1.x, f1.y) +
                                 PointDistance(p06.x, p06.y, f3.x, f3.y);
        // The strict comparison keeps the earlier candidate on a tie, so the present corner wins
        // over an equal one.
        if (k == 0 || distance < bestDistance) {
            best = k;
            bestDistance = distance;
        }
    }
    // Going down and up by 32 loses the low bits even when the present corner is kept: 1000
    // becomes 992.
    outline[2] = PtScale(candidates[best], 32);
}

// Looks one module beyond corners [1] and [3] and moves a corner if that spot is not lighter than
// the mean along its edge. A failure at [3] leaves a change already made to [1].
int MicroQrCheckCorners(EngineContext& ctx, ImagePoint outline[4], int n) {
    if (n < 2) return -1;
    const ImagePoint c2 = outline[2];
    for (int corner : {1, 3}) {
        ImagePoint& c = outline[corner];
        const float edge = DistanceBy32(c, c2);
        const int m = SaturatingTrunc(edge / (n - 1)), l = SaturatingTrunc(edge);
        if (l == 0) return -1;
        const ImagePoint p = PtAdd(c, PtDivide(PtSub(c, c2), n - 1));  // one module beyond the corner
        const ImagePoint u = ModuleStep(c2, c, l, m);
        if (u.x == 0 && u.y == 0) return -1;
        const float unit = Length(u);
        const int count = SaturatingTrunc(static_cast<float>((int64_t{l} * 2) / (n - 1)) / unit * 10);
        if (count >= kAcrossProfileSize) return -1;
        // Five samples a module over the edge's length: l = 10240 and a step of 1024 give 50.
        const int mean = ProfileMeanGrey(ctx, p, SaturatingTrunc(static_cast<float>(l) / unit * 5), u);
        if (mean < 0 || !Inside1024(ctx, p)) return -1;
        if (mean < Grey1024(ctx, p)) continue;  // the module beyond the corner is light
        int profile[kAcrossProfileSize];
        if (SampleGreyProfileTenths(ctx, p, profile, count, u) < 0) return -1;
        BinariseProfile(profile, count, mean);
        // Ten tenths would give back the old corner; a dark first sample gives 6, which puts the
        // new one 0.4 module further out.
        c = InwardFrom(p, u, EdgeSampleIndex(profile, count));
    }
    return 0;
}

// A vertical line has no slope, so its x is put into the other line's equation. Two identical
// points count as vertical. Parallel lines return -1 and leave out untouched.
int IntersectLinesHalfUp(ImagePoint p1, ImagePoint p2, ImagePoint p3, ImagePoint p4,
                         ImagePoint& out) {
    const bool vertical1 = p1.x == p2.x, vertical2 = p3.x == p4.x;
    if (vertical1 && vertical2) return -1;
    const float t1 = vertical1 ? 0 : static_cast<float>(p1.y - p2.y) / static_cast<float>(p1.x - p2.x);
    const float t2 = vertical2 ? 0 : static_cast<float>(p3.y - p4.y) / static_cast<float>(p3.x - p4.x);
    float x, y;
    if (vertical1) {
        x = static_cast<float>(p1.x);
        y = p3.y + t2 * (x - p3.x);
    } else if (vertical2) {
        x = static_cast<float>(p3.x);
        y = p1.y + t1 * (x - p1.x);
    } else if (!SlopeInterceptMeet(t1, p1.y - t1 * p1.x, t2, p3.y - t2 * p3.x, x, y)) {
        return -1;
    }
    // A crossing at (2000, 3000) comes out as (2512, 3512).
    out = {SaturatingTrunc(x + 512), SaturatingTrunc(y + 512)};
    return 0;
}

// Only exactly equal slopes are refused; nearly parallel lines meet very far away. Slopes 1 and -1
// with intercepts 0 and 10 give x = -10 / -2 = 5 and y = 5.
bool SlopeInterceptMeet(float m1, float c1, float m2, float c2, float& x, float& y) {
    if (m1 == m2) {
        x = y = 0;
        return false;
    }
    x = (c1 - c2) / (m2 - m1);
    y = c1 + m1 * x;
    return true;
}

int SampleGreyProfileTenths(const EngineContext& ctx, ImagePoint start, int* out, int n,
                            ImagePoint step) {
    // Integer division drops remainders: a step of (1024, 9) moves by (-102, 0), so ten moves
    // cover 1020.
    const ImagePoint move{-(step.x / 10), -(step.y / 10)};
    ImagePoint p = start;
    for (int i = 0; i < n; ++i) {
        // Leaving the image fails the whole profile, with out filled only up to that sample.
        if (!Inside1024(ctx, p)) return -1;
        out[i] = Grey1024(ctx, p);
        p = PtAdd(p, move);
    }
    return n;
}

// A sample equal to the threshold becomes 0, which counts as dark.
void BinariseProfile(int* s, int n, int t) {
    for (int i = 0; i < n; ++i) s[i] = s[i] > t ? 1 : 0;
}

// An empty profile gives maximum 0 and minimum 255.
void ProfileMinMax(const int* s, int n, int& maximum, int& minimum) {
    maximum = 0;
    minimum = 255;
    for (int i = 0; i < n; ++i) {
        if (s[i] > maximum) maximum = s[i];
        if (s[i] < minimum) minimum = s[i];
    }
}

// Walks against the step in fifths and returns the truncated mean, or -1 if there is nothing to
// sample or a point falls outside the image.
int ProfileMeanGrey(const EngineContext& ctx, ImagePoint start, int n, ImagePoint step) {
    if (n < 1) return -1;
    const ImagePoint move{-(step.x / 5), -(step.y / 5)};
    ImagePoint p = start;
    int64_t sum = 0;
    for (int i = 0; i < n; ++i) {
        if (!Inside1024(ctx, p)) return -1;
        sum += Grey1024(ctx, p);
        p = PtAdd(p, move);
    }
    return static_cast<int>(sum / n);
}

}  // namespace vistrel
