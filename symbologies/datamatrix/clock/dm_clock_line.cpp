// The outer edge line of a clock track: its direction refined in small angle steps, its
// length from the block transition maps and its far end placed on the track's alternation.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/pixel_access.h"
#include "engine/primitives/pixel_walks.h"
#include "engine/primitives/saturate.h"
#include "engine/primitives/step_ranking.h"
#include "symbologies/datamatrix/clock/dm_clock.h"
#include "symbologies/datamatrix/dm_corners.h"
#include "symbologies/datamatrix/finder/dm_lines.h"

namespace vistrel {

namespace {

constexpr float kDegree = 0.0174f;  // radians per degree, both ways
constexpr int kSlopeCandidates = 17;

int Grey(const EngineContext& ctx, ImagePoint p) { return WorkingGreyAt(ctx, p.x >> 5, p.y >> 5); }

int TrackSlope(int a, const LineEquation& line) { return a == -1 ? DmSlopeOnY(line) : DmSlopeOnX(line); }

// Inner and outer start of the two lines beside the track, w apart across it.
bool SideStarts(const EngineContext& ctx, int a, int sx, int sy, ImagePoint p, int w, int slope, ImagePoint& I,
                ImagePoint& O) {
    const int ix = a == -1 ? -sx : sx, iy = a == -1 ? sy : -sy;
    return StepAlongLine(ctx, -a, ix, iy, p, I, (w + 1) / 2, -slope) &&
           StepAlongLine(ctx, -a, sx, sy, I, O, w, -slope);
}

// Sum of the grey changes of 6 or more between samples st (> 0) apart along the track; -1
// when a sample lies outside.
int DmLineActivity(const EngineContext& ctx, int a, int sx, int sy, ImagePoint start, int len, int slope, int st) {
    const GreyRows grey = GreyRows::Working(ctx);
    int sum = 0, previous = grey(start.x >> 5, start.y >> 5);
    const LineStepper line(ctx, a, sx, sy, slope);
    const int samples = len > 0 ? (len - 1) / st : 0;  // k >= 1 with k x st < len
    const bool inside = line.ForEachStep(start, st, samples, [&](ImagePoint q) {
        const int g = grey.Within(q.x >> 5, q.y >> 5);
        const int change = std::abs(g - previous);
        if (change >= 6) sum += change;
        previous = g;
    });
    return inside ? sum : -1;
}

// Inner minus outer activity of the slope; -1 outside. When the inner activity alone does not
// pass `best` (a score already found, or -1), the slope cannot win and the inner one is returned.
int DmScoreLineSlope(const EngineContext& ctx, int a, int sx, int sy, ImagePoint p, int len, int sl, int w, int st,
                   int best) {
    ImagePoint I, O;
    if (!SideStarts(ctx, a, sx, sy, p, w, sl, I, O)) return -1;
    const int inner = DmLineActivity(ctx, a, sx, sy, I, len, sl, st);
    if (inner < 0 || (best >= 0 && inner <= best)) return inner;
    const int outer = DmLineActivity(ctx, a, sx, sy, O, len, sl, st);
    if (inner < 0 || outer < 0) return -1;
    return inner - outer;
}

bool DmRefineClockSlope(EngineContext& ctx, int a, int sx, int sy, ImagePoint p, int span, int len, int& sv,
                      DmModulePair pair) {
    if (span <= 0 || len <= 0) return false;
    const int q = std::max(2 * ((64 * len) / span), 480);
    const float step = std::atan(static_cast<float>(q / 17) / len) / kDegree;
    const float th0 = std::atan(sv / 1024.0f) / kDegree;
    const bool rising = (sx > 0) != (sy > 0);
    const int w = std::max((3 * pair.across) / 10, 64);
    const int st = std::max((3 * pair.along + 5) / 10, 32);
    int candidates[kSlopeCandidates], scores[kSlopeCandidates];
    int best = -1;
    for (int j = 0; j < kSlopeCandidates; ++j) {
        const float th = th0 + (rising ? j - 8 : 8 - j) * step;
        candidates[j] = SaturatingTrunc(std::tan(th * kDegree) * 1024.0f + 0.5f);
        scores[j] = DmScoreLineSlope(ctx, a, sx, sy, p, len, candidates[j], w, st, best);
        best = std::max(best, scores[j]);
    }
    int position = 1;
    IndexOfMax(scores, kSlopeCandidates, position);
    if (scores[position - 1] < 0) return false;
    sv = candidates[position - 1];
    return true;
}

// Activity of the line from s1 minus that of the line from s2, n samples along (dx, dy).
int DmTwoLineActivity(const EngineContext& ctx, ImagePoint s1, ImagePoint s2, int dx, int dy, int n) {
    if (n < 1) return 0;
    // Sample i lies i x (dx, dy) / n (truncated) from the start: each coordinate moves
    // monotonically, so the first and the last samples decide whether all lie inside.
    const ImagePoint starts[2] = {s1, s2};
    for (const ImagePoint& s : starts)
        if (!DmInsideImage(ctx, {s.x + static_cast<int>(dx / n), s.y + static_cast<int>(dy / n)}) ||
            !DmInsideImage(ctx, {s.x + dx, s.y + dy}))
            return -1;
    const GreyRows grey = GreyRows::Working(ctx);
    int activity[2] = {0, 0};
    for (int l = 0; l < 2; ++l) {
        int previous = Grey(ctx, starts[l]);
        SteppedQuotient ox(dx, n), oy(dy, n);
        for (int i = 1; i <= n; ++i) {
            ox.Next(), oy.Next();
            const int g = grey.Within((starts[l].x + static_cast<int>(ox.Value())) >> 5,
                                      (starts[l].y + static_cast<int>(oy.Value())) >> 5);
            const int change = std::abs(g - previous);
            if (change >= 6) activity[l] += change;
            previous = g;
        }
    }
    return activity[0] - activity[1];
}

bool DmRefineLineEnd(const EngineContext& ctx, int a, int sx, int sy, ImagePoint p, ImagePoint& E, int slope, int dx,
                   int dy, int w, int st) {
    ImagePoint I, O;
    if (!SideStarts(ctx, a, sx, sy, p, w, slope, I, O)) return false;
    int bestValue = -1;
    ImagePoint best = E;
    for (int m = 3; m >= -2; --m) {
        const ImagePoint K{E.x + m * dx, E.y + m * dy};
        if (!DmInsideImage(ctx, K)) continue;
        const double ddx = K.x - p.x, ddy = K.y - p.y;
        const int n = std::min(SaturatingTrunc(std::sqrt(ddx * ddx + ddy * ddy) / st), 500);
        const int v = DmTwoLineActivity(ctx, I, O, K.x - p.x, K.y - p.y, n);
        if (v > -1 && v > bestValue) bestValue = v, best = K;
    }
    E = best;
    return true;
}

// Blocks along the track whose transition counts show the symbol go on: the length walked.
int BlockWalkLength(const EngineContext& ctx, int a, int sx, int sy, ImagePoint P, int sv) {
    const ImageGeometry& g = ctx.Geometry;
    const BlockMaps& maps = ctx.Blocks;
    const int Bs = g.BlockSize * 32;
    const int sign = a == -1 ? sy : sx, z = a == -1 ? P.y : P.x;
    const int limit = a == -1 ? g.LastRow32 : g.LastColumn32;
    const int room = sign > 0 ? limit - z : z - 32;
    const int nb = Bs > 0 ? room / Bs : 0;
    const WorkBuffer<uint16_t>& map = a == -1 ? maps.VerticalTransitions : maps.HorizontalTransitions;
    auto count = [&](int row, int col, int& v) {
        if (row < 0 || col < 0 || row >= g.BlockRows || col >= g.BlockColumns) return false;
        const size_t i = static_cast<size_t>(row) * g.BlockColumns + col;
        if (i >= map.size) return false;
        v = map[i];
        return true;
    };
    int e = 1;
    for (int k = 1; k < nb; ++k) {
        ImagePoint Q;
        if (!StepAlongLine(ctx, a, sx, sy, P, Q, k * Bs, sv)) break;
        const int row = Q.y / Bs, col = Q.x / Bs;
        const int nrow = a == -1 ? row : row - sy, ncol = a == -1 ? col - sx : col;
        int c = 0, nc = 0;
        bool pass;
        if (count(nrow, ncol, nc))
            pass = count(row, col, c) && c + nc >= 1;
        else
            pass = count(row, col, c) && c != 0;
        if (!pass) break;
        e = k + 1;
    }
    return e * Bs;
}

}  // namespace

int DmFitClockLine(EngineContext& ctx, int a, int sx, int sy, ImagePoint& P, ImagePoint* pts, int n,
                   DmModulePair pair, LineEquation& line) {
    const DataMatrixWorkArea& dm = ctx.DataMatrix;
    if (n < 2) return 0;
    LineEquation fit;
    if (!DmFitLine(pts, n, fit)) return 0;
    int sv = TrackSlope(a, fit);
    const ImagePoint A = DmCorner(dm, kDmCornerA), B = DmCorner(dm, kDmCornerB), D = DmCorner(dm, kDmCornerD);
    const int f0 = a == -1 ? sy * (B.y - A.y) : sx * (D.x - A.x);
    int len = std::max(f0, BlockWalkLength(ctx, a, sx, sy, P, sv));
    const int g = a == -1 ? sy : sx;
    const int limit = a == -1 ? ctx.Geometry.LastRow32 : ctx.Geometry.LastColumn32;
    const int c = a == -1 ? pts[n - 1].y : pts[n - 1].x;
    if (c + int64_t{g} * len < 32)
        len = c - 64;
    else if (c + int64_t{g} * len >= limit)
        len = limit - c - 64;
    const int w = pair.across <= 96 ? 5 : pair.across <= 160 ? 7 : 9;
    if (a == -1)
        DmSnapEdgeX(ctx, pts[0], w, -sx);
    else
        DmSnapEdgeY(ctx, pts[0], w, -sy);
    const int span = a == -1 ? sy * (pts[n - 1].y - pts[0].y) : sx * (pts[n - 1].x - pts[0].x);
    // A line many times longer than the traced points' span (small modules on a large symbol)
    // would be refined with candidate slopes too far apart to stay on its track: the slope is
    // refined first over lengths growing four times at a stage.
    int trusted = span;
    while (trusted > 0 && int64_t{8} * trusted < len) {
        if (!DmRefineClockSlope(ctx, a, sx, sy, pts[0], trusted, 4 * trusted, sv, pair)) break;
        trusted *= 4;
    }
    if (!DmRefineClockSlope(ctx, a, sx, sy, pts[0], trusted, len, sv, pair)) return 0;
    const int u = a == -1 ? dm.moduleAB : dm.moduleADAcross;
    const int v = a == -1 ? dm.moduleABAcross : dm.moduleAD;
    const int t = (3 * SaturatingTrunc(std::sqrt(static_cast<float>(u) * u + static_cast<float>(v) * v)) + 5) / 10;
    ImagePoint E;
    if (!StepAlongLine(ctx, a, sx, sy, pts[0], E, len, sv)) return 0;
    const int dv = sv > 0 ? -(v / 3) : v / 3;
    if (!DmRefineLineEnd(ctx, a, sx, sy, pts[0], E, sv, u / 3, dv, std::max(t, 64), std::max(t, 32))) return 0;
    LineFromPoints(pts[0].x, pts[0].y, E.x, E.y, line);
    P = pts[0];
    return 1;
}

}  // namespace vistrel
