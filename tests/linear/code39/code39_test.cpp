#include <gtest/gtest.h>

#include "symbologies/linear/code39/code39_reader.h"
#include "symbologies/linear/code39/code39_tables.h"
#include "tests/support/decoder_fixtures.h"
#include "tests/support/bar_runs.h"
#include "tests/support/test_names.h"

namespace vistrel {
namespace {

using fixtures::LinearContext;
using fixtures::ReadRunList;
using fixtures::RunList;
using fixtures::ReversedList;
using fixtures::ZintBarRuns;

struct Case {
    std::string data;
    std::string zint;     // extra zint options
    uint16_t options;     // BarOptionBits
    int result;           // ReadLine's count, -1 refused
    std::string expected; // the data CopyResult writes
};

class Code39Table : public ::testing::TestWithParam<Case> {};

TEST_P(Code39Table, ReadsBothDirections) {
    const Case& c = GetParam();
    const auto runs = ZintBarRuns("-b CODE39 " + c.zint, c.data);
    ASSERT_FALSE(runs.empty());
    const auto list = RunList(runs, 48, 12);  // 3 samples a module
    for (bool reversed : {false, true}) {
        auto ctx = LinearContext(c.options);
        const auto r = ReadRunList(*ctx, Code39ReadLine, Code39CopyResult, reversed ? ReversedList(list) : list);
        EXPECT_EQ(r.Result, c.result) << c.data << " reversed " << reversed;
        if (c.result < 0) continue;
        EXPECT_EQ(r.Data, c.expected) << c.data << " reversed " << reversed;
        EXPECT_EQ(r.Direction, reversed ? -1 : 1);
        EXPECT_EQ(r.Letter, 'M');
        EXPECT_EQ(r.Elements, c.result * 10 - 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Symbols, Code39Table,
    ::testing::Values(
        // Every character of the set, start/stop kept by default.
        Case{"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%", "", 0x51FE, 45,
             "*0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*"},
        Case{"A", "", 0x51FE, 3, "*A*"},
        // Without 0x4000 the '*' are dropped.
        Case{"TEST-SHEET", "", 0x11FE, 12, "TEST-SHEET"},
        // Check character verified and kept (0x100), or verified and removed.
        Case{"CODE39", "--vers=1", 0xD1FE, 9, "*CODE39W*"},
        Case{"CODE39", "--vers=1", 0xD0FE, 9, "*CODE39*"},
        // No check character: verification refuses, no verification reports it as data.
        Case{"CODE39", "", 0xD1FE, -1, ""},
        Case{"CODE39W", "", 0x51FE, 9, "*CODE39W*"}),
    [](const auto& info) { return fixtures::TestName(info.index, info.param.data); });

TEST(Code39, WrongCheckCharacterRefusedOnlyWhenVerified) {
    // "CODE39X": X is not the check character of CODE39 (W is).
    const auto list = RunList(ZintBarRuns("-b CODE39", "CODE39X"), 48, 12);
    auto verify = LinearContext(0xD1FE);
    EXPECT_EQ(ReadRunList(*verify, Code39ReadLine, Code39CopyResult, list).Result, -1);
    auto plain = LinearContext();
    EXPECT_EQ(ReadRunList(*plain, Code39ReadLine, Code39CopyResult, list).Data, "*CODE39X*");
}

TEST(Code39, StartAndStopAloneRefused) {
    // '*' '*' : the stop follows the start without data.
    std::vector<int> star;
    for (int i = 8; i >= 0; --i) star.push_back((kCode39StartForward >> i) & 1 ? 3 : 1);
    std::vector<int> runs = star;
    runs.push_back(1);
    runs.insert(runs.end(), star.begin(), star.end());
    auto ctx = LinearContext();
    EXPECT_EQ(ReadRunList(*ctx, Code39ReadLine, Code39CopyResult, RunList(runs, 48, 12)).Result, -1);
}

// zint draws wide elements two modules wide: a character is 12 modules, 576 in 1/16 sample.
TEST(Code39, LeadingQuietZoneNeedsTheEdgeFlagWhenShort) {
    auto list = RunList(ZintBarRuns("-b CODE39", "AB12"), 48, 12);
    list[0] = 4 * 48;  // a ratio of 4 x 135 / 12 = 45, not above 50
    auto ctx = LinearContext();
    EXPECT_EQ(ReadRunList(*ctx, Code39ReadLine, Code39CopyResult, list).Result, -1);
    ctx->Linear.LineStartsAtBorder = 1;
    EXPECT_EQ(ReadRunList(*ctx, Code39ReadLine, Code39CopyResult, list).Data, "*AB12*");
}

TEST(Code39, InterCharacterGapAgainstTheTrailingZone) {
    struct Step {
        int gap, trailing, result;
    };
    // A gap of 6 modules has the ratio 67; the trailing zone's limit t x 135 / 12 - 8 is
    // 70 for 7 modules and 59 for 6; a gap of 7 modules (78) exceeds the start's limit 72.
    for (const Step s : {Step{6, 7, 6}, Step{6, 6, -1}, Step{7, 12, -1}}) {
        auto list = RunList(ZintBarRuns("-b CODE39", "AB12"), 48, 12);
        list[20] = s.gap * 48;  // the gap after 'A'
        list.back() = s.trailing * 48;
        auto ctx = LinearContext();
        EXPECT_EQ(ReadRunList(*ctx, Code39ReadLine, Code39CopyResult, list).Result, s.result)
            << s.gap << " " << s.trailing;
    }
}

TEST(Code39, OneDoubtfulBarRepairedWhenCode39IsAlone) {
    auto list = RunList(ZintBarRuns("-b CODE39", "AB12"), 48, 12);
    // The first (narrow) bar of 'B' printed onto its threshold (48 + 96 + 1) / 2 = 72.
    list[21] += 24;
    list[22] -= 24;
    auto alone = LinearContext(0x51FE, 0x2000);
    EXPECT_EQ(ReadRunList(*alone, Code39ReadLine, Code39CopyResult, list).Data, "*AB12*");
    auto shared = LinearContext(0x51FE, 0xFF80);
    EXPECT_EQ(ReadRunList(*shared, Code39ReadLine, Code39CopyResult, list).Result, -1);
}

}  // namespace
}  // namespace vistrel

namespace vistrel {
namespace {

TEST(Code39, ContinuedLineSynchronisesOnTheLastKeptCharacter) {
    const auto full = fixtures::RunList(fixtures::ZintBarRuns("-b CODE39", "ABCDEF"), 48, 12);
    // An earlier line ended inside the symbol: its reading kept '*', 'A', 'B', 'C'.
    std::vector<int32_t> cut(full.begin(), full.begin() + 40);
    cut.push_back(48);
    auto ctx = fixtures::LinearContext();
    EXPECT_EQ(Code39ReadLine(*ctx, cut.data(), static_cast<int>(cut.size()), 0), -1);
    ASSERT_EQ(ctx->Linear.LinearCharCount, 4);
    // This line starts inside 'B' (element 24 of the symbol) and runs past the stop.
    std::vector<int32_t> line = {96};
    line.insert(line.end(), full.begin() + 25, full.end());
    uint8_t* keptEnd = ctx->Linear.LinearChars + 4;
    EXPECT_EQ(Code39ContinueLine(*ctx, line.data() + 8, static_cast<int>(line.size()) - 8, 8, keptEnd), 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ctx->Linear.LinearChars), ctx->Linear.LinearCharCount),
              "*ABCDEF*");
    EXPECT_EQ(Code39FinalCheck(*ctx), 8);
    // A line whose characters never meet the kept 'C' does not continue it.
    ctx->Linear.LinearCharCount = 4;
    std::vector<int32_t> late = {96};
    late.insert(late.end(), full.begin() + 41, full.end());
    EXPECT_EQ(Code39ContinueLine(*ctx, late.data() + 2, static_cast<int>(late.size()) - 2, 2, keptEnd), -1);
}

}  // namespace
}  // namespace vistrel

namespace vistrel {
namespace {

TEST(Code39, ShortTrailingZoneExcusedOnlyWhereTheLineEndsOnTheImageBorder) {
    auto list = fixtures::RunList(fixtures::ZintBarRuns("-b CODE39", "AB12"), 48, 12);
    list.back() = 2 * 48;  // the line's margin after the stop: 2 modules
    auto ctx = fixtures::LinearContext();
    EXPECT_EQ(fixtures::ReadRunList(*ctx, Code39ReadLine, Code39CopyResult, list).Result, -1);
    ctx->Linear.LineEndsAtBorder = 1;
    EXPECT_EQ(fixtures::ReadRunList(*ctx, Code39ReadLine, Code39CopyResult, list).Data, "*AB12*");
}

}  // namespace
}  // namespace vistrel
