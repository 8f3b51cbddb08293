// A plain Reed-Solomon encoder over GF(929) for fixtures: the check codewords of `data`
// (first codeword the highest power) for the generator with roots 3^1 .. 3^k.
#pragma once
#include <cstdint>
#include <vector>

namespace vistrel::fixtures {

inline std::vector<int> Gf929CheckWords(const std::vector<int>& data, int k) {
    auto mod = [](int64_t v) { return static_cast<int>(((v % 929) + 929) % 929); };
    std::vector<int> g{1};  // highest power first
    int root = 1;
    for (int i = 1; i <= k; ++i) {
        root = root * 3 % 929;
        std::vector<int> next(g.size() + 1, 0);
        for (size_t j = 0; j < g.size(); ++j) {
            next[j] = mod(next[j] + g[j]);
            next[j + 1] = mod(next[j + 1] - int64_t{g[j]} * root);
        }
        g = next;
    }
    std::vector<int> rem(k, 0);
    for (int d : data) {
        const int factor = mod(d + rem[0]);
        rem.erase(rem.begin());
        rem.push_back(0);
        for (int j = 0; j < k; ++j) rem[j] = mod(rem[j] - int64_t{g[j + 1]} * factor);
    }
    for (int& r : rem) r = mod(-r);  // the word d x^k - (d x^k mod g) is a multiple of g
    return rem;
}

}  // namespace vistrel::fixtures
