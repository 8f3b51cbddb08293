#include "engine/primitives/reed_solomon.h"

#include <cstring>

#include "engine/context.h"
#include "engine/primitives/reed_solomon_tables.h"

namespace vistrel {

namespace {

// One of the two fields, and the power of alpha its first syndrome is taken at.
struct Gf256 {
    const uint8_t* exp;
    const int16_t* log;
    int firstRoot;  // 0 for QR (S_i = c(alpha^i)), 1 for Data Matrix (S_i = c(alpha^(i+1)))
    const uint8_t* expOfSum;

    static int Reduce(int e) {
        e %= 255;
        return e < 0 ? e + 255 : e;
    }
    // e in -510..510 (sums and differences of two logarithms) without a division.
    static int ReduceSmall(int e) {
        if (e < 0) e += 255;
        if (e < 0) e += 255;
        if (e >= 255) e -= 255;
        if (e >= 255) e -= 255;
        return e;
    }
    uint8_t Pow(int e) const { return exp[Reduce(e)]; }
    uint8_t Mul(int a, int b) const {
        if (a == 0 || b == 0) return 0;
        return exp[ReduceSmall(log[a] + log[b])];
    }
    // a times the element whose logarithm is logB (0..255).
    uint8_t MulLog(int a, int logB) const {
        if (a == 0) return 0;
        return exp[ReduceSmall(log[a] + logB)];
    }
    uint8_t Div(int a, int b) const {  // b != 0
        if (a == 0) return 0;
        return exp[ReduceSmall(log[a] - log[b])];
    }
};

Gf256 FieldOf(int type) {
    if (type == kRsTypeDataMatrix) return {DmGf256Exp.data(), DmGf256Log.data(), 1, DmGf256ExpOfSum.data()};
    return {QrGf256Exp.data(), QrGf256Log.data(), 0, QrGf256ExpOfSum.data()};
}

// Adds the term value x^power (power 0..254) to the k syndromes: value alpha^((i + firstRoot)
// power) to syndrome i, the exponent stepping by `power` from one syndrome to the next.
void RsAddToSyndromes(const Gf256& f, int value, int power, int k, uint8_t* s) {
    if (value == 0) return;
    int e = Gf256::Reduce(f.log[value & 0xFF] + f.firstRoot * power);
    for (int i = 0; i < k; ++i) {
        s[i] ^= f.exp[e];
        e += power;
        if (e >= 255) e -= 255;
    }
}

bool AnyNonZero(const uint8_t* s, int k) {
    bool any = false;
    for (int i = 0; i < k; ++i) any |= s[i] != 0;
    return any;
}

// The k syndromes in the field's own convention; true when any is non-zero. Codeword j
// (0..255) is the coefficient of x^(n-1-j).
bool RsSyndromes(const Gf256& f, const int16_t* c, int n, int k, uint8_t* s) {
    std::memset(s, 0, static_cast<size_t>(k));
    for (int j = 0; j < n; ++j) RsAddToSyndromes(f, c[j], n - 1 - j, k, s);
    return AnyNonZero(s, k);
}

// Gamma(x) = product over the erasures of (x + alpha^p): e + 1 coefficients, x^0 first.
void RsErasureLocator(const Gf256& f, const int16_t* positions, int e, uint8_t* gamma) {
    gamma[0] = 1;
    for (int i = 0; i < e; ++i) {
        const uint8_t root = f.Pow(positions[i]);
        gamma[i + 1] = gamma[i];
        for (int j = i; j > 0; --j) gamma[j] = static_cast<uint8_t>(gamma[j - 1] ^ f.Mul(root, gamma[j]));
        gamma[0] = f.Mul(root, gamma[0]);
    }
}

// t rows of t + 1 columns of the modified syndromes Xi_(i+j), Xi_m = sum_j Gamma_j S_(m+j).
void RsErasureSyndromeMatrix(const Gf256& f, const uint8_t* gamma, int e, const uint8_t* s, int t,
                             uint8_t (*m)[kRsMaxCheckWords + 1]) {
    for (int i = 0; i < t; ++i)
        for (int j = 0; j <= t; ++j) {
            uint8_t xi = 0;
            for (int g = 0; g <= e; ++g) xi ^= f.Mul(gamma[g], s[i + j + g]);
            m[i][j] = xi;
        }
}

void RsSyndromeMatrix(const uint8_t* s, int t, uint8_t (*m)[kRsMaxCheckWords + 1]) {
    for (int i = 0; i < t; ++i)
        for (int j = 0; j <= t; ++j) m[i][j] = s[i + j];
}

// Row-echelon form over GF(256); the number of pivots (the rank).
int GfEliminate(const Gf256& f, uint8_t (*m)[kRsMaxCheckWords + 1], int rows, int cols) {
    int rank = 0;
    for (int col = 0; col < cols && rank < rows; ++col) {
        int pivot = rank;
        while (pivot < rows && m[pivot][col] == 0) ++pivot;
        if (pivot == rows) continue;
        if (pivot != rank)
            for (int j = 0; j < cols; ++j) {
                const uint8_t tmp = m[rank][j];
                m[rank][j] = m[pivot][j];
                m[pivot][j] = tmp;
            }
        // The pivot row's logarithms (the zero mark for zero), taken once for all the rows below.
        int16_t pivotLog[kRsMaxCheckWords + 1];
        for (int j = col; j < cols; ++j)
            pivotLog[j] = m[rank][j] ? f.log[m[rank][j]] : static_cast<int16_t>(kGfZeroLogMark);
        for (int r = rank + 1; r < rows; ++r) {
            if (m[r][col] == 0) continue;
            const int logFactor = f.log[f.Div(m[r][col], m[rank][col])];
            for (int j = col; j < cols; ++j) m[r][j] ^= f.expOfSum[pivotLog[j] + logFactor];
        }
        ++rank;
    }
    return rank;
}

// Solves the upper v x v system with column v as the right-hand side. -1 when a diagonal
// entry is zero: the pivots did not fall on the first v columns, the system is inconsistent.
int GfBackSubstitute(const Gf256& f, uint8_t (*m)[kRsMaxCheckWords + 1], int v, uint8_t* x) {
    for (int i = v - 1; i >= 0; --i) {
        if (m[i][i] == 0) return -1;
        uint8_t sum = m[i][v];
        for (int j = i + 1; j < v; ++j) sum ^= f.Mul(m[i][j], x[j]);
        x[i] = f.Div(sum, m[i][i]);
    }
    return 0;
}

// Positions p in 0..n-1 with Lambda(alpha^p) = 0, Lambda = x^v + lambda[v-1] x^(v-1) + ...;
// stores at most v of them and returns how many there are.
int RsChienSearch(const Gf256& f, const uint8_t* lambda, int v, int n, int16_t* roots) {
    // term[j] = log lambda[j] + p j (mod 255), stepped by j from one position to the next.
    int term[kRsMaxCheckWords + 1];
    for (int j = 0; j < v && j <= kRsMaxCheckWords; ++j) term[j] = lambda[j] ? f.log[lambda[j]] % 255 : -1;
    int found = 0;
    for (int p = 0; p < n; ++p) {
        uint8_t sum = f.Pow(p * v);
        for (int j = 0; j < v && j <= kRsMaxCheckWords; ++j) {
            if (term[j] < 0) continue;
            sum ^= f.exp[term[j]];
            term[j] += j % 255;
            if (term[j] >= 255) term[j] -= 255;
        }
        if (sum != 0) continue;
        if (found < v) roots[found] = static_cast<int16_t>(p);
        ++found;
    }
    return found;
}

}  // namespace

int RsDecodeGf256(EngineContext& ctx, int type, int k, int n, int16_t* block, int erasuresOff) {
    if (k < 1 || k > kRsMaxCheckWords || n <= k || n > kRsMaxBlockLength) return -1;
    RsWorkArea& w = ctx.Rs;
    const Gf256 f = FieldOf(type);

    int e = 0;
    for (int j = 0; j < n; ++j) {
        if (!erasuresOff && block[j] == -1) {
            if (e == kRsMaxErasures) return -1;
            w.ErasurePositions[e++] = static_cast<int16_t>(n - 1 - j);
            block[j] = 0;
        } else if (block[j] < 0 || block[j] > 255) {
            return -1;
        }
    }
    // With erasures two syndromes stay spare for the final check.
    const int spare = e > 0 ? 2 : 0;
    if (k - spare - e < 0) return -1;

    if (!RsSyndromes(f, block, n, k, w.Syndromes)) return 0;
    const int t = (k - spare - e) / 2;

    int nu = 0;
    if (t > 0) {
        if (e > 0) {
            RsErasureLocator(f, w.ErasurePositions, e, w.ErasureLocator);
            RsErasureSyndromeMatrix(f, w.ErasureLocator, e, w.Syndromes, t, w.Matrix);
        } else {
            RsSyndromeMatrix(w.Syndromes, t, w.Matrix);
        }
        nu = GfEliminate(f, w.Matrix, t, t + 1);
        if (nu > 0) {
            if (GfBackSubstitute(f, w.Matrix, nu, w.Solution) < 0) return -1;
            if (RsChienSearch(f, w.Solution, nu, n, w.Positions) != nu) return -1;
        }
    }
    if (nu == 0 && e == 0) return -1;

    // Error values: sum over the positions of Y_p alpha^(p (r + firstRoot)) = S_r.
    const int count = nu + e;
    for (int i = 0; i < e; ++i) w.Positions[nu + i] = w.ErasurePositions[i];
    for (int r = 0; r < count; ++r) {
        for (int l = 0; l < count; ++l) w.Matrix[r][l] = f.Pow(w.Positions[l] * (r + f.firstRoot));
        w.Matrix[r][count] = w.Syndromes[r];
    }
    const int rho = GfEliminate(f, w.Matrix, count, count + 1);
    if (rho == 0 || GfBackSubstitute(f, w.Matrix, rho, w.Solution) < 0) return -1;
    for (int l = 0; l < rho; ++l) block[n - 1 - w.Positions[l]] ^= w.Solution[l];

    // The corrected block must be a code word: every syndrome zero, the spare ones included.
    // Syndromes are linear in the codewords, so the corrected block's are the block's plus
    // those of the error values alone. A block that is not a code word keeps its codewords as
    // they came (erasures read 0).
    for (int l = 0; l < rho; ++l) RsAddToSyndromes(f, w.Solution[l], w.Positions[l], k, w.Syndromes);
    if (AnyNonZero(w.Syndromes, k)) {
        for (int l = 0; l < rho; ++l) block[n - 1 - w.Positions[l]] ^= w.Solution[l];
        return -1;
    }
    return rho;
}

namespace {

struct BlockGroup {
    int length = 0, data = 0, correctable = 0, count = 0;
};

// The block structure of one version and level; false when the table row cannot be used.
struct BlockLayout {
    BlockGroup group[2];
    int checkWords = 0;
    int blocks = 0;
    int checkStart = 0;  // index of the first check codeword

