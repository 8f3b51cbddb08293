#include <gtest/gtest.h>

#include "symbologies/linear/codabar/codabar_reader.h"
#include "tests/support/decoder_fixtures.h"
#include "tests/support/bar_runs.h"
#include "tests/support/test_names.h"

namespace vistrel {
namespace {

using fixtures::LinearContext;
using fixtures::ReadRunList;
using fixtures::ReversedList;
using fixtures::RunList;
using fixtures::ZintBarRuns;

struct Case {
    std::string data;
    std::string zint;
    uint16_t options;
    int result;
    std::string expected;
};

class CodabarTable : public ::testing::TestWithParam<Case> {};

TEST_P(CodabarTable, ReadsBothDirections) {
    const Case& c = GetParam();
    const auto runs = ZintBarRuns("-b CODABAR " + c.zint, c.data);
    ASSERT_FALSE(runs.empty());
    const auto list = RunList(runs, 48, 12);
    for (bool reversed : {false, true}) {
        auto ctx = LinearContext(c.options);
        const auto r = ReadRunList(*ctx, CodabarReadLine, CodabarCopyResult, reversed ? ReversedList(list) : list);
        EXPECT_EQ(r.Result, c.result) << c.data << " reversed " << reversed;
        if (c.result < 0) continue;
        EXPECT_EQ(r.Data, c.expected) << c.data << " reversed " << reversed;
        EXPECT_EQ(r.Direction, reversed ? -1 : 1);
        EXPECT_EQ(r.Letter, 'N');
        EXPECT_EQ(r.Elements, c.result * 8 - 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Symbols, CodabarTable,
    ::testing::Values(
        // Start and stop letters reported in lower case, kept by default (0x1000).
        Case{"A0123B", "", 0x51FE, 6, "a0123b"},
        Case{"C-$:/.+456789D", "", 0x51FE, 14, "c-$:/.+456789d"},
        Case{"B1A", "", 0x51FE, 3, "b1a"},
        Case{"A1234567890A", "", 0x41FE, 12, "1234567890"},
        // Check character verified and kept (0x80), or verified and removed.
        Case{"A1234B", "--vers=1", 0x71FE, 7, "a12345b"},
        Case{"A1234B", "--vers=1", 0x717E, 7, "a1234b"},
        Case{"A1234B", "", 0x71FE, -1, ""}),
    [](const auto& info) { return fixtures::TestName(info.index, info.param.data); });

TEST(Codabar, StartAndStopAloneRefused) {
    // "A" "B" alone cannot be made by zint: cut the data characters out of A1B.
    auto runs = ZintBarRuns("-b CODABAR", "A1B");
    runs.erase(runs.begin() + 8, runs.begin() + 16);
    auto ctx = LinearContext();
    EXPECT_EQ(ReadRunList(*ctx, CodabarReadLine, CodabarCopyResult, RunList(runs, 48, 12)).Result, -1);
}

TEST(Codabar, GapWiderThanTheCharacterAllowsRefused) {
    auto list = RunList(ZintBarRuns("-b CODABAR", "A1234B"), 48, 12);
    // The gap before '2' (a character of 9 modules): 5 modules pass (72/115 of 9 is 5.6),
    // 6 do not.
    list[16] = 5 * 48;
    auto ctx = LinearContext();
    EXPECT_EQ(ReadRunList(*ctx, CodabarReadLine, CodabarCopyResult, list).Result, 6);
    list[16] = 6 * 48;
    EXPECT_EQ(ReadRunList(*ctx, CodabarReadLine, CodabarCopyResult, list).Result, -1);
}

}  // namespace
}  // namespace vistrel

namespace vistrel {
namespace {

TEST(Codabar, ContinuedLineSynchronisesOnTheLastKeptCharacter) {
    const auto full = fixtures::RunList(fixtures::ZintBarRuns("-b CODABAR", "A123456B"), 48, 12);
    std::vector<int32_t> cut(full.begin(), full.begin() + 33);  // up to the gap after '3'
    cut.push_back(48);
    auto ctx = fixtures::LinearContext();
    EXPECT_EQ(CodabarReadLine(*ctx, cut.data(), static_cast<int>(cut.size()), 0), -1);
    ASSERT_EQ(ctx->Linear.LinearCharCount, 4);  // a, 1, 2, 3
    // This line starts inside '2' (elements 17 to 23).
    std::vector<int32_t> line = {96};
    line.insert(line.end(), full.begin() + 21, full.end());
    uint8_t* keptEnd = ctx->Linear.LinearChars + 4;
    // The gap before '3' is element 24 of the symbol, element 4 here.
    EXPECT_EQ(CodabarContinueLine(*ctx, line.data() + 6, static_cast<int>(line.size()) - 6, 6, keptEnd), 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ctx->Linear.LinearChars), ctx->Linear.LinearCharCount),
              "a123456b");
    EXPECT_EQ(CodabarFinalCheck(*ctx), 8);
}

}  // namespace
}  // namespace vistrel

namespace vistrel {
namespace {

TEST(Codabar, ShortTrailingZoneExcusedOnlyWhereTheLineEndsOnTheImageBorder) {
    auto list = fixtures::RunList(fixtures::ZintBarRuns("-b CODABAR", "A1234B"), 48, 12);
    list.back() = 3 * 48;  // below 80 / 115 of the stop's 10 modules
    auto ctx = fixtures::LinearContext();
    EXPECT_EQ(fixtures::ReadRunList(*ctx, CodabarReadLine, CodabarCopyResult, list).Result, -1);
    ctx->Linear.LineEndsAtBorder = 1;
    EXPECT_EQ(fixtures::ReadRunList(*ctx, CodabarReadLine, CodabarCopyResult, list).Data, "a1234b");
}

}  // namespace
}  // namespace vistrel
