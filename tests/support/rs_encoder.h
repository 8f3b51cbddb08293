// A plain Reed-Solomon encoder over the engine's GF(256) tables, for fixtures no encoder
// tool makes: the check codewords of `data` with the generator of k roots starting at
// alpha^firstRoot (QR 0, Data Matrix 1).
#pragma once
#include <cstdint>
#include <vector>

#include "engine/primitives/reed_solomon_tables.h"

namespace vistrel::fixtures {

inline std::vector<int> RsCheckWords(const std::vector<int>& data, int k, bool dataMatrix) {
    const auto& exp = dataMatrix ? DmGf256Exp : QrGf256Exp;
    const auto& log = dataMatrix ? DmGf256Log : QrGf256Log;
    auto mul = [&](int a, int b) { return a && b ? exp[(log[a] + log[b]) % 255] : 0; };
    const int first = dataMatrix ? 1 : 0;
    std::vector<int> g{1};  // generator, highest power first
    for (int i = 0; i < k; ++i) {
        std::vector<int> next(g.size() + 1, 0);
        for (size_t j = 0; j < g.size(); ++j) {
            next[j] ^= g[j];
            next[j + 1] ^= mul(g[j], exp[(i + first) % 255]);
        }
        g = next;
    }
    std::vector<int> rem(k, 0);
    for (int d : data) {
        const int factor = d ^ rem[0];
        rem.erase(rem.begin());
        rem.push_back(0);
        for (int j = 0; j < k; ++j) rem[j] ^= mul(g[j + 1], factor);
    }
    return rem;
}

}  // namespace vistrel::fixtures
