// The second route's side thickness and the counting of ratio extremes along a side.
#include <gtest/gtest.h>

#include "symbologies/datamatrix/second/dm_edge_thickness.h"
#include "tests/primitives/test_image.h"

namespace vistrel {
namespace {

using testing_support::TestImage;

constexpr int C(int p) { return 32 * p + 16; }

TEST(DmEdgeThickness, MeasuresTheDarkSideAndFailsWithoutOne) {
    TestImage img(100, 100);
    img.Fill(20, 10, 26, 90, 0);  // side AB: 6 px thick, running up from y = 89
    EngineContext& ctx = img.ctx();
    ImagePoint P{C(20), C(80)};
    ASSERT_EQ(DmEdgeThickness(ctx, -1, 1, -1, P, 50 * 32, 0, 0), 1);
    EXPECT_EQ(ctx.DataMatrix.moduleAD, 6 * 32);
    EXPECT_EQ(ctx.DataMatrix.moduleADAcross, 0);
    EXPECT_EQ(P.x, C(26));
    // From a light position with nothing dark before the light: no side, no stale steps kept.
    ctx.DataMatrix.moduleAD = 7;
    ImagePoint Q{C(40), C(80)};
    EXPECT_EQ(DmEdgeThickness(ctx, -1, 1, -1, Q, 50 * 32, 0, 0), 0);
    EXPECT_EQ(ctx.DataMatrix.moduleAD, 7);
    // Dark at every one of the fifty positions: no end found.
    img.Fill(40, 10, 95, 90, 0);
    ImagePoint R{C(40), C(80)};
    EXPECT_EQ(DmEdgeThickness(ctx, -1, 1, -1, R, 50 * 32, 0, 0), 0);
}

// Ratio differences with a maximum of the given weight at each index k (q_k > 0, q_k+1 <= 0).
std::vector<int> Maxima(std::initializer_list<std::pair<int, int>> at, int n) {
    std::vector<int> q(n, 1);
    for (auto [k, w] : at) {
        q[k] = w;
        if (k + 1 < n) q[k + 1] = -5;
        if (k + 2 < n) q[k + 2] = -1;
    }
    return q;
}

TEST(DmCountTransitions, GapsCorrectTheCount) {
    struct Case {
        const char* name;
        std::vector<int> q;
        int tolerance, ok, count;
    } cases[] = {
        {"regular", Maxima({{0, 5}, {4, 5}, {8, 5}, {12, 5}}, 16), 0, 1, 4},
        // Gaps 4, 4, 4, 4, 12: the mean 5, and 12 >= 180 % of it adds 12 / 5 = 2.
        {"missing maxima", Maxima({{0, 5}, {4, 5}, {8, 5}, {12, 5}, {16, 5}, {28, 5}}, 31), 0, 1, 8},
        // A gap of at most 20 % of the mean takes one off.
        {"doubled maximum", Maxima({{0, 5}, {10, 5}, {20, 5}, {30, 5}, {40, 5}, {50, 5}, {52, 5}}, 56), 0, 1, 6},
        // A weak maximum (at most 15 % of the strongest) is dropped in class 0, kept in class 1.
        {"weak class 0", Maxima({{0, 50}, {4, 50}, {8, 7}, {12, 50}}, 16), 0, 1, 3},
        {"weak class 1", Maxima({{0, 50}, {4, 50}, {8, 7}, {12, 50}}, 16), 1, 1, 4},
        {"one maximum", Maxima({{0, 5}}, 8), 0, 0, 0},
    };
    for (const Case& c : cases) {
        int count = 0, first = 0, last = 0;
        EXPECT_EQ(DmCountTransitions(c.q.data(), static_cast<int>(c.q.size()), count, first, last, c.tolerance), c.ok)
            << c.name;
        if (c.ok) {
            EXPECT_EQ(count, c.count) << c.name;
        }
    }
}

TEST(DmCountMinima, CountsFallsFollowedByRises) {
    const int q[] = {-3, 2, -1, -1, 4, 0, -2, 0};
    int count = 0, first = 0, last = 0;
    ASSERT_EQ(DmCountMinima(q, 8, count, first, last), 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 8);
    const int none[] = {1, 2, 3};
    EXPECT_EQ(DmCountMinima(none, 3, count, first, last), 0);
}

}  // namespace
}  // namespace vistrel
