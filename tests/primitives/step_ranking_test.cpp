#include <gtest/gtest.h>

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
