#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/context.h"
#include "engine/primitives/step_ranking.h"
#include "tests/support/test_names.h"

namespace vistrel {
namespace {

TEST(IndexOfExtreme, PositionAndTies) {
    struct Case { std::vector<int> v; int maxPos, maxResult, minPos, minResult; };
    const Case cases[] = {
        {{3, 7, 7}, 2, 0, 1, 1},
        {{7, 3, 8}, 3, 1, 2, 1},
        {{9, 9, 1}, 1, 0, 3, 1},
        {{1, 9, 9, 10}, 4, 1, 1, 1},  // the tie was beaten later
        {{4, 2, 2}, 1, 1, 2, 0},
        {{5}, 1, 1, 1, 1},
        {{}, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        int pos = -1;
        EXPECT_EQ(IndexOfMax(c.v.data(), static_cast<int>(c.v.size()), pos), c.maxResult);
        EXPECT_EQ(pos, c.maxPos);
        EXPECT_EQ(IndexOfMin(c.v.data(), static_cast<int>(c.v.size()), pos), c.minResult);
        EXPECT_EQ(pos, c.minPos);
    }
}

// A plain StrongestStepIndex: every rank counted where it is used, every sign change's
// later steps counted anew.
int ReferenceStrongestStep(const EngineContext& ctx, const std::vector<int>& s, int& position, int mode) {
    position = 1;
    const int n = static_cast<int>(s.size());
    if (n == 0) return 0;
    const bool largest = mode >= 1;
    auto rank = [&](int i) {
        int r = 1;
        for (int j = 0; j < n; ++j) r += largest ? s[j] > s[i] : s[j] < s[i];
        return r;
    };
    int maxRank = 0, first = -1;
    for (int i = 0; i < n; ++i) {
        maxRank = std::max(maxRank, rank(i));
        if (rank(i) == 1 && first < 0) first = i;
    }
    int second = -1;
    for (int i = first + 1; i < n && second < 0; ++i)
        if (rank(i) == 1) second = i;
    for (int i = 0; i < n && second < 0; ++i)
        if (rank(i) == 2) second = i;
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    bool single = maxRank < 3;
    if (!single && ctx.Linear.LinearAreaActive != 0 && ctx.Stacked.StackedReadingFlag == 0 && second >= 0) {
        int current = sign(s[0]), changes = 0;
        for (int i = 1; i < n; ++i) {
            const int sg = sign(s[i]);
            if (sg == 0 || sg == current) continue;
            if (current == 0) {
                current = sg;
                continue;
            }
            const int same = static_cast<int>(std::count_if(s.begin() + i, s.end(), [&](int v) { return sign(v) == sg; }));
            if (std::abs(s[i]) > 5 || same > 1) ++changes, current = sg;
        }
        const int64_t x1 = s[first], x2 = s[second];
        single = (x1 >= 0 ? x1 > 2 * x2 : x1 < 2 * x2) && changes <= 1;
    }
    if (single) {
        position = first <= 2 ? first + 1 : first;
    } else {
        int best = 0;
        for (int i = 1; i + 1 < n; ++i) {
            const int sum = rank(i) + rank(i + 1), bestSum = rank(best) + rank(best + 1);
            if (sum < bestSum) best = i;
        }
        const int bestSum = rank(best) + rank(best + 1);
        int firstLarger = 0;
        for (int i = 0; i + 1 < n; ++i)
            if (rank(i) + rank(i + 1) == bestSum) {
                firstLarger = std::max(rank(i), rank(i + 1));
                best = i;
                break;
            }
        for (int i = best + 1; i + 1 < n; ++i)
            if (rank(i) + rank(i + 1) == bestSum && std::max(rank(i), rank(i + 1)) < firstLarger) best = i;
        position = best + 1;
    }
    if (position < 1 || position >= n) return 0;
    const int a = s[position - 1], b = s[position];
    return (largest ? a >= 0 && b >= 0 : a <= 0 && b <= 0) ? 1 : 0;
}

// Random lists of every length up to 20 (past the kept ranks), over narrow and wide value
// ranges so that ties and sign changes occur, under both modes and every switch setting.
TEST(StrongestStep, AgreesWithPlainReference) {
    auto ctx = std::make_unique<EngineContext>();
    uint32_t seed = 2024;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u, static_cast<int>(seed >> 8); };
    for (int trial = 0; trial < 6000; ++trial) {
        const int n = trial % 21, range = trial % 3 == 0 ? 3 : trial % 3 == 1 ? 15 : 200;
        std::vector<int> s(n);
        for (int& v : s) v = next() % (2 * range + 1) - range;
        ctx->Linear.LinearAreaActive = (trial / 21) % 2;
        ctx->Stacked.StackedReadingFlag = (trial / 42) % 3 == 2;
        for (int mode : {1, -1}) {
            int got = -1, want = -2;
            const int r = StrongestStepIndex(*ctx, s.data(), n, got, mode);
            EXPECT_EQ(r, ReferenceStrongestStep(*ctx, s, want, mode)) << "trial " << trial;
            EXPECT_EQ(got, want) << "trial " << trial;
        }
    }
}

// Lists that reach the sign-change rule: one dominant step among small steps of both signs
// and zeros, the small ones within 5 so that only the later steps of their sign decide,
// the dominant one anywhere in the list, including its ends.
TEST(StrongestStep, SignChangesAgreeWithPlainReference) {
    auto ctx = std::make_unique<EngineContext>();
    ctx->Linear.LinearAreaActive = 1;
    uint32_t seed = 77;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u, static_cast<int>(seed >> 8); };
    for (int trial = 0; trial < 4000; ++trial) {
        const int n = 3 + trial % 20, range = trial % 2 == 0 ? 5 : 7;
        std::vector<int> s(n);
        for (int& v : s) v = next() % (2 * range + 1) - range;
        const int mode = trial % 4 < 2 ? 1 : -1;
        s[next() % n] = mode * (40 + next() % 20);
        int got = -1, want = -2;
        const int r = StrongestStepIndex(*ctx, s.data(), n, got, mode);
        EXPECT_EQ(r, ReferenceStrongestStep(*ctx, s, want, mode)) << "trial " << trial;
        EXPECT_EQ(got, want) << "trial " << trial;
    }
}

struct StepCase {
    std::vector<int> steps;
    int mode, analysisSwitch, override;
    int position, result;
};

class StrongestStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(StrongestStep, Choice) {
    const StepCase& c = GetParam();
    auto ctx = std::make_unique<EngineContext>();
    ctx->Linear.LinearAreaActive = c.analysisSwitch;
    ctx->Stacked.StackedReadingFlag = c.override;
    int pos = -1;
    EXPECT_EQ(StrongestStepIndex(*ctx, c.steps.data(), static_cast<int>(c.steps.size()), pos,
                                 c.mode), c.result);
    EXPECT_EQ(pos, c.position);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StrongestStep,
    ::testing::Values(
        // Two ranks only: the single strongest step.
        StepCase{{1, 1, 1, 1, 9}, 1, 0, 0, 4, 1},     // index 4: steps 3 and 4 decide
        StepCase{{1, 9, 1, 1, 1}, 1, 0, 0, 2, 1},     // index 1: steps 1 and 2 decide
        StepCase{{-2, 9, -2, -2, -2}, 1, 0, 0, 2, 0},  // a neighbour of the wrong sign
        // Three ranks or more: the pair with the smallest rank sum.
        StepCase{{1, 5, 6, 2, 0}, 1, 0, 0, 2, 1},
        StepCase{{-1, -5, -6, -2, 0}, -1, 0, 0, 2, 1},
        StepCase{{9, 1, 8, 7}, 1, 0, 0, 3, 1},        // equal sums: the later, tighter pair
        StepCase{{5, 20, 1, 2}, 1, 0, 0, 1, 1},
        // Step analysis: a dominant step with at most one sign change is taken alone.
        StepCase{{5, 20, 1, 2}, 1, 1, 0, 2, 1},
        StepCase{{5, 20, 1, 2}, 1, 1, 1, 1, 1},       // overridden: pair choice
        StepCase{{5, 20, -8, 9, -7}, 1, 1, 0, 1, 1},  // three sign changes: pair choice
        StepCase{{1, 1, 0, 20, -3, 1, -3}, 1, 1, 0, 3, 1},  // one change: the first -3 has a twin
        StepCase{{1, 1, 0, 20, -3, 1, -3, 1}, 1, 1, 0, 1, 1},  // two changes: pair choice
        StepCase{{1, 1, 0, 20, -3, 1, 0, 2}, 1, 1, 0, 3, 1},  // the last -3 of its sign: no change
        // Lists longer than sixteen steps, ranked step by step: the same choices.
        StepCase{{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 9, 1}, 1, 0, 0, 15, 1},
        StepCase{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 6, 2, 0}, 1, 0, 0, 14, 1},
        // A chosen pair that would reach past the list reports no sign.
        StepCase{{1, 9}, 1, 0, 0, 2, 0},
        StepCase{{4}, 1, 0, 0, 1, 0},
        StepCase{{}, 1, 0, 0, 1, 0}),
    [](const auto& info) { return fixtures::TestName(info.index, std::to_string(info.param.steps.size()) + "steps_mode" + std::to_string(info.param.mode)); });

}  // namespace
}  // namespace vistrel
