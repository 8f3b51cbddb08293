#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/context.h"
#include "symbologies/stacked/ecc/gf929.h"
#include "symbologies/stacked/ecc/pdf417_correction.h"
#include "tests/support/gf929_encoder.h"

namespace vistrel {
namespace {

class Gf929Test : public ::testing::Test {
protected:
    void SetUp() override {
        ctx_ = std::make_unique<EngineContext>();
        Gf929InitTables(*ctx_);
    }
    // A valid word of `count` codewords with n check codewords.
    std::vector<int16_t> Word(int count, int n, unsigned seed) {
        std::mt19937 rng(seed);
        std::vector<int> data(count - n);
        for (int& d : data) d = static_cast<int>(rng() % 929);
        std::vector<int> check = fixtures::Gf929CheckWords(data, n);
        std::vector<int16_t> w(data.begin(), data.end());
        w.insert(w.end(), check.begin(), check.end());
        return w;
    }
    std::unique_ptr<EngineContext> ctx_;
};

TEST_F(Gf929Test, TablesAreThePowersOfThree) {
    const Gf929Tables& t = ctx_->Stacked.Gf;
    EXPECT_EQ(t.Exp[0], 1);
    EXPECT_EQ(t.Exp[1], 3);
    EXPECT_EQ(t.Exp[928], 1);
    EXPECT_EQ(t.Exp[929], 0);
    EXPECT_EQ(t.Log[0], 929);
    EXPECT_EQ(t.Log[1], 928);
    for (int v = 1; v < 929; ++v) EXPECT_EQ(t.Exp[t.Log[v]], v);
}

struct Damage {
    int variant, level, count, errors, erasures;
    int expected;  // corrected count, or -1
};

// Errors and erasures at spread positions; values changed by a non-zero amount.
TEST_F(Gf929Test, CorrectsWithinTheBudgetAndRefusesBeyond) {
    const Damage cases[] = {
        {0, 0, 10, 0, 0, 0},     // clean level 0
        {0, 0, 10, 1, 0, -1},    // level 0 keeps both check codewords: no error budget
        {0, 1, 20, 0, 1, 1},     // 4 check codewords: one erasure
        {0, 1, 20, 0, 2, -1},    // three codewords are kept back for verification
        {0, 1, 20, 1, 0, -1},    // 4 - 3 spare leaves no room for an error
        {0, 2, 40, 2, 0, 2},     // 8 check: (8 - 3) / 2 = 2 errors
        {0, 2, 40, 3, 0, -1},
        {0, 2, 40, 1, 3, 4},     // (8 - 3 - 3) / 2 = 1 error beside 3 erasures
        {0, 2, 40, 0, 5, 5},     // N - 3 erasures
        {0, 2, 40, 0, 6, -1},
        {0, 2, 40, 0, 7, -1},    // N - 1 erasures: no budget at all
        {0, 2, 40, 0, 8, -1},
        {0, 5, 300, 30, 0, 30},  // 64 check codewords
        {0, 5, 300, 10, 20, 30},
        {0, 8, 928, 100, 200, 300},
        {0, 8, 928, 0, 509, 509},
        {1, 7, 20, 1, 0, 1},     // MicroPDF417 7 check codewords: (7 - 3) / 2 = 2
        {1, 7, 20, 2, 0, 2},
        {1, 7, 20, 3, 0, -1},
        {2, 4, 12, 1, 0, 1},     // CC-A with 4 keeps 2 spare: (4 - 2) / 2 = 1
        {2, 4, 12, 0, 2, 2},
    };
    unsigned seed = 1;
    for (const Damage& c : cases) {
        SCOPED_TRACE(testing::Message() << "variant " << c.variant << " level " << c.level << " errors "
                                        << c.errors << " erasures " << c.erasures);
        const int n = c.variant == 0 ? 2 << c.level : c.level;
        const std::vector<int16_t> good = Word(c.count, n, seed++);
        std::vector<int16_t> w = good;
        const int step = c.count / (c.errors + c.erasures + 1);
        int pos = step / 2;
        for (int i = 0; i < c.errors; ++i, pos += step) w[pos] = static_cast<int16_t>((w[pos] + 1 + i) % 929);
        for (int i = 0; i < c.erasures; ++i, pos += step) w[pos] = -1;
        const int r = Gf929Decode(*ctx_, c.variant, c.level, c.count, w.data());
        EXPECT_EQ(r, c.expected);
        if (c.expected >= 0) {
            EXPECT_EQ(w, good);
        }
    }
}

TEST_F(Gf929Test, ErasuresThatHappenToHoldOneReadClean) {
    std::vector<int16_t> w = Word(30, 8, 42);
    // Force a codeword of value 1 and erase it: the syndromes with 1 in its place are zero.
    w[3] = 1;
    std::vector<int> data(w.begin(), w.end() - 8);
    std::vector<int> check = fixtures::Gf929CheckWords(data, 8);
    std::copy(check.begin(), check.end(), w.end() - 8);
    std::vector<int16_t> erased = w;
    erased[3] = -1;
    EXPECT_EQ(Gf929Decode(*ctx_, 0, 2, 30, erased.data()), 0);
    EXPECT_EQ(erased, w);
}

TEST_F(Gf929Test, RefusesBadLevelsAndShortWords) {
    std::vector<int16_t> w = Word(20, 8, 3);
    EXPECT_EQ(Gf929Decode(*ctx_, 0, 9, 20, w.data()), -1);
    EXPECT_EQ(Gf929Decode(*ctx_, 0, -1, 20, w.data()), -1);
    EXPECT_EQ(Gf929Decode(*ctx_, 0, 2, 7, w.data()), -1);   // fewer codewords than N
    EXPECT_EQ(Gf929Decode(*ctx_, 1, 6, 20, w.data()), -1);  // MicroPDF417 needs 7..50
    EXPECT_EQ(Gf929Decode(*ctx_, 2, 9, 20, w.data()), -1);  // CC-A needs 4..8
    EXPECT_EQ(Gf929Decode(*ctx_, 0, 2, 20, w.data()), 0);
}

TEST_F(Gf929Test, MatrixCorrectionGathersCorrectsAndReportsFailure) {
    Pdf417Symbol& s = ctx_->Stacked.Symbol;
    s.rows = 4;
    s.columns = 5;
    s.ecLevel = 1;
    const std::vector<int16_t> good = Word(20, 4, 9);
    for (int i = 0; i < 20; ++i) ctx_->Stacked.Matrix[i / 5][i % 5].value = good[i];
    ctx_->Stacked.Matrix[2][3].value = -1;
    ASSERT_EQ(Pdf417CorrectErrors(*ctx_, s), 1);
    EXPECT_EQ(ctx_->Stacked.CodewordList[13], good[13]);
    EXPECT_EQ(Pdf417ScatterCodewords(*ctx_, s, ctx_->Stacked.CodewordList), 20);
    EXPECT_EQ(ctx_->Stacked.Matrix[2][3].value, good[13]);
    EXPECT_EQ(ctx_->Symbol.FailBits, 0u);

    ctx_->Stacked.Matrix[0][0].value = static_cast<int16_t>((good[0] + 5) % 929);
    ctx_->Stacked.Matrix[3][4].value = static_cast<int16_t>((good[19] + 5) % 929);
    EXPECT_EQ(Pdf417CorrectErrors(*ctx_, s), 0);
    EXPECT_EQ(ctx_->Symbol.FailBits & kFailBitCorrection, kFailBitCorrection);

    // More cells than a list holds: the gathering fails and FailBits stays as it was.
    ctx_->Symbol.FailBits = 0;
    s.rows = 32;
    s.columns = 30;
    EXPECT_EQ(Pdf417CorrectErrors(*ctx_, s), 0);
    EXPECT_EQ(ctx_->Symbol.FailBits, 0u);
}

}  // namespace
}  // namespace vistrel
