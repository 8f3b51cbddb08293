/*
 * Checks integer trigonometry in which tangents, sines and cosines are scaled by 1024 and angles
 * are counted in tenths of a degree. FixedTrig answers from a table in the engine context, so
 * FixedTrigInit, or LinearEngineInit, has to run before its results mean anything. Kinds 0 to 2
 * take an angle, while kinds 3 to 5 take a tangent and find the angle, sine or cosine from it.
 * AtanDegrees and TanDegrees work in whole degrees and need no context.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/context.h"
#include "engine/primitives/fixed_trig.h"
#include "symbologies/linear/linear_reader.h"
#include "tests/support/test_names.h"

namespace vistrel {
namespace {

class FixedTrigTest : public ::testing::Test {
protected:
    FixedTrigTest() : ctx_(std::make_unique<EngineContext>()) { FixedTrigInit(*ctx_); }
    int Trig(int type, int value) { return FixedTrig(*ctx_, type, value); }
    std::unique_ptr<EngineContext> ctx_;
};

TEST_F(FixedTrigTest, TableRows) {
    const FixedTrigTable& t = ctx_->Stacked.Trig;
    struct Row { int k, tan, sin, cos; };
    // Row k stands for k / 5 degrees, so row 150 is 30 degrees with a sine of 512 / 1024. Values
    // are cut down, not rounded: the tangent of 0.2 degrees times 1024 is about 3.57 and is stored
    // as 3.
    const Row rows[] = {{0, 0, 0, 1024},       {1, 3, 3, 1023},       {2, 7, 7, 1023},
                        {150, 591, 512, 886},  {225, 1024, 724, 724}, {226, 1031, 726, 721},
                        {300, 1773, 886, 511}};
    for (const Row& r : rows) {
        EXPECT_EQ(t.Rows[r.k][0], r.tan) << r.k;
        EXPECT_EQ(t.Rows[r.k][1], r.sin) << r.k;
        EXPECT_EQ(t.Rows[r.k][2], r.cos) << r.k;
    }
}

struct TrigCase { int type, value, result; };

class FixedTrigCases : public FixedTrigTest, public ::testing::WithParamInterface<TrigCase> {};

TEST_P(FixedTrigCases, Value) {
    const TrigCase c = GetParam();
    EXPECT_EQ(Trig(c.type, c.value), c.result);
}

// Rows are two tenths apart, so an odd tenth averages its neighbours, and the sign is put on
// afterwards: -451 gives -((1024 + 1031) / 2) = -1027. Beyond 600 either way there is no answer.
INSTANTIATE_TEST_SUITE_P(
    Angles, FixedTrigCases,
    ::testing::Values(TrigCase{0, 601, kFixedTrigNone}, TrigCase{1, -601, kFixedTrigNone},
                      TrigCase{0, 600, 1773}, TrigCase{0, -600, -1773}, TrigCase{0, 450, 1024},
                      TrigCase{1, 300, 512}, TrigCase{1, -300, -512},
                      TrigCase{2, -300, 886},                     // cos is unsigned
                      TrigCase{0, 3, (3 + 7) / 2},                // odd tenth: rows 1 and 2
                      TrigCase{0, -451, -(1024 + 1031) / 2}, TrigCase{2, 451, (724 + 721) / 2},
                      TrigCase{6, 0, kFixedTrigNone}, TrigCase{-1, 0, kFixedTrigNone}),
    [](const auto& info) { return fixtures::TestName(info.index, "kind" + std::to_string(info.param.type) + "_" + std::to_string(info.param.value)); });

// A tangent is matched to the nearest row: 1027 is 3 from row 225 and 4 from row 226, so it gives
// 450. INT32_MIN is included because its magnitude does not fit in an int.
INSTANTIATE_TEST_SUITE_P(
    Slopes, FixedTrigCases,
    ::testing::Values(TrigCase{3, 1774, kFixedTrigNone}, TrigCase{4, -1774, kFixedTrigNone},
                      TrigCase{3, 1024, 450}, TrigCase{3, -1024, -450}, TrigCase{3, 0, 0},
                      TrigCase{3, 1773, 600}, TrigCase{3, 1027, 450},   // nearer row 225
                      TrigCase{3, 1028, 452},                           // nearer row 226
                      TrigCase{3, 5, 3}, TrigCase{3, -5, -3},           // exact middle: odd tenth
                      TrigCase{4, 5, (3 + 7) / 2}, TrigCase{5, -5, 1023},
                      TrigCase{4, -1024, -724}, TrigCase{5, -1024, 724},
                      TrigCase{3, INT32_MIN, kFixedTrigNone}),
    [](const auto& info) { return fixtures::TestName(info.index, "kind" + std::to_string(info.param.type) + "_" + std::to_string(info.param.value)); });

TEST_F(FixedTrigTest, InverseRecoversTheAngle) {
    // Steps of 2 visit only angles that have a row of their own, over the whole accepted range.
    for (int tenths = -600; tenths <= 600; tenths += 2) {
        const int tan = Trig(0, tenths);
        EXPECT_NEAR(Trig(3, tan), tenths, 1) << tenths;
    }
}

TEST(FixedTrigInit, RunsWithTheLinearEngineSetUp) {
    auto ctx = std::make_unique<EngineContext>();
    // Before set-up the table is all zeros, so the lookup returns a plausible 0 instead of
    // kFixedTrigNone; a forgotten init gives no error.
    EXPECT_EQ(FixedTrig(*ctx, 0, 600), 0);
    LinearEngineInit(*ctx);
    EXPECT_EQ(FixedTrig(*ctx, 0, 600), 1773);
}

TEST(AtanDegrees, NearestWholeDegree) {
    struct Case { int slope, degrees; };
    // The nearest degree is judged by distance between the scaled tangents, and a tie goes to the
    // larger one: 26 lies midway between 17 for 1 degree and 35 for 2 degrees, so it gives 2.
    // Steeper slopes stop at 85.
    const Case cases[] = {{0, 0},      {17, 1},     {-17, -1},  {25, 1},   {26, 2},
                          {1024, 45},  {1041, 45},  {1042, 46}, {11703, 85}, {11704, 85},
                          {-11704, -85}, {INT32_MAX, 85}, {INT32_MIN, -85}, {10722, 84},
                          {10723, 85}};
    for (const Case& c : cases) EXPECT_EQ(AtanDegrees(c.slope), c.degrees) << c.slope;
}

TEST(TanDegrees, SignedAndCapped) {
    struct Case { int degrees, tan; };
    const Case cases[] = {{0, 0}, {1, 17}, {-1, -17}, {45, 1024}, {-45, -1024}, {60, 1773},
                          {85, 11704}, {86, 11704}, {-200, -11704}, {INT32_MIN, -11704}};
    for (const Case& c : cases) EXPECT_EQ(TanDegrees(c.degrees), c.tan) << c.degrees;
    // Covers each whole degree up to the cap, so neighbouring degrees must keep distinct tangents
    // after scaling.
    for (int d = -85; d <= 85; ++d) EXPECT_EQ(AtanDegrees(TanDegrees(d)), d);
}

}  // namespace
}  // namespace vistrel
