// Code 128 from run lists built from the standard's patterns: reading directions, quiet
// zones, width consistency, the check character, and the interpretation of the code sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/context.h"
#include "symbologies/linear/code128/code128_reader.h"
#include "symbologies/linear/code128/code128_tables.h"
#include "tests/support/test_names.h"

namespace vistrel {
namespace {

constexpr int kModule = 3 * 16;  // 3 samples a module, in 1/16 sample

// Start, data and the check character; the check is computed unless given.
std::vector<int> WithCheck(std::vector<int> values, int check = -1) {
    int64_t sum = values[0];
    for (size_t i = 1; i < values.size(); ++i) sum += static_cast<int64_t>(i) * values[i];
    values.push_back(check >= 0 ? check : static_cast<int>(sum % 103));
    return values;
}

// The run list of the values and the stop: leading quiet zone, elements, trailing quiet zone
// (quiet zones in modules). `wide` scales the character at that index.
std::vector<int> Runs(const std::vector<int>& values, int quiet = 10, int trailing = 10, int wide = -1,
                      int widePercent = 100) {
    std::vector<int> runs{quiet * kModule};
    for (size_t i = 0; i <= values.size(); ++i) {
        const char* p = Code128Patterns[i < values.size() ? values[i] : kCode128Stop];
        const int scale = static_cast<int>(i) == wide ? widePercent : 100;
        for (int k = 0; k < 6; ++k) runs.push_back((p[k] - '0') * kModule * scale / 100);
    }
    runs.push_back(2 * kModule);  // termination bar
    runs.push_back(trailing * kModule);
    return runs;
}

class Code128Decode : public ::testing::Test {
protected:
    std::unique_ptr<EngineContext> ctx = std::make_unique<EngineContext>();
    int Read(const std::vector<int>& runs, int border = 0) {
        ctx->Linear.LineStartsAtBorder = border;
        return Code128ReadLine(*ctx, runs.data(), static_cast<int>(runs.size()), 0);
    }
    std::vector<int> Values() const {
        const LinearWorkArea& lin = ctx->Linear;
        return std::vector<int>(lin.LinearChars, lin.LinearChars + lin.LinearCharCount);
    }
    std::string Interpret(const std::vector<int>& v) {
        std::vector<uint8_t> bytes(v.begin(), v.end());
        if (Code128Interpret(*ctx, bytes.data(), static_cast<int>(bytes.size())) < 0) return "<fail>";
        return std::string(reinterpret_cast<const char*>(ctx->Symbol.SymbolData), ctx->Linear.Code128.DataLength);
    }
};

TEST_F(Code128Decode, TablesGiveEveryValueItsOwnKey) {
    const Code128Tables& t = Code128DecodingTables();
    int keys = 0;
    for (int k = 0; k < 256; ++k)
        if (t.Key[k] != kCode128NoValue) ++keys;
    EXPECT_EQ(keys, 108);  // 107 values and the stop read backwards
    for (int v = 0; v < kCode128Values; ++v) {
        int modules = 0, bars = 0;
        for (int i = 0; i < 6; ++i) modules += Code128Patterns[v][i] - '0';
        for (int i = 0; i < 6; i += 2) bars += Code128Patterns[v][i] - '0';
        EXPECT_EQ(modules, 11) << v;
        EXPECT_EQ(bars % 2, 0) << v;  // even bar modules: the standard's parity
    }
}

TEST_F(Code128Decode, BothReadingDirections) {
    const std::vector<int> values = WithCheck({kCode128StartB, 40, 69, 76, 76, 79});  // "Hello"
    std::vector<int> runs = Runs(values);
    ASSERT_EQ(Read(runs), 7);
    EXPECT_EQ(Values(), values);
    EXPECT_EQ(ctx->Linear.Code128.Direction, 1);
    EXPECT_EQ(ctx->Linear.SymbolElementCount, 7 * 6 + 7);
    std::reverse(runs.begin(), runs.end());
    ASSERT_EQ(Read(runs), 7);
    EXPECT_EQ(Values(), values);
    EXPECT_EQ(ctx->Linear.Code128.Direction, -1);
    EXPECT_EQ(Interpret(Values()), "Hello");
}

TEST_F(Code128Decode, QuietZonesWidthsAndCheck) {
    const std::vector<int> values = WithCheck({kCode128StartB, 33, 34, 35, 36});
    EXPECT_EQ(Read(Runs(values, 9)), 6);   // 9 modules pass the 5.6-module limit
    EXPECT_EQ(Read(Runs(values, 5)), -1);  // 5 do not
    EXPECT_EQ(ctx->Linear.LinearCharCount, 0);
    EXPECT_EQ(Read(Runs(values, 5), 1), 6);  // unless the line starts at its region's edge
    EXPECT_EQ(Read(Runs(values, 10, 4)), -1);  // the trailing quiet zone too
    // A character 25 % wider than the one before ends the reading: a partial read is kept.
    EXPECT_EQ(Read(Runs(values, 10, 10, 3, 125)), -1);
    EXPECT_EQ(ctx->Linear.LinearCharCount, 3);
    // A wrong check character, and a symbol without data.
    EXPECT_EQ(Read(Runs(WithCheck({kCode128StartB, 33, 34, 35, 36}, 5))), -1);
    EXPECT_EQ(Read(Runs(WithCheck({kCode128StartB}))), -1);
}

struct InterpretCase {
    std::vector<int> values;  // without the check character
    std::string data;
    int gs1;
};

class Code128Interpretation : public Code128Decode, public ::testing::WithParamInterface<InterpretCase> {};

TEST_P(Code128Interpretation, CodeSetsAndFunctions) {
    const InterpretCase& c = GetParam();
    EXPECT_EQ(Interpret(WithCheck(c.values)), c.data);
    EXPECT_EQ(ctx->Linear.Code128.Gs1Flag, c.gs1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Code128Interpretation,
    ::testing::Values(
        InterpretCase{{kCode128StartC, 1, 23}, "0123", 0},
        InterpretCase{{kCode128StartB, 100, 33}, "\xc1", 0},                 // FNC4 'A'
        InterpretCase{{kCode128StartB, 100, 100, 33, 34, 100, 35}, "\xc1\xc2" "C", 0},  // latched, one exempt
        InterpretCase{{kCode128StartA, 33, 98, 65, 33}, "AaA", 0},          // Shift reads one value in B
        InterpretCase{{kCode128StartA, 65, 100, 65}, "\x01" "a", 0},         // set A controls, Code B
        InterpretCase{{kCode128StartC, 102, 1, 23, 102, 45}, "0123\x1d" "45", 1},  // GS1: FNC1 first, then GS
        InterpretCase{{kCode128StartC, 12, 102, 34}, "1234", 0},            // FNC1 in position 2 outputs nothing
        InterpretCase{{kCode128StartB, 33, 96, 34}, "", 0},                 // FNC3: no data
        InterpretCase{{kCode128StartC, 100, 33, 101, 65}, "A\x01", 0}),
    [](const auto& info) { return fixtures::TestName(info.index, info.param.data); });    // Code B from C, Code A from B

TEST_F(Code128Decode, InterpretFailsOnAStartAmongTheData) {
    EXPECT_EQ(Interpret(WithCheck({kCode128StartC, 98, 1})), "9801");
    EXPECT_EQ(Interpret(WithCheck({kCode128StartC, kCode128StartB, 1})), "<fail>");
}

}  // namespace
}  // namespace vistrel
