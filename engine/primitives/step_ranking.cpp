#include "engine/primitives/step_ranking.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "engine/context.h"

namespace vistrel {

namespace {

template <typename Better>
int IndexOfExtreme(const int* values, int count, int& position, Better better) {
    position = 1;
    int tied = 0;
    for (int i = 2; i <= count; ++i) {
        if (better(values[i - 1], values[position - 1])) position = i;
        else if (values[i - 1] == values[position - 1]) tied = position;
    }
    return tied == position ? 0 : 1;
}

// 1 + the number of steps strictly stronger than step i.
int Rank(const int* s, int count, int i, bool largestFirst) {
    int rank = 1;
    for (int j = 0; j < count; ++j)
        if (largestFirst ? s[j] > s[i] : s[j] < s[i]) ++rank;
    return rank;
}

// 1 + the number of steps J... stronger than v: the comparisons written out.
template <bool LargestFirst, size_t... J>
int RankOfValue(const int* s, int v, std::index_sequence<J...>) {
    return (1 + ... + static_cast<int>(LargestFirst ? s[J] > v : s[J] < v));
}

// Rank of every step of a list of N steps, into ranks.
template <int N, bool LargestFirst>
void RankAll(const int* s, int* ranks) {
    for (int i = 0; i < N; ++i) ranks[i] = RankOfValue<LargestFirst>(s, s[i], std::make_index_sequence<N>());
}

// The same for a list of any count: each pair compared once.
template <bool LargestFirst>
void RankAll(const int* s, int count, int* ranks) {
    for (int i = 0; i < count; ++i) ranks[i] = 1;
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j) {
            ranks[i] += LargestFirst ? s[j] > s[i] : s[j] < s[i];
            ranks[j] += LargestFirst ? s[i] > s[j] : s[i] < s[j];
        }
}

// Whether the steps that count change sign at most once along the list. The first nonzero
// step counts; a later step of the other sign counts when it exceeds 5 in magnitude or when
// another step of its sign follows it. The last step of a sign is looked for once, from the
// end, when a small step of that sign first asks.
bool AtMostOneSignChange(const int* s, int count) {
    int i = 0;
    while (i < count && s[i] == 0) ++i;
    if (i == count) return true;
    bool positive = s[i] > 0;
    int changes = 0, lastPositive = -1, lastNegative = -1;  // -1: not looked for yet
    for (++i; i < count; ++i) {
        const int v = s[i];
        if (v == 0 || (v > 0) == positive) continue;
        if (v >= -5 && v <= 5) {
            int& last = positive ? lastNegative : lastPositive;
            if (last < 0)
                for (last = count - 1; last > i && (positive ? s[last] >= 0 : s[last] <= 0); --last) {}
            if (last == i) continue;
        }
        if (++changes > 1) return false;
        positive = !positive;
    }
    return true;
}

}  // namespace

int IndexOfMax(const int* values, int count, int& position) {
    return IndexOfExtreme(values, count, position, [](int a, int b) { return a > b; });
}

int IndexOfMin(const int* values, int count, int& position) {
    return IndexOfExtreme(values, count, position, [](int a, int b) { return a < b; });
}

namespace {

// StrongestStepIndex from the steps' ranks, rankOf(i) for step i.
template <typename RankOf>
int StrongestFromRanks(const EngineContext& ctx, const int* s, int count, int& position, bool largestFirst,
                       RankOf rankOf) {
    // The strongest step (the first of rank 1), the runner-up (a second rank-1 step, else the
    // first rank-2 step) and the largest rank; read from the end, so the first ones stay.
    int maxRank = 0, first = -1, second = -1, firstRankTwo = -1;
    for (int i = count - 1; i >= 0; --i) {
        const int rank = rankOf(i);
        maxRank = std::max(maxRank, rank);
        second = rank == 1 ? first : second;
        first = rank == 1 ? i : first;
        firstRankTwo = rank == 2 ? i : firstRankTwo;
    }
    if (second < 0) second = firstRankTwo;

    bool single = maxRank < 3;
    if (!single && ctx.Linear.LinearAreaActive != 0 && ctx.Stacked.StackedReadingFlag == 0 &&
        second >= 0) {
        const int64_t x1 = s[first], x2 = s[second];
        const bool dominant = x1 >= 0 ? x1 > 2 * x2 : x1 < 2 * x2;
        single = dominant && AtMostOneSignChange(s, count);
    }
    if (single) {
        position = first <= 2 ? first + 1 : first;
    } else {
        int best = -1, bestSum = INT_MAX, firstLarger = 0;
        for (int i = 0; i + 1 < count; ++i) {
            const int a = rankOf(i), b = rankOf(i + 1);
            const int sum = a + b, larger = std::max(a, b);
            if (sum < bestSum) {
                best = i;
                bestSum = sum;
                firstLarger = larger;
            } else if (sum == bestSum && larger < firstLarger) {
                best = i;
            }
        }
        position = best + 1;
    }
    if (position < 1 || position >= count) return 0;
    const int a = s[position - 1], b = s[position];
    return (largestFirst ? a >= 0 && b >= 0 : a <= 0 && b <= 0) ? 1 : 0;
}

// The longest list whose ranks are worked out once; a longer one ranks a step where it is
// asked for.
constexpr int kKeptRanks = 16;

// StrongestStepIndex of a short list, its ranks worked out once: N > 0 for the bar-edge
// trace's lists of N steps, 0 for another count up to kKeptRanks.
template <int N, bool LargestFirst>
int StrongestOfShortList(const EngineContext& ctx, const int* s, int count, int& position) {
    int ranks[N > 0 ? N : kKeptRanks];
    if constexpr (N > 0) RankAll<N, LargestFirst>(s, ranks);
    else RankAll<LargestFirst>(s, count, ranks);
    return StrongestFromRanks(ctx, s, N > 0 ? N : count, position, LargestFirst, [&](int i) { return ranks[i]; });
}

template <bool LargestFirst>
int StrongestOfShortList(const EngineContext& ctx, const int* s, int count, int& position) {
    if (count == 6) return StrongestOfShortList<6, LargestFirst>(ctx, s, count, position);
    if (count == 4) return StrongestOfShortList<4, LargestFirst>(ctx, s, count, position);
    return StrongestOfShortList<0, LargestFirst>(ctx, s, count, position);
}

}  // namespace

int StrongestStepIndex(const EngineContext& ctx, const int* s, int count, int& position, int mode) {
    position = 1;
    if (count <= 0) return 0;
    const bool largestFirst = mode >= 1;
    if (count > kKeptRanks)
        return StrongestFromRanks(ctx, s, count, position, largestFirst,
                                  [&](int i) { return Rank(s, count, i, largestFirst); });
    return largestFirst ? StrongestOfShortList<true>(ctx, s, count, position)
                        : StrongestOfShortList<false>(ctx, s, count, position);
}

}  // namespace vistrel
