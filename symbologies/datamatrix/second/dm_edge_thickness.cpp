// Measurements of the second route near the L corner: the thickness of the solid sides and the
// module count along them from the alternation of lines parallel to the other side.
#include "symbologies/datamatrix/second/dm_edge_thickness.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/grey_profile.h"
#include "engine/primitives/pixel_access.h"
#include "engine/primitives/pixel_walks.h"
#include "engine/primitives/saturate.h"
#include "engine/primitives/step_ranking.h"
#include "symbologies/datamatrix/dm_corners.h"

namespace vistrel {

namespace {

// Steps scan lines across the image a pixel at a time and turns the grey values along them into
// module sizes and a module count. The dark share and edge strength of such lines give the
// thickness of a solid side. For the count, a ratio of grey differences is taken at successive
// positions, its changes go to the minima or peak counter, and the distance those extrema span
// gives the module step. Results are left in the shared DataMatrix work area, and counting reads
// the steps already there to size its offsets and range, so thickness must come first. Points are
// in 1/32 pixel, slopes in 1/1024.
constexpr int kThicknessPositions = 50;
constexpr int kMaxTrackPositions = 50;
// Doubles as the upper cap of the ratio, so a flat line in mode 0 never ranks below a measured one
// when a minimum is sought.
constexpr int kFlatRatio = 99999;
constexpr float kDegree = 0.0174f;

int Grey(const EngineContext& ctx, ImagePoint p) { return WorkingGreyAt(ctx, p.x >> 5, p.y >> 5); }

}  // namespace

int DmEdgeThickness(EngineContext& ctx, int a, int sx, int sy, ImagePoint& P, int len, int sl, int sa) {
    DataMatrixWorkArea& dm = ctx.DataMatrix;
    ImagePoint Q[kThicknessPositions];
    int firstDark = -1;
    for (int i = 0; i < kThicknessPositions; ++i) {
        Q[i] = P;
        if (i > 0 && !StepAlongLine(ctx, -a, sx, sy, P, Q[i], 32 * i, sa)) return 0;
        const int share = DarkShareAlongLine(ctx, a, sx, sy, Q[i], len, sl);
        if (share < 0) return 0;
        if (share >= 85) {
            if (firstDark < 0) firstDark = i;
            continue;
        }
        // A light line at the first two positions does not end the walk, so P may start slightly
        // outside the dark side.
        if (i < 2) continue;
        // Nothing dark before the end: no side was measured.
        if (firstDark < 0) return 0;
        const int j = firstDark;
        if (a == -1) {
            // Walking across AB moves along AD, so the thickness of AB becomes the AD module. With
            // no slope, dark from position 1 and light at 6 gives 5 pixels, or 160 units.
            dm.moduleAD = sx * (Q[i].x - Q[j].x);
            dm.moduleADAcross = std::abs(Q[i].y - Q[j].y);
        } else {
            dm.moduleABAcross = std::abs(Q[i].x - Q[j].x);
            dm.moduleAB = sy * (Q[i].y - Q[j].y);
        }
        P = Q[i];
        return 1;
    }
    return 0;
}

int DmRefineEdgeThickness(EngineContext& ctx, int a, int sx, int sy, ImagePoint& P, ImagePoint& M, int s,
                          ImagePoint A, ImagePoint E) {
    DataMatrixWorkArea& dm = ctx.DataMatrix;
    ImagePoint Q[4];
    const bool ok = a == 1 ? StepAlongLine(ctx, 1, -sx, sy, P, Q[0], 32, s) : StepAlongLine(ctx, a, sx, -sy, P, Q[0], 32, s);
    if (!ok) return 0;
    int m[3];
    // Q[0] lies one pixel before P and Q[1] to Q[3] lie 0, 1 and 2 pixels past it. The first three
    // are measured; the fourth only serves the midpoint taken below.
    for (int i = 0; i < 3; ++i) {
        m[i] = EdgeStrengthAlongLine(ctx, Q[i].x, Q[i].y, Q[i].x + E.x - A.x, Q[i].y + E.y - A.y, 96, 60, 0);
        if (!StepAlongLine(ctx, a, sx, sy, P, Q[i + 1], 32 * i, s)) return 0;
    }
    // With best at 0 and a >= test, the later line wins a tie; if no line has a usable value, b
    // stays 0 and the line before P is taken.
    int b = 0, best = 0;
    for (int i = 0; i < 3; ++i)
        if (m[i] != kEdgeStrengthNone && m[i] >= best) best = m[i], b = i;
    // P ends half a pixel past the chosen line and M halfway between it and A, while the module is
    // measured from A to the line itself.
    P = ImagePoint{(Q[b].x + Q[b + 1].x) / 2, (Q[b].y + Q[b + 1].y) / 2};
    M = ImagePoint{(Q[b].x + A.x) / 2, (Q[b].y + A.y) / 2};
    if (a == 1) {
        dm.moduleAD = std::abs(A.x - Q[b].x);
        dm.moduleADAcross = std::abs(A.y - Q[b].y);
    } else {
        dm.moduleABAcross = std::abs(A.x - Q[b].x);
        dm.moduleAB = std::abs(A.y - Q[b].y);
    }
    return 1;
}

int DmTrackEdgeRatio(EngineContext& ctx, int form, int sx, int sy, ImagePoint P, int len, int sl, int mode) {
    const DataMatrixWorkArea& dm = ctx.DataMatrix;
    const bool ad = form == kDmFormAD;
    const int own = ad ? dm.moduleAD : dm.moduleAB, other = ad ? dm.moduleAB : dm.moduleAD;
    // Offsets of three tenths of a module keep both lines inside one module when P is at its
    // centre, and on either side of an edge when P is on it. The ratio thus dips at centres and
    // peaks at edges. One pixel is the least offset.
    const int h = mode == 0 ? std::max((3 * own) / 10, 32) : 32;
    const int v = std::max((3 * other) / 10, 32);
    const int stepAxis = ad ? 1 : -1;  // across the scan lines
    const int stepSlope = ad ? dm.slopeAD : dm.slopeAB;
    ImagePoint Pl = P, Pr;
    // For small modules in mode 1 the left line stays on P, so the pair is one pixel apart instead
    // of two.
    if (mode == 0 || own >= 128) {
        const bool ok = ad ? StepAlongLine(ctx, 1, -sx, sy, P, Pl, h, stepSlope)
                           : StepAlongLine(ctx, -1, sx, -sy, P, Pl, h, stepSlope);
        if (!ok) return -1;
    }
    if (!StepAlongLine(ctx, stepAxis, sx, sy, P, Pr, h, stepSlope)) return -1;
    int64_t U = std::abs(Grey(ctx, Pl) - Grey(ctx, Pr)), S = 0;
    int previous = Grey(ctx, Pl);
    const LineStepper along(ctx, -stepAxis, sx, sy, sl);
    // For len 100 and v 32 this gives 3 samples, the last at 96, still short of the far end.
    const int samples = len > 0 ? (len - 1) / v : 0;  // k >= 1 with k x v < len
    // Both lines step alike: a point of the right one is the left one's moved by Pr - Pl.
    if (!along.StepsInside(Pr, v, samples)) return -1;
    const ImagePoint shift{Pr.x - Pl.x, Pr.y - Pl.y};
    const GreyRows grey = GreyRows::Working(ctx);
    const bool inside = along.ForEachStep(Pl, v, samples, [&](ImagePoint l) {
        const int gl = grey.Within(l.x >> 5, l.y >> 5);
        U += std::abs(gl - grey.Within((l.x + shift.x) >> 5, (l.y + shift.y) >> 5));
        S += std::abs(gl - previous);
        previous = gl;
    });
    if (!inside) return -1;
    // Little change along the line would make the quotient meaningless, or divide by zero, hence
    // the flat value. U 1500 over S 3000 gives 512.
    if (mode == 0) return S <= 200 ? kFlatRatio : static_cast<int>(std::min<int64_t>(U * 1024 / S, kFlatRatio));
    if (ad ? S == 0 : S <= 200) return 0;
    return static_cast<int>(std::min<int64_t>(U * 1024 / S, kFlatRatio));
}

int DmSweepTrackAngle(EngineContext& ctx, int form, int sx, int sy, ImagePoint P, int len, int& sl) {
    const float th = std::atan(sl / 1024.0f) / kDegree;
    static constexpr float kDelta[7] = {0.3f, 0.2f, 0.1f, 0.0f, -0.1f, -0.2f, -0.3f};
    int c[7], r[7];
    for (int j = 0; j < 7; ++j) {
        // From slope 0, the 0.3 degree candidate becomes 5 and the 0.2 degree one 4. The trial
        // slopes are always compared by their mode 0 ratios, even when the caller counts in mode
        // 1.
        c[j] = SaturatingTrunc(std::tan((th + kDelta[j]) * kDegree) * 1024.0f + 0.5f);
        r[j] = DmTrackEdgeRatio(ctx, form, sx, sy, P, len, c[j], 0);
        if (r[j] < 0) return 0;
    }
    int position = 1;
    const int unique = IndexOfMin(r, 7, position);
    // A minimum of zero shared by several slopes cannot pick one, so the sweep fails and leaves sl
    // alone; for a shared minimum above zero the reported position is used.
    if (unique == 0 && r[position - 1] == 0) return 0;
    sl = c[position - 1];
    return 1;
}

int DmCountMinima(const int* q, int n, int& count, int& first, int& last) {
    count = 0;
    // q holds differences, so a fall followed by no fall marks a minimum at ratio k + 1, reported
    // 1-based as k + 2. Ratios 9, 4, 7, 3, 8 give q -5, 3, -4, 5 and the positions 2 and 4.
    for (int k = 0; k + 1 < n; ++k)
        if (q[k] < 0 && q[k + 1] >= 0) {
            if (count == 0) first = k + 2;
            last = k + 2;
            ++count;
        }
    return count > 0 ? 1 : 0;
}

int DmCountTransitions(const int* q, int n, int& count, int& first, int& last, int t) {
    int position[kMaxTrackPositions], weight[kMaxTrackPositions], K = 0;
    for (int k = 0; k + 1 < n && K < kMaxTrackPositions; ++k) {
        if (!(q[k] > 0 && q[k + 1] <= 0)) continue;
        int w = q[k];
        // The weight is the rise leading to the peak, summed over t + 1 steps because wide modules
        // spread it over more pixels. At k 0 the single step is scaled up to stand for the missing
        // ones.
        if (t == 1) w = k == 0 ? 2 * q[0] : q[k] + q[k - 1];
        if (t == 2) w = k == 0 ? 3 * q[0] : k == 1 ? q[0] + q[1] : q[k] + q[k - 1] + q[k - 2];
        position[K] = k + 2, weight[K++] = w;
    }
    if (K < 2) return 0;
    int W = weight[0];
    for (int i = 1; i < K; ++i) W = std::max(W, weight[i]);
    // Peaks at or below 15 percent of the highest weight are dropped as noise: for 1000 the cut is
    // 150. For t 1 only peaks without a net rise over two steps go.
    const int cut = t == 1 ? 0 : (15 * W + 5) / 100;
    int kept = 0;
    for (int i = 0; i < K; ++i)
        if (weight[i] > cut) position[kept++] = position[i];
    if (kept < 2) return 0;
    const int mean = (position[kept - 1] - position[0]) / (kept - 1);
    if (mean <= 0) return 0;
    // Gaps are judged against a fifth and 1.8 times the mean spacing, rounded: a mean of 10 gives
    // 2 and 18.
    const int lo = (2 * mean + 5) / 10, hi = (18 * mean + 5) / 10;
    int corr = 0;
    for (int i = 1; i < kept; ++i) {
        const int g = position[i] - position[i - 1];
        if (g <= lo)
            --corr;
        else if (g >= hi)
            corr += g / mean;
    }
    count = kept + corr;
    first = position[0];
    last = position[kept - 1];
    return 1;
}

int DmCountTrackModules(EngineContext& ctx, int form, int sx, int sy, ImagePoint& P, int& n, int& sl, int mode) {
    DataMatrixWorkArea& dm = ctx.DataMatrix;
    const bool ad = form == kDmFormAD;
    const int axis = ad ? 1 : -1;
    const int slope = ad ? dm.slopeAD : dm.slopeAB;
    // Backing up a pixel lets a minimum close to P still show a fall before it. P itself is
    // changed here, even if the count later fails.
    if (mode == 1) {
        const bool ok = ad ? StepAlongLine(ctx, 1, -sx, sy, P, P, 32, slope) : StepAlongLine(ctx, -1, sx, -sy, P, P, 32, slope);
        if (!ok) return 0;
    }
    const ImagePoint A = DmCorner(dm, kDmCornerA), B = DmCorner(dm, kDmCornerB), D = DmCorner(dm, kDmCornerD);
    const int len = ad ? (sy < 0 ? A.y - B.y : B.y - A.y) : (sx <= 0 ? A.x - D.x : D.x - A.x);
    const int own = ad ? dm.moduleAD : dm.moduleAB;
    // The range is about six modules in pixels: a module of 128 units gives 24 positions. Small
    // modules still get 16, and the arrays bound it at 50.
    const int N = std::clamp((6 * own + 16) / 32, 16, kMaxTrackPositions);
    ImagePoint pos[kMaxTrackPositions];
    int T[kMaxTrackPositions], Dd[kMaxTrackPositions] = {};
    // Positions must be measured in ascending order, since each difference needs the ratio before
    // it. The slope is read through sl, so a later sweep affects the positions that follow.
    auto measure = [&](int i) {
        if (!StepAlongLine(ctx, axis, sx, sy, P, pos[i], 32 * i, slope)) return false;
        T[i] = DmTrackEdgeRatio(ctx, form, sx, sy, pos[i], len, sl, mode);
        if (T[i] < 0) return false;
        if (i > 0) Dd[i] = T[i] - T[i - 1];
        return true;
    };
    if (!measure(0) || !measure(1)) return 0;
    int i = 2, th = 0;
    for (;; ++i) {
        if (i >= N || i + 1 >= N) return 0;
        if (!measure(i)) return 0;
        if (Dd[i - 1] < 0 && Dd[i] >= 0) {
            // The first minimum sets the reference: a ratio of 100 makes 170 the limit.
            th = (17 * T[i - 1] + 5) / 10;
            break;
        }
    }
    for (int j = i + 1; j < N; ++j) {
        if (!measure(j)) return 0;
        // A later minimum above that limit suggests the scan lines have drifted off the track's
        // angle, so the slope is swept again at the current position. Ratios already taken are
        // kept.
        if (Dd[j - 1] < 0 && Dd[j] >= 0 && T[j - 1] > th && !DmSweepTrackAngle(ctx, form, sx, sy, pos[j], len, sl))
            return 0;
    }
    int cnt = 0, first = 0, last = 0;
    if (mode == 1) {
        if (!DmCountMinima(Dd + 1, N - 1, cnt, first, last)) return 0;
        const ImagePoint L = pos[last - 1];
        if (ad) {
            // The last minimum is taken as the centre of module cnt + 1, so A lies cnt + 0.5
            // modules away; doubling avoids the half. Three minima and 448 units give (896 + 3) /
            // 7 = 128, and n is 4.
            dm.moduleAD = (2 * sx * (L.x - A.x) + cnt) / (2 * cnt + 1);
            dm.moduleADAcross = (std::abs(2 * (L.y - A.y)) + cnt) / (2 * cnt + 1);
        } else {
            dm.moduleAB = (2 * sy * (L.y - A.y) + cnt) / (2 * cnt + 1);
            dm.moduleABAcross = (std::abs(2 * (L.x - A.x)) + cnt) / (2 * cnt + 1);
        }
        P = L;
        n = cnt + 1;
        return 1;
    }
    const int t = own > 384 ? 2 : own > 96 ? 1 : 0;
    // Fewer than two peaks span no module, and the divisions by cnt - 1 below rely on this check.
    if (!DmCountTransitions(Dd + 1, N - 1, cnt, first, last, t) || cnt <= 1) return 0;
    const ImagePoint F = pos[first - 1], L = pos[last - 1];
    if (ad) {
        // Peaks sit on module edges, so cnt of them span cnt - 1 modules: five peaks over 512
        // units give (512 + 2) / 4 = 128. The solid side and the module before the first peak make
        // n equal cnt + 1, here 6.
        dm.moduleAD = (sx * (L.x - F.x) + (cnt - 1) / 2) / (cnt - 1);
        dm.moduleADAcross = (std::abs(L.y - F.y) + (cnt - 1) / 2) / (cnt - 1);
    } else {
        dm.moduleAB = (sy * (L.y - F.y) + (cnt - 1) / 2) / (cnt - 1);
        dm.moduleABAcross = (std::abs(L.x - F.x) + (cnt - 1) / 2) / (cnt - 1);
    }
    P = L;
    n = cnt + 1;
    return 1;
}

}  // namespace vistrel
