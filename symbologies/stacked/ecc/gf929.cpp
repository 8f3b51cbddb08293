#include "symbologies/stacked/ecc/gf929.h"

#include <algorithm>

#include "engine/context.h"

namespace vistrel {
namespace {

// Field elements are below 929, so a product fits an int.
int Mul(int a, int b) { return a * b % kGf929; }
int Sub(int a, int b) { return (a - b + kGf929) % kGf929; }

// 3^p for any integer p (the multiplicative group has order 928).
int Pow3(const Gf929Tables& t, int p) {
    p %= kGf929 - 1;
    if (p < 0) p += kGf929 - 1;
    return t.Exp[p];
}

int Inverse(const Gf929Tables& t, int a) {
    return t.Exp[(kGf929 - 1 - t.Log[a] % (kGf929 - 1)) % (kGf929 - 1)];
}

// Value at x of the polynomial with coefficients c[0..deg] (c[i] of x^i).
int Evaluate(const int* c, int deg, int x) {
    int v = 0;
    for (int i = deg; i >= 0; --i) v = (v * x + c[i]) % kGf929;
    return v;
}

int Degree(const int* c, int maxDeg) {
    int d = maxDeg;
    while (d >= 0 && c[d] == 0) --d;
    return d;
}

// The codeword list as a polynomial (first codeword the highest power) at x.
int EvaluateWord(const int16_t* w, int count, int x) {
    int v = 0;
    for (int j = 0; j < count; ++j) v = (v * x + w[j]) % kGf929;
    return v;
}

}  // namespace

void Gf929InitTables(EngineContext& ctx) {
    Gf929Tables& t = ctx.Stacked.Gf;
    t.Exp[0] = 1;
    for (int i = 1; i <= 928; ++i) t.Exp[i] = static_cast<int16_t>(3 * t.Exp[i - 1] % kGf929);
    for (int i = 1; i <= 928; ++i) t.Log[t.Exp[i]] = static_cast<int16_t>(i);
    t.Log[0] = 929;
    t.Exp[929] = 0;
}

int Gf929Decode(EngineContext& ctx, int variant, int level, int count, int16_t* w) {
    const Gf929Tables& t = ctx.Stacked.Gf;
    Gf929WorkArea& a = ctx.Stacked.GfWork;
    int n;
    if (variant == kGf929VariantPdf417) {
        if (level < 0 || level > 8) return -1;
        n = 2 << level;
    } else if (variant == kGf929VariantMicro) {
        if (level < 7 || level > 50) return -1;
        n = level;
    } else {
        if (level < 4 || level > 8) return -1;
        n = level;
    }
    if (count < n || count > kGf929MaxCodewords || !w) return -1;

    // Erasures: any value outside the field; the decoder works with 1 in their place.
    int e = 0;
    for (int j = 0; j < count; ++j) {
        if (w[j] >= 0 && w[j] < kGf929) continue;
        if (e >= n) return -1;
        a.Positions[e] = j;
        a.ErasurePowers[e] = count - 1 - j;
        w[j] = 1;
        ++e;
    }
    if (n - e - 2 < 0) return -1;  // checked before halving: no budget at all

    bool clean = true;
    for (int i = 1; i <= n; ++i) {
        a.Syndromes[i - 1] = EvaluateWord(w, count, t.Exp[i]);
        if (a.Syndromes[i - 1]) clean = false;
    }
    if (clean) return 0;

    // Erasure locator Gamma(x) = prod (1 - X_k x), X_k = 3^power.
    std::fill(a.Gamma, a.Gamma + n + 1, 0);
    a.Gamma[0] = 1;
    for (int k = 0; k < e; ++k) {
        const int x = Pow3(t, a.ErasurePowers[k]);
        for (int i = k + 1; i >= 1; --i) a.Gamma[i] = Sub(a.Gamma[i], Mul(x, a.Gamma[i - 1]));
    }
    // Modified syndromes T(x) = S(x) Gamma(x) mod x^N, into RCur; RPrev = x^N.
    std::fill(a.RCur, a.RCur + n + 1, 0);
    for (int i = 0; i < n; ++i) {
        int v = 0;
        for (int k = 0; k <= std::min(i, e); ++k) v = (v + Mul(a.Gamma[k], a.Syndromes[i - k])) % kGf929;
        a.RCur[i] = v;
    }
    std::fill(a.RPrev, a.RPrev + n + 1, 0);
    a.RPrev[n] = 1;
    std::fill(a.TPrev, a.TPrev + n + 1, 0);
    std::fill(a.TCur, a.TCur + n + 1, 0);
    a.TCur[0] = 1;

    // Euclid's algorithm until the remainder's degree falls below (N + e) / 2.
    const int stop = (n + e) / 2;
    int degR = Degree(a.RCur, n);
    int degPrev = n;
    while (degR >= stop) {
        const int leadInv = Inverse(t, a.RCur[degR]);
        // RPrev -= q RCur, TPrev -= q TCur, term by term of the quotient q.
        while (degPrev >= degR) {
            const int shift = degPrev - degR;
            const int q = Mul(a.RPrev[degPrev], leadInv);
            for (int i = 0; i <= degR; ++i) a.RPrev[i + shift] = Sub(a.RPrev[i + shift], Mul(q, a.RCur[i]));
            for (int i = 0; i + shift <= n; ++i) a.TPrev[i + shift] = Sub(a.TPrev[i + shift], Mul(q, a.TCur[i]));
            degPrev = Degree(a.RPrev, degPrev);
            if (degPrev < 0) break;
        }
        std::swap_ranges(a.RPrev, a.RPrev + n + 1, a.RCur);
        std::swap_ranges(a.TPrev, a.TPrev + n + 1, a.TCur);
        std::swap(degPrev, degR);
        if (degR < 0) break;
    }
    const int* lambda = a.TCur;
    const int degL = Degree(lambda, n);
    const int* omega = a.RCur;
    const int degO = Degree(omega, n);
    if (degL < 0 || lambda[0] == 0) return -1;
    if (degO > degL + e) return -1;

    // Chien search: roots of lambda at 3^-p for the codeword powers p.
    int roots = 0;
    for (int p = 0; p < count && roots <= degL; ++p) {
        if (Evaluate(lambda, degL, Pow3(t, -p)) != 0) continue;
        if (e + roots >= kGf929MaxCheck) return -1;
        a.Positions[e + roots] = count - 1 - p;
        ++roots;
    }
    if (roots != degL || roots > n / 2) return -1;

    // Spare check codewords kept back for verification, and the budget they leave.
    int spare = 2;
    if (roots <= 4 && level != 0 && !(variant != kGf929VariantPdf417 && n < 7)) spare = 3;
    const int budget = n - spare - e;
    if (budget < 0) return -1;
    const int r = e + roots;
    if (roots > budget / 2) return -1;

    // Psi = Lambda Gamma, the locator of every position; Forney's formula for the values.
    const int degPsi = degL + e;
    std::fill(a.Psi, a.Psi + degPsi + 1, 0);
    for (int i = 0; i <= degL; ++i)
        for (int k = 0; k <= e; ++k) a.Psi[i + k] = (a.Psi[i + k] + Mul(lambda[i], a.Gamma[k])) % kGf929;
    for (int k = 0; k < r; ++k) {
        const int power = count - 1 - a.Positions[k];
        const int xInv = Pow3(t, -power);
        int deriv = 0;  // Psi'(x) at xInv
        int xp = 1;
        for (int i = 1; i <= degPsi; ++i) {
            deriv = (deriv + Mul(Mul(i % kGf929, a.Psi[i]), xp)) % kGf929;
            xp = Mul(xp, xInv);
        }
        if (deriv == 0) return -1;
        const int value = Sub(0, Mul(Evaluate(omega, std::max(degO, 0), xInv), Inverse(t, deriv)));
        const int j = a.Positions[k];
        w[j] = static_cast<int16_t>(Sub(w[j], value));
    }

    // The highest roots must vanish on the corrected word.
    for (int i = n; i > n - spare; --i)
        if (EvaluateWord(w, count, t.Exp[i]) != 0) return -1;
    return r;
}

}  // namespace vistrel