    bool Load(const int16_t* row, int level, int groups) {
        if (level < 0 || level > 3) return false;
        for (int g = 0; g < groups; ++g) {
            const int16_t* r = row + 16 * g;
            group[g] = {r[1 + level], r[5 + level], r[9 + level], r[13 + level]};
        }
        checkWords = group[0].length - group[0].data;
        blocks = group[0].count + group[1].count;
        checkStart = group[0].count * group[0].data + group[1].count * group[1].data;
        if (group[0].count < 1 || blocks > kQrMaxBlocks || checkWords < 1 ||
            checkWords > kRsMaxCheckWords || group[0].length > kRsMaxBlockLength)
            return false;
        if (group[1].count > 0 && (group[1].length - group[1].data != checkWords ||
                                   group[1].length > kRsMaxBlockLength))
            return false;
        return checkStart + blocks * checkWords <= kQrMaxCodewords;
    }
    const BlockGroup& GroupOf(int b) const { return b < group[0].count ? group[0] : group[1]; }
    int DataStart(int b) const {
        return b < group[0].count ? b * group[0].data
                                  : group[0].count * group[0].data +
                                        (b - group[0].count) * group[1].data;
    }
};

bool LoadModel1(EngineContext& ctx, int version, int level, BlockLayout& layout, int& total) {
    if (version < 1 || version > kQrModel1VersionCount) return false;
    const int16_t* row = ctx.Qr.Model1Versions[version - 1];
    total = row[0];
    return layout.Load(row, level, 1);
}

bool LoadModel2(EngineContext& ctx, int version, int level, BlockLayout& layout, int& total) {
    if (version < 1 || version > kQrModel2VersionCount) return false;
    const int16_t* row = ctx.Qr.Model2Versions[version - 1];
    total = row[0];
    return layout.Load(row, level, 2);
}

// Copies block b from the area into the work block; flagged codewords enter as -1.
void GatherBlock(const BlockLayout& layout, int b, const uint8_t* area, const uint8_t* flags,
                 int16_t* block) {
    const BlockGroup& g = layout.GroupOf(b);
    const int data = layout.DataStart(b), check = layout.checkStart + b * layout.checkWords;
    for (int j = 0; j < g.data; ++j)
        block[j] = flags && flags[data + j] ? int16_t{-1} : int16_t{area[data + j]};
    for (int j = 0; j < layout.checkWords; ++j)
        block[g.data + j] =
            flags && flags[check + j] ? int16_t{-1} : int16_t{area[check + j]};
}

void ScatterBlock(const BlockLayout& layout, int b, const int16_t* block, uint8_t* area) {
    const BlockGroup& g = layout.GroupOf(b);
    const int data = layout.DataStart(b), check = layout.checkStart + b * layout.checkWords;
    for (int j = 0; j < g.data; ++j) area[data + j] = static_cast<uint8_t>(block[j]);
    for (int j = 0; j < layout.checkWords; ++j)
        area[check + j] = static_cast<uint8_t>(block[g.data + j]);
}

int FlaggedCount(const BlockLayout& layout, int b, const uint8_t* flags) {
    const BlockGroup& g = layout.GroupOf(b);
    const int data = layout.DataStart(b), check = layout.checkStart + b * layout.checkWords;
    int count = 0;
    for (int j = 0; j < g.data; ++j) count += flags[data + j] != 0;
    for (int j = 0; j < layout.checkWords; ++j) count += flags[check + j] != 0;
    return count;
}

// Decodes block b without erasures; -1 on failure or beyond the group's correctable limit.
int DecodePlain(EngineContext& ctx, const BlockLayout& layout, int b, const uint8_t* area) {
    const BlockGroup& g = layout.GroupOf(b);
    GatherBlock(layout, b, area, nullptr, ctx.Rs.Block);
    const int r = RsDecodeGf256(ctx, kRsTypeQr, layout.checkWords, g.length, ctx.Rs.Block, 1);
    return r > g.correctable ? -1 : r;
}

int CorrectBlocks(EngineContext& ctx, int version, const BlockLayout& layout, int total,
                  uint8_t* codewords, const uint8_t* flags) {
    RsWorkArea& w = ctx.Rs;
    ctx.Symbol.TotalCodewords = total;
    (*ctx.Source.WorkRecord)[9] = total;
    ctx.Qr.QrCorrectedCount = 0;
    w.FailureCount = 0;
    std::memset(w.BlockCorrected, 0, sizeof w.BlockCorrected);
    const bool erasures = version >= 3 && ctx.Qr.SampledWithoutLocalStats == 0;

    for (int b = 0; b < layout.blocks; ++b) {
        if (b == 2 && !w.BlockCorrected[0] && !w.BlockCorrected[1]) return -1;
        int r;
        if (erasures) {
            const BlockGroup& g = layout.GroupOf(b);
            GatherBlock(layout, b, codewords, flags, w.Block);
            r = RsDecodeGf256(ctx, kRsTypeQr, layout.checkWords, g.length, w.Block, 0);
            const int flagged = FlaggedCount(layout, b, flags);
            if (r < 0 && flagged >= 1 && flagged <= layout.checkWords / 2)
                r = DecodePlain(ctx, layout, b, codewords);
        } else {
            r = DecodePlain(ctx, layout, b, codewords);
        }
        if (r < 0) {
            ++w.FailureCount;
            continue;
        }
        ScatterBlock(layout, b, w.Block, codewords);
        ctx.Qr.QrCorrectedCount = static_cast<uint16_t>(ctx.Qr.QrCorrectedCount + r);
        w.BlockCorrected[b] = 1;
    }
    return w.FailureCount ? -1 : 0;
}

int RetryBlocks(EngineContext& ctx, const BlockLayout& layout, uint8_t* out,
                const uint8_t* reextracted) {
    RsWorkArea& w = ctx.Rs;
    for (int b = 0; b < layout.blocks; ++b) {
        if (w.BlockCorrected[b]) continue;
        const int r = DecodePlain(ctx, layout, b, reextracted);
        if (r < 0) {
            w.FailureCount = 1;
            return -1;
        }
        ScatterBlock(layout, b, w.Block, out);
        ctx.Qr.QrCorrectedCount = static_cast<uint16_t>(ctx.Qr.QrCorrectedCount + r);
        w.BlockCorrected[b] = 1;
    }
    return 0;
}

}  // namespace

int QrModel1Blocks(EngineContext& ctx, int version, int level, uint8_t* codewords,
                   const uint8_t* flags) {
    BlockLayout layout;
    int total = 0;
    if (!LoadModel1(ctx, version, level, layout, total)) return -1;
    return CorrectBlocks(ctx, version, layout, total, codewords, flags);
}

int QrModel2Blocks(EngineContext& ctx, int version, int level, uint8_t* codewords,
                   const uint8_t* flags) {
    BlockLayout layout;
    int total = 0;
    if (!LoadModel2(ctx, version, level, layout, total)) return -1;
    return CorrectBlocks(ctx, version, layout, total, codewords, flags);
}

int QrModel1BlocksRetry(EngineContext& ctx, int version, int level, uint8_t* out,
                        const uint8_t* reextracted) {
    BlockLayout layout;
    int total = 0;
    if (!LoadModel1(ctx, version, level, layout, total)) return -1;
    return RetryBlocks(ctx, layout, out, reextracted);
}

int QrModel2BlocksRetry(EngineContext& ctx, int version, int level, uint8_t* out,
                        const uint8_t* reextracted) {
    BlockLayout layout;
    int total = 0;
    if (!LoadModel2(ctx, version, level, layout, total)) return -1;
    return RetryBlocks(ctx, layout, out, reextracted);
}

}  // namespace vistrel
