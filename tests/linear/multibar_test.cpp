/*
 * Checks the parser for multi-barcode lists and the helpers that work on a parsed list. Parsing
 * fills the entry array and its count in the engine context, and the kinds mask and the join then
 * read those entries back. The table cases pin the accepted syntax and the state left after a
 * refusal. The join test fills in the assigned data by hand, so it runs without any symbol
 * matching.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/context.h"
#include "symbologies/linear/multibar.h"
#include "tests/support/test_names.h"

namespace vistrel {
namespace {

// Accepted and count are separate because the empty text is accepted with no entries. A refused
// text expects count 0 and a blank first entry, "- 0 0 ".
struct ParseCase {
    const char* text;
    int accepted;
    int count;
    std::string first;  // letter, min, max, leading characters of entry 0, e.g. "M 3 5 AB"
};

// A zero letter prints as '-', and the leading characters are taken by their count, not up to a
// terminator.
std::string Describe(const MultiBarEntry& e) {
    std::string s(1, e.Letter ? e.Letter : '-');
    s += " " + std::to_string(e.MinLength) + " " + std::to_string(e.MaxLength) + " ";
    s.append(e.Leading, e.Leading + e.LeadingCount);
    return s;
}

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, AcceptsAndRefusesAsTheSyntaxSays) {
    const ParseCase& c = GetParam();
    auto ctx = std::make_unique<EngineContext>();
    ParseMultiBar(*ctx, "K,K,K");  // a previous list must not survive any parse
    EXPECT_EQ(ParseMultiBar(*ctx, c.text), c.accepted) << c.text;
    EXPECT_EQ(ctx->Linear.MultiBarCount, c.count) << c.text;
    EXPECT_EQ(Describe(ctx->Linear.MultiBar[0]), c.first) << c.text;
    // After a refusal the count is 0, so this loop covers the whole array and catches entries left
    // from "K,K,K".
    for (int i = c.count; i < kMultiBarEntries; ++i) EXPECT_EQ(ctx->Linear.MultiBar[i].Letter, 0);
}

// In "M::$41B" the pair $41 gives 'A' and B stands for itself, so two leading characters result,
// while "M::ABC" has three and is refused. A single length sets both limits: "M:7" gives 7 and 7.
INSTANTIATE_TEST_SUITE_P(
    Syntax, ParseTable,
    ::testing::Values(ParseCase{"", 1, 0, "- 0 0 "}, ParseCase{"M,I,K", 1, 3, "M 0 0 "},
                      ParseCase{"M,I,K,N", 0, 0, "- 0 0 "}, ParseCase{"M,", 0, 0, "- 0 0 "},
                      ParseCase{"Q", 0, 0, "- 0 0 "}, ParseCase{",M", 0, 0, "- 0 0 "},
                      ParseCase{"M:5-3", 0, 0, "- 0 0 "}, ParseCase{"M:3-5", 1, 1, "M 3 5 "},
                      ParseCase{"M:7", 1, 1, "M 7 7 "}, ParseCase{"M::$41B", 1, 1, "M 0 0 AB"},
                      ParseCase{"M::$$", 1, 1, "M 0 0 $"}, ParseCase{"M::$4G", 0, 0, "- 0 0 "},
                      ParseCase{"M::ABC", 0, 0, "- 0 0 "}, ParseCase{"M:", 1, 1, "M 0 0 "},
                      ParseCase{"M:3-", 0, 0, "- 0 0 "}, ParseCase{"M:3-x", 0, 0, "- 0 0 "},
                      ParseCase{"M:x", 0, 0, "- 0 0 "}, ParseCase{"M:255", 1, 1, "M 255 255 "},
                      ParseCase{"M:256", 0, 0, "- 0 0 "}, ParseCase{"M::$4", 0, 0, "- 0 0 "},
                      ParseCase{"N::ab", 1, 1, "N 0 0 ab"}, ParseCase{"MX", 0, 0, "- 0 0 "},
                      ParseCase{"I:10,M::AB", 1, 2, "I 10 10 "}),
    [](const auto& info) { return fixtures::TestName(info.index, info.param.text); });

TEST(MultiBar, SecondEntryOfTheExample) {
    auto ctx = std::make_unique<EngineContext>();
    ASSERT_EQ(ParseMultiBar(*ctx, "I:10,M::AB"), 1);
    EXPECT_EQ(Describe(ctx->Linear.MultiBar[1]), "M 0 0 AB");
    EXPECT_EQ(MultiBarKindsMask(*ctx), 0x800 | 0x2000);
}

TEST(MultiBar, HexPairs) {
    EXPECT_EQ(HexPairToByte('4', '1'), 0x41);
    EXPECT_EQ(HexPairToByte('f', 'F'), 0xFF);
    EXPECT_EQ(HexPairToByte('g', '0'), -1);
}

TEST(MultiBar, KindEnabledFollowsTheLinearEnableCopy) {
    auto ctx = std::make_unique<EngineContext>();
    ctx->Linear.LinearEnableMaskCopy = 0x2000;
    EXPECT_EQ(MultiBarKindEnabled(*ctx, 'M'), 1);
    EXPECT_EQ(MultiBarKindEnabled(*ctx, 'I'), 0);
    EXPECT_EQ(MultiBarKindEnabled(*ctx, 'Z'), 1);
}

TEST(MultiBar, JoinWritesOneRecordPerEntryAndTheJoinedData) {
    auto ctx = std::make_unique<EngineContext>();
    ASSERT_EQ(ParseMultiBar(*ctx, "M,I"), 1);
    // The entries hold pointers to these bytes, so the arrays must outlive the join.
    static const uint8_t first[] = "ABC", second[] = "1234";
    ctx->Linear.MultiBar[0].AssignedData = first;
    ctx->Linear.MultiBar[0].AssignedLength = 3;
    ctx->Linear.MultiBar[1].AssignedData = second;
    ctx->Linear.MultiBar[1].AssignedLength = 4;
    ctx->Linear.Found.AssignedCount = 2;
    ctx->Linear.Found.Record[1][19] = 90;
    ctx->Source.InfoRecords = ctx->InfData[0];
    ctx->Source.DataOut = ctx->DecData[0];
    ctx->Run.CurrentPage = 2;
    EXPECT_EQ(JoinMultiBarResults(*ctx), 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(ctx->DecData[0]), "ABC1234");
    const SymbolInfo& r0 = ctx->InfData[0][0];
    const SymbolInfo& r1 = ctx->InfData[0][1];
    // Both records carry the joined length, 3 + 4 = 7, while field 11 holds the entry's own
    // length.
    EXPECT_EQ(r0[1], 7);
    EXPECT_EQ(r1[1], 7);
    EXPECT_EQ(r0[2], 'M');
    EXPECT_EQ(r1[2], 'I');
    EXPECT_EQ(r1[7], 2);
    EXPECT_EQ(r1[8], 2);
    EXPECT_EQ(r1[11], 4);
    EXPECT_EQ(r1[12], 90);
    EXPECT_EQ(r1[22], 2);
    // This stays at 1 although the join returned 2 and filled two records.
    EXPECT_EQ(ctx->Source.RecordsWritten, 1);
}

}  // namespace
}  // namespace vistrel
