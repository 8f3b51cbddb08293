#include <gtest/gtest.h>

#include "symbologies/linear/code93/code93_reader.h"
#include "symbologies/linear/code93/code93_tables.h"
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

// ReadLine, then the full-ASCII data of the values it read.
struct Read93 {
    int result = -1;
    int direction = 0;
    std::string data;
    int dataResult = -1;
};

Read93 Read(const std::vector<int32_t>& list) {
    auto ctx = LinearContext();
    const auto r = ReadRunList(*ctx, Code93ReadLine, Code93CopyResult, list);
    Read93 out;
    out.result = r.Result;
    out.direction = r.Direction;
    if (r.Result <= 0) return out;
    EXPECT_EQ(r.Letter, 'L');
    EXPECT_EQ(r.Elements, r.Result * 6 + 13);
    uint8_t buf[300];
    const auto* values = reinterpret_cast<const uint8_t*>(r.Data.data());
    out.dataResult = Code93FullAscii(*ctx, values, buf, static_cast<int>(r.Data.size()));
    if (out.dataResult >= 0) out.data.assign(reinterpret_cast<const char*>(buf), out.dataResult);
    return out;
}

// The bars of a symbol of the given values followed by C and K (computed, or as given).
std::vector<int> Bars93(std::vector<int> values, int cDelta = 0) {
    int c = 0, k = 0;
    for (int i = static_cast<int>(values.size()) - 1, w = 1; i >= 0; --i, w = w == 20 ? 1 : w + 1) c += values[i] * w;
    values.push_back((c + cDelta) % 47);
    for (int i = static_cast<int>(values.size()) - 1, w = 1; i >= 0; --i, w = w == 15 ? 1 : w + 1) k += values[i] * w;
    values.push_back(k % 47);
    std::vector<int> runs;
    auto put = [&runs](int v) { runs.insert(runs.end(), Code93Elements[v], Code93Elements[v] + 6); };
    put(kCode93StartStop);
    for (int v : values) put(v);
    put(kCode93StartStop);
    runs.push_back(1);
    return runs;
}

struct Case {
    std::string data;
    std::string expected;
};

class Code93Table : public ::testing::TestWithParam<Case> {};

TEST_P(Code93Table, ReadsBothDirectionsWithFullAscii) {
    const Case& c = GetParam();
    const auto runs = ZintBarRuns("-b CODE93", c.data);
    ASSERT_FALSE(runs.empty());
    const auto list = RunList(runs, 48, 12);
    for (bool reversed : {false, true}) {
        const Read93 r = Read(reversed ? ReversedList(list) : list);
        EXPECT_GT(r.result, 0) << c.data << " reversed " << reversed;
        EXPECT_EQ(r.data, c.expected) << c.data << " reversed " << reversed;
        EXPECT_EQ(r.direction, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Symbols, Code93Table,
    ::testing::Values(Case{"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%"},
                      Case{"DATA", "DATA"},
                      // Full ASCII through all four shifts.
                      Case{"Code 93!\x01\x1b{@", "Code 93!\x01\x1b{@"}),
    [](const auto& info) { return fixtures::TestName(info.index, info.param.data); });

TEST(Code93, WrongCheckCharactersRefused) {
    EXPECT_GT(Read(RunList(Bars93({10, 11, 12}), 48, 12)).result, 0);
    EXPECT_EQ(Read(RunList(Bars93({10, 11, 12}, 1), 48, 12)).result, -1);
}

TEST(Code93, ShiftsWithoutADefinedCharacterFailTheData) {
    struct Shift {
        std::vector<int> values;
        int length;       // -1: the data fail
        std::string data;
    };
    const Shift cases[] = {
        {{46, 10}, 1, "a"},              // (+) A
        {{44, 30}, 1, std::string(1, '\0')},  // (%) U
        {{45, 35}, 1, ":"},              // (/) Z
        {{45, 24}, 1, "/"},              // (/) O
        {{45, 25}, -1, ""},              // (/) P is not defined
        {{45, 34}, -1, ""},              // (/) Y
        {{10, 43}, -1, ""},              // a shift as the last data character
        {{43, 5}, -1, ""},               // a shift before a digit
    };
    for (const Shift& s : cases) {
        const Read93 r = Read(RunList(Bars93(s.values), 48, 12));
        EXPECT_GT(r.result, 0);
        EXPECT_EQ(r.dataResult, s.length) << s.values[0] << " " << s.values[1];
        if (s.length >= 0) {
            EXPECT_EQ(r.data, s.data);
        }
    }
}

TEST(Code93, LeadingQuietZoneMustExceedOneCharacter) {
    auto list = RunList(Bars93({10, 11}), 48, 12);
    list[0] = 9 * 48;  // exactly the start's width
    auto ctx = LinearContext();
    ctx->Linear.LineStartsAtBorder = 1;
    EXPECT_EQ(ReadRunList(*ctx, Code93ReadLine, Code93CopyResult, list).Result, -1);
    list[0] = 10 * 48;
    EXPECT_EQ(ReadRunList(*ctx, Code93ReadLine, Code93CopyResult, list).Result, 4);
}

}  // namespace
}  // namespace vistrel

namespace vistrel {
namespace {

TEST(Code93, ContinuedLineReadsOnToTheStop) {
    const auto full = RunList(Bars93({10, 11, 12, 13, 14}), 48, 12);
    // The start and A, B, C: elements 1 to 24; the line ends inside D.
    std::vector<int32_t> cut(full.begin(), full.begin() + 27);
    cut.push_back(48);
    auto ctx = LinearContext();
    EXPECT_EQ(Code93ReadLine(*ctx, cut.data(), static_cast<int>(cut.size()), 0), -1);
    ASSERT_EQ(ctx->Linear.LinearCharCount, 3);
    std::vector<int32_t> line = {96};
    line.insert(line.end(), full.begin() + 13, full.end());  // from B on (elements 13 to 18)
    uint8_t* keptEnd = ctx->Linear.LinearChars + 3;
    // C starts at element 19 of the symbol, 7 here.
    EXPECT_EQ(Code93ContinueLine(*ctx, line.data() + 8, static_cast<int>(line.size()) - 8, 8, keptEnd), 5);
    EXPECT_EQ(Code93FinalCheck(*ctx), 7);  // A to E, C and K
}

}  // namespace
}  // namespace vistrel
