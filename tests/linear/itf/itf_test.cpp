/*
 * Checks the Interleaved 2 of 5 reader on bar runs encoded by zint, forwards and reversed, and
 * then on lines that show only part of a symbol. ReadRunList takes a list through ItfReadLine and
 * ItfCopyResult, while the continuation test calls ItfReadLine, ItfContinueLine and ItfFinalCheck
 * itself. The digits kept so far and the length of the first full read live in the context, so
 * tests share one context where that memory matters and take a fresh one where it must not.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "symbologies/linear/itf/itf_reader.h"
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

std::vector<int32_t> ItfList(const std::string& data, const std::string& options = "") {
    return RunList(ZintBarRuns("-b C25INTER " + options, data), 48, 12);
}

// The result counts the digits read, even when the check digit is then removed: 12345670 gives 8
// although expected holds seven characters.
struct Case {
    std::string data;
    std::string zint;
    uint16_t options;
    int minLength;
    int result;
    std::string expected;
};

class ItfTable : public ::testing::TestWithParam<Case> {};

TEST_P(ItfTable, ReadsBothDirections) {
    const Case& c = GetParam();
    const auto list = ItfList(c.data, c.zint);
    ASSERT_GT(list.size(), 2u);
    for (bool reversed : {false, true}) {
        // A fresh context for each direction, so that a length remembered from one read has no
        // part in the other.
        auto ctx = LinearContext(c.options);
        ctx->Linear.MinInterleavedLength = c.minLength;
        const auto r = ReadRunList(*ctx, ItfReadLine, ItfCopyResult, reversed ? ReversedList(list) : list);
        EXPECT_EQ(r.Result, c.result) << c.data << " reversed " << reversed;
        if (c.result < 0) continue;
        EXPECT_EQ(r.Data, c.expected) << c.data << " reversed " << reversed;
        EXPECT_EQ(r.Direction, reversed ? -1 : 1);
        EXPECT_EQ(r.Letter, 'I');
        // A pair interleaves two digits of five elements each, hence 5 per digit; the start has 4
        // elements and the stop 3.
        EXPECT_EQ(r.Elements, c.result * 5 + 7);
    }
}

// Option 0x0800 turns the check on. The last case fails it because 1234567 needs a 0, not an 8.
INSTANTIATE_TEST_SUITE_P(
    Symbols, ItfTable,
    ::testing::Values(
        Case{"0123456789", "", 0x51FE, 4, 10, "0123456789"},
        Case{"30712345000010", "", 0x51FE, 4, 14, "30712345000010"},
        // zint pads an odd count with a leading 0.
        Case{"123", "", 0x51FE, 4, 4, "0123"},
        // Two digits: refused under the minimum length 4, read under 2.
        Case{"42", "", 0x51FE, 4, -1, ""},
        Case{"42", "", 0x51FE, 2, 2, "42"},
        // Check digit (1234567 -> 12345670): verified and kept (0x40), verified and removed.
        Case{"1234567", "--vers=1", 0x59FE, 4, 8, "12345670"},
        Case{"1234567", "--vers=1", 0x59BE, 4, 8, "1234567"},
        Case{"12345678", "", 0x59FE, 4, -1, ""}),
    [](const auto& info) { return fixtures::TestName(info.index, info.param.data); });

TEST(Itf, ShorterReadAfterAFullReadSetsTheMismatch) {
    auto ctx = LinearContext();
    EXPECT_EQ(ReadRunList(*ctx, ItfReadLine, ItfCopyResult, ItfList("12345678")).Result, 8);
    const auto r = ReadRunList(*ctx, ItfReadLine, ItfCopyResult, ItfList("123456"));
    EXPECT_EQ(r.Result, -1);
    EXPECT_EQ(r.Chars, 0);
    EXPECT_EQ(ctx->Linear.Itf.Length.Mismatch, 1);
}

TEST(Itf, LeadingQuietZoneBelowHalfAPairRefusedEvenAtTheEdge) {
    // A pair is 18 modules wide (zint draws wide elements three modules wide).
    auto list = ItfList("1234");
    list[0] = 8 * 48;
    auto ctx = LinearContext();
    // The border flag is set to show that it does not waive the minimum: 8 modules are under half
    // of 18, and 9 are just enough.
    ctx->Linear.LineStartsAtBorder = 1;
    EXPECT_EQ(ReadRunList(*ctx, ItfReadLine, ItfCopyResult, list).Result, -1);
    list[0] = 9 * 48;
    auto fresh = LinearContext();
    EXPECT_EQ(ReadRunList(*fresh, ItfReadLine, ItfCopyResult, list).Data, "1234");
}

}  // namespace
}  // namespace vistrel

namespace vistrel {
namespace {

TEST(Itf, ContinuedLineSynchronisesOnTheLastKeptPair) {
    const auto full = ItfList("12345678");
    // One quiet zone, four start elements and two pairs of ten make 25.
    std::vector<int32_t> cut(full.begin(), full.begin() + 25);  // the start and two pairs
    cut.push_back(48);
    auto ctx = LinearContext();
    EXPECT_EQ(ItfReadLine(*ctx, cut.data(), static_cast<int>(cut.size()), 0), -1);
    ASSERT_EQ(ctx->Linear.LinearCharCount, 4);
    // This line begins on the second pair and runs past the stop.
    std::vector<int32_t> line = {96};
    // Index 15 is 1 + 4 + 10, the start of pair 34. The line thus shows 34, 56 and 78; 34 matches
    // the last kept pair, so only 56 and 78 are added.
    line.insert(line.end(), full.begin() + 15, full.end());
    uint8_t* keptEnd = ctx->Linear.LinearChars + 4;
    EXPECT_EQ(ItfContinueLine(*ctx, line.data() + 2, static_cast<int>(line.size()) - 2, 2, keptEnd), 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ctx->Linear.LinearChars), ctx->Linear.LinearCharCount),
              "12345678");
    EXPECT_EQ(ItfFinalCheck(*ctx), 8);
    // After an 8-digit full read a continuation that ends at 6 digits is refused.
    auto again = LinearContext();
    // Set by hand in place of an earlier full read; the tail below completes 12 to 123456, whose 6
    // digits disagree with 8.
    again->Linear.Itf.Length.FirstFullRead = 8;
    std::memcpy(again->Linear.LinearChars, "12", 2);
    const auto shorter = ItfList("123456");
    std::vector<int32_t> tail = {96};
    tail.insert(tail.end(), shorter.begin() + 5, shorter.end());
    EXPECT_EQ(ItfContinueLine(*again, tail.data() + 2, static_cast<int>(tail.size()) - 2, 2, again->Linear.LinearChars + 2), -1);
    EXPECT_EQ(again->Linear.Itf.Length.Mismatch, 1);
}

}  // namespace
}  // namespace vistrel
