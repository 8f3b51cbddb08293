// Threshold and trace of a clock track's first dark modules.
#include <algorithm>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/fixed_trig.h"
#include "engine/primitives/pixel_access.h"
#include "engine/primitives/pixel_walks.h"
#include "engine/primitives/saturate.h"
#include "symbologies/datamatrix/clock/dm_clock.h"

namespace vistrel {

namespace {

// Room for the candidates of both fans together; a search ends as soon as the array is full, so a
// later start offset or direction may go untried.
constexpr int kMaxTraceCandidates = 10;
constexpr int kFanSize = 9;

// Points are in 1/32 px, so the shift by 5 gives the pixel.
int Grey(const EngineContext& ctx, ImagePoint p) { return WorkingGreyAt(ctx, p.x >> 5, p.y >> 5); }
int Light(const EngineContext& ctx, ImagePoint p) {
    return BinaryAtOffset(ctx, p.x >> 5, p.y >> 5, ctx.DataMatrix.SecondBinaryOffset) != 0;
}

// Signs that walk the major axis of `axis` in direction `major` (the other sign kept).
void Signs(int axis, int sx, int sy, int major, int& ox, int& oy) {
    ox = axis == 1 ? major : sx;
    oy = axis == -1 ? major : sy;
}

struct TraceCandidate {
    int score = 0;
    int slope = 0;
    ImagePoint points[kDmClockPoints];
};

// Nine directions from 4 degrees on one side of `slope` to 4 on the other, the slope itself in the
// middle. The signs of sx and sy decide which side comes first, and that matters because the
// search can stop before it has tried them all.
void DmSlopeFan(int sx, int sy, int slope, int* fan) {
    const int d = AtanDegrees(slope);
    const int r = (sx > 0) != (sy > 0) ? 1 : -1;
    for (int i = 0; i < kFanSize; ++i) fan[i] = TanDegrees(d - r * (4 - i));
}

// Score of the track direction f from S (100 for four equal periods, larger is worse), 0 when
// rejected; the starts of the four dark runs in `points`.
int DmScoreClockSlope(const EngineContext& ctx, int a, int sx, int sy, ImagePoint S, int f, DmModulePair pair, int T,
                    ImagePoint* points) {
    const int extent = a == -1 ? ctx.Geometry.ImageHeight : ctx.Geometry.ImageWidth;
    // Walk length in 1/32 px: 15 modules, at most two thirds of the image, but at least 45 px even
    // where that exceeds the image share. A run may take up a third of it. With 160 (5 px) modules
    // in a large image the walk is 2400, or 75 px, and R is 25 px.
    int lim = 15 * std::max(pair.along, pair.across);
    lim = std::min<int64_t>(lim, (int64_t{64} * extent) / 3);
    lim = std::max(lim, 1440);
    const int R = (lim / 32) / 3;
    const int v = std::max(pair.along, 96);
    ImagePoint p;
    if (Grey(ctx, S) > T) {
        if (WalkToTransitionFixed(ctx, kWalkDark, a, sx, sy, S, p, v, f, T) < 0) return 0;
    } else {
        p = S;
        // Starting on dark, go back against the track direction to the beginning of this run, so
        // that the first dark run is counted in full.
        const int q = a == -1 ? 1 : -1;
        if (WalkToRunEndFixed(ctx, kWalkDark, a, q * sx, -q * sy, S, p, v, f, T) < 0) return 0;
    }
    // The first dark run starts at 1 because p itself is its first sample.
    int dark[4] = {1, 0, 0, 0}, light[4] = {0, 0, 0, 0};
    int darkRuns = 1, lightRuns = 0;
    bool inDark = true;
    points[0] = p;
    const LineStepper track(ctx, a, sx, sy, f);
    const GreyRows grey = GreyRows::Working(ctx);
    int* run = &dark[0];  // the run the walk is in
    for (int k = 1; 32 * k < lim; ++k) {
        ImagePoint s;
        if (!track.Step(p, 32 * k, s)) return 0;
        const bool isDark = grey.Within(s.x >> 5, s.y >> 5) <= T;  // a point of the walk area
        if (isDark == inDark) {
            if (++*run > R) return 0;
        } else if (isDark) {
            if (darkRuns == 4) return 0;
            points[darkRuns] = s;
            run = &dark[darkRuns++];
            *run = 1;
            inDark = true;
        } else {
            // Light after the fourth dark run: only now is that run's length final, so the four
            // dark and three light runs can be judged.
            if (lightRuns == 3) {
                if (!DmRunRatioCheck(light, dark) || !DmRunRegularity(light, 3) || !DmRunRegularity(dark, 4))
                    return 0;
                return DmRunPeriodScore(light, dark);
            }
            run = &light[lightRuns++];
            *run = 1;
            inDark = false;
        }
    }
    // The walk ended before the fourth dark run was closed.
    return 0;
}

}  // namespace

int DmRunRatioCheck(const int* L, const int* D) {
    // The first period decides which colour counts as the narrower one for all three. It must
    // reach a quarter of the other each time: 2 against 8 passes, 2 against 9 fails.
    const int* S = L[0] >= D[0] ? D : L;
    const int* B = S == D ? L : D;
    for (int i = 0; i < 3; ++i)
        if (400 * S[i] < 100 * B[i]) return 0;
    return 1;
}

// Each run must lie within a factor of 1.7 of the mean and of its neighbour, in hundredths of a
// pixel; n must not be 0. Runs of one pixel may have a neighbour of two, since a single pixel of
// rounding doubles them: 1, 2, 1 passes, while 2, 4, 2 fails.
int DmRunRegularity(const int* v, int n) {
    int sum = 0;
    for (int j = 0; j < n; ++j) sum += v[j];
    const int m = (100 * sum + n / 2) / n;
    for (int j = 0; j < n; ++j) {
        const int x = 100 * v[j];
        if (std::max(x, m) > (170 * std::min(x, m) + 50) / 100) return 0;
        if (j < n - 1) {
            const int y = 100 * v[j + 1];
            const int lo = std::min(x, y), hi = std::max(x, y);
            if (hi > (170 * lo + 50) / 100 && !(lo <= 110 && hi <= (200 * lo + 50) / 100)) return 0;
        }
    }
    return 1;
}

// Periods of one light and one dark run; neighbours may differ by a factor of about 1.6. The score
// averages each period's ratio to the mean in percent, so it is never between 0 and 100. Periods
// 10, 10, 12 have the mean 1066 and give 106, 106 and 112, so 108.
int DmRunPeriodScore(const int* L, const int* D) {
    int P[3];
    for (int i = 0; i < 3; ++i) P[i] = L[i] + D[i];
    for (int i = 0; i < 2; ++i)
        if (std::max(P[i], P[i + 1]) > (16 * std::min(P[i], P[i + 1]) + 5) / 10) return 0;
    const int mean = 100 * (P[0] + P[1] + P[2]) / 3;
    if (mean <= 0) return 0;
    int sum = 0;
    for (int i = 0; i < 3; ++i) {
        const int p = 100 * P[i];
        const int lo = std::min(p, mean);
        if (lo <= 0) return 0;
        sum += 100 * std::max(p, mean) / lo;
    }
    return sum / 3;
}

int DmClockThreshold(EngineContext& ctx, int a, int sx, int sy, ImagePoint P, int s, DmModulePair pair) {
    const int e = std::max(2 * pair.across, 288);
    const int g = std::max(e / 9, 32);
    const int h = std::max((3 * pair.along + 5) / 10, 32);
    const int t = -a;
    int best = 0, mid = 0;
    // Measures at three places back from P along the solid side and keeps the one with the
    // strongest contrast.
    for (int i = 1; i <= 3; ++i) {
        ImagePoint Q;
        const int bx = a == -1 ? sx : -sx, by = a == -1 ? -sy : sy;
        if (!StepAlongLine(ctx, a, bx, by, P, Q, i * h, s)) return 0;
        int ox, oy;  // outwards on axis t
        Signs(t, sx, sy, t == 1 ? -sx : -sy, ox, oy);
        // Bring Q to the outer edge of the solid side, from whichever side of it the step landed
        // on.
        if (Light(ctx, Q)) {
            if (WalkToTransition(ctx, kWalkDark, t, sx, sy, Q, Q, 2 * pair.across, -s) < 0) return 0;
        } else if (WalkToRunEnd(ctx, kWalkDark, t, ox, oy, Q, Q, 2 * pair.across, -s) < 0) {
            return 0;
        }
        int lo = Grey(ctx, Q), hi = lo;
        for (int k = 0; k < 9; ++k) {
            // Probes alternate inwards and outwards at 0 to 4 steps of g, so both the bar and the
            // ground beside it are sampled.
            const int distance = (k / 2) * g;
            const bool inwards = k % 2 == 0;
            ImagePoint r;
            // A probe beyond the image border (a symbol that touches it) is left out.
            if (!StepAlongLine(ctx, t, inwards ? sx : ox, inwards ? sy : oy, Q, r, distance, -s)) continue;
            const int v = Grey(ctx, r);
            lo = std::min(lo, v), hi = std::max(hi, v);
        }
        if (hi - lo > best) best = hi - lo, mid = (hi + lo + 1) / 2;
    }
    // A grey range of 7 or less is too flat to give a threshold.
    if (best <= 7) return 0;
    // A tenth of the contrast below the middle: greys 40 to 200 give 120 - 16 = 104.
    return SaturatingTrunc(mid - 0.1 * best);
}

int DmTraceClockEdge(EngineContext& ctx, int a, int sx, int sy, ImagePoint P, ImagePoint* points, int& count,
                     int s, DmModulePair pair, int T) {
    // One start offset per pixel of module width, rounded: 160 gives 5, and below 16 there is
    // none.
    const int kMax = (pair.across + 16) / 32;
    if (kMax <= 0) return 0;
    TraceCandidate kept[kMaxTraceCandidates];
    int n = 0;
    const int bx = a == -1 ? -sx : sx, by = a == -1 ? sy : -sy;
    // Candidates over the start offsets for the fan about `centre`; false when an offset leaves
    // the image.
    auto collect = [&](int centre) {
        int fan[kFanSize];
        DmSlopeFan(sx, sy, centre, fan);
        for (int k = 0; k < kMax && n < kMaxTraceCandidates; ++k) {
            ImagePoint S;
            // Offsets go from P into the symbol, across the track.
            if (!StepAlongLine(ctx, -a, bx, by, P, S, 32 * k, s)) return false;
            for (int i = 0; i < kFanSize; ++i) {
                TraceCandidate c;
                c.score = DmScoreClockSlope(ctx, a, sx, sy, S, fan[i], pair, T, c.points);
                if (c.score == 0) continue;
                c.slope = fan[i];
                kept[n++] = c;
                // No later candidate can beat 100, so the search ends here.
                if (c.score == 100) return true;
                if (n == kMaxTraceCandidates) return true;
            }
        }
        return true;
    };
    // -s is the right angle to the solid side. Leaving the image fails the trace here, whereas the
    // second fan's result is ignored so that earlier candidates still count.
    if (!collect(-s)) return 0;
    // A symbol seen in perspective: at a corner pulled in, the track leaves the solid side more
    // than the fan's 4 degrees off the right angle and runs nearer the direction of the opposite
    // solid side. That fan is tried when the first found no perfect candidate; both compete.
    const DataMatrixWorkArea& dm = ctx.DataMatrix;
    const int opposite = a == -1 ? dm.slopeAB : dm.slopeAD;
    bool perfect = false;
    for (int i = 0; i < n; ++i) perfect = perfect || kept[i].score == 100;
    if (!perfect && n < kMaxTraceCandidates && std::abs(AtanDegrees(opposite) - AtanDegrees(-s)) > kFanSize / 2)
        collect(opposite);
    if (n == 0) return 0;
    int best = 0;
    // The strict comparison keeps the earlier candidate on a tie, which favours the smaller offset
    // and the first fan.
    for (int i = 1; i < n; ++i)
        if (std::abs(kept[i].score - 100) < std::abs(kept[best].score - 100)) best = i;
    // The walk found the points to whole steps only, so each is recentred on its edge. One failure
    // rejects the trace, with `count` unchanged but `points` possibly partly written.
    for (int i = 0; i < kDmClockPoints; ++i)
        if (!RecentreOnEdge(ctx, a, sx, sy, kept[best].points[i], points[i], kept[best].slope, s,
                            RecentreLengths{pair.along, pair.across}, T))
            return 0;
    count = kDmClockPoints;
    return 1;
}

}  // namespace vistrel
