#include "symbologies/linear/ean/ean_guards.h"

#include "engine/context.h"
#include "symbologies/linear/road/line_checks.h"

namespace vistrel {

namespace {

bool WithinTwice(int a, int b) { return a <= 2 * b && b <= 2 * a; }

// The trailing quiet zone test: when the zone is short and the line ends within it, the
// symbol may continue beyond the line.
bool TrailingQuietZone(EngineContext& ctx, const int* q, int left, int need) {
    if (left > 0 && q[0] >= need) return true;
    if (WidthsBelowLimit(q, left, need)) ctx.Linear.SymbolMayContinue = 1;
    return false;
}

}  // namespace

int EanCheckStartGuard(EngineContext& ctx, const int* P, int d, bool firstTry) {
    EanTry& t = ctx.Linear.Ean.Try;
    if (P[0] < d * 4 / 7) {
        if (!(firstTry && ctx.Linear.LineStartsAtBorder)) return 0;
        t.ShortQuietZone = 1;
    }
    const int sum = P[1] + P[2] + P[3];
    if (sum < d * 19 / 70 || sum > d * 41 / 70 || !WithinTwice(P[1], P[3])) return 0;
    t.InkSpread = P[3] / 2 - P[2] / 2;
    return 1;
}

int EanCheckCentreGuard(EngineContext& ctx, const int* g, int d) {
    const int sum = g[0] + g[1] + g[2] + g[3] + g[4];
    if (sum < d * 43 / 70 || sum > d * 57 / 70) return 0;
    int lo = g[0], hi = g[0];
    for (int i : {2, 4}) {
        if (g[i] < lo) lo = g[i];
        if (g[i] > hi) hi = g[i];
    }
    if (hi > 2 * lo || !WithinTwice(g[1], g[3])) return 0;
    ctx.Linear.Ean.Try.InkSpread = (g[1] + g[3]) / 4 - (g[0] + g[4]) / 4;
    return 1;
}

int EanCheckEndGuard(EngineContext& ctx, const int* g, int left, int d) {
    if (left < 3) {
        ctx.Linear.SymbolMayContinue = 1;
        return 0;
    }
    const int sum = g[0] + g[1] + g[2];
    if (sum < d * 19 / 70 || sum > d * 41 / 70) return 0;
    return TrailingQuietZone(ctx, g + 3, left - 3, d * 4 / 7) ? 1 : 0;
}

int EanCheckUpcEGuard(EngineContext& ctx, const int* g, int quiet, int left, int d) {
    if (left < 6) {
        ctx.Linear.SymbolMayContinue = 1;
        return 0;
    }
    int sum = 0;
    for (int i = 0; i < 6; ++i) sum += g[i];
    if (sum < d * 49 / 70 || sum > d * 76 / 70) return 0;
    // Bars and spaces: after the digits the guard runs space, bar, ...; at the line's start
    // (read from the symbol's end) bar, space, ...
    const int firstBar = quiet > 0 ? 1 : 0;
    int blo = g[firstBar], bhi = g[firstBar], slo = g[1 - firstBar], shi = g[1 - firstBar];
    for (int i = 0; i < 6; i += 2) {
        const int b = g[i + firstBar], s = g[i + 1 - firstBar];
        if (b < blo) blo = b;
        if (b > bhi) bhi = b;
        if (s < slo) slo = s;
        if (s > shi) shi = s;
    }
    if (bhi > 2 * blo || shi > 2 * slo) return 0;
    const int need = d * 5 / 7;
    if (quiet > 0) {
        if (!TrailingQuietZone(ctx, g + 6, left - 6, need)) return -2;
    } else if (g[-1] < need) {
        return -2;
    }
    // The two bars and spaces nearest the digits.
    const int* in = quiet > 0 ? g : g + 5;  // element next to the digits
    const int step = quiet > 0 ? 1 : -1;
    ctx.Linear.Ean.Try.InkSpread = (in[step] + in[3 * step]) / 4 - (in[0] + in[2 * step]) / 4;
    return 1;
}

}  // namespace vistrel
