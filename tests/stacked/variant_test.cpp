#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/context.h"
#include "symbologies/stacked/codewords/codeword_reader.h"
#include "symbologies/stacked/micropdf417/patterns/rap_reader.h"
#include "symbologies/stacked/stacked_reader.h"
#include "tests/support/zint_dump.h"

namespace vistrel {
namespace {

using fixtures::ModuleRows;

// Modules across a MicroPDF417 symbol of 1 to 4 columns.
constexpr int kWidth[5] = {0, 38, 55, 82, 99};
using Records = std::vector<Pdf417LineCodeword>;

constexpr int kUnit = 48;  // 1/16 sample per module

const MicroPdf417Version* FindVersion(int columns, int rows) {
    for (const MicroPdf417Version& v : MicroPdf417Versions)
        if (v.columns == columns && v.rows == rows) return &v;
    return nullptr;
}

// The records a line across row r of a MicroPDF417 symbol reads: patterns coded 2000, 2500 or
// 2900 + their number, codewords as 0; from the left, or from the right (end bar first).
Records RowRecords(const std::vector<bool>& row, const MicroPdf417Version& v, int r, bool fromRight) {
    auto number = [&](int first) { return (first - 1 + r) % 52 + 1; };
    // Groups in left-to-right order: kind ('L', 'C', 'R', 'c') and modules.
    std::string groups = "L";
    for (int c = 0; c < v.columns; ++c) {
        if (v.columns >= 3 && c == (v.columns == 3 ? 1 : 2)) groups += 'C';
        groups += 'c';
    }
    groups += 'R';
    // Element runs of the row (the end bar ends the last group).
    std::vector<int> runs;
    for (size_t i = 0; i < row.size();) {
        size_t j = i;
        while (j < row.size() && row[j] == row[i]) ++j;
        runs.push_back(static_cast<int>(j - i) * kUnit);
        i = j;
    }
    Records out;
    int element = 0, position = 0;
    for (char g : groups) {
        const int n = g == 'c' ? 8 : g == 'R' ? 7 : 6;
        Pdf417LineCodeword rec;
        rec.code = static_cast<int16_t>(g == 'L' ? 2000 + number(v.leftFirst)
                                        : g == 'C' ? 2500 + number(v.centreFirst)
                                        : g == 'R' ? 2900 + number(v.rightFirst)
                                                   : 0);
        rec.elementIndex = static_cast<int16_t>(element);
        rec.position = position;
        int width = 0;
        for (int i = 0; i < n; ++i) width += runs[element + i];
        rec.width = static_cast<int16_t>(width);
        out.push_back(rec);
        element += n;
        position += width;
    }
    if (fromRight) {
        std::reverse(out.begin(), out.end());
        for (Pdf417LineCodeword& rec : out) {
            const int n = rec.code >= 2900 ? 7 : rec.code >= 2000 ? 6 : 8;
            rec.elementIndex = static_cast<int16_t>(element - rec.elementIndex - n);
            rec.position = position - rec.position - rec.width;
        }
    }
    return out;
}

class VariantTest : public ::testing::Test {
protected:
    void SetUp() override {
        ctx_ = std::make_unique<EngineContext>();
        ctx_->Run.SymbologyMask = 0x40;  // MicroPDF417
        StackedEngineInit(*ctx_);
    }
    std::unique_ptr<EngineContext> ctx_;
};

// Every row of zint symbols of each column count, read from either side: each line's
// identification supports the symbol's size, and the vote of all rows names it.
TEST_F(VariantTest, LinesOfZintSymbolsVoteForTheirSize) {
    struct Case {
        int columns;
        std::string data;
    } cases[] = {{1, "1234"}, {1, std::string(30, '7')}, {2, "ABCDEFGHIJ"}, {2, std::string(60, 'x')},
                 {3, "3 columns"}, {3, std::string(90, '5')}, {4, "four"}, {4, std::string(150, 'q')}};
    for (const Case& c : cases) {
        const ModuleRows m = fixtures::ZintDump("-b MICROPDF417 --cols=" + std::to_string(c.columns), c.data, kWidth[c.columns]);
        ASSERT_FALSE(m.empty());
        const MicroPdf417Version* v = FindVersion(c.columns, static_cast<int>(m.size()));
        ASSERT_NE(v, nullptr);
        const int expected = static_cast<int>(v - MicroPdf417Versions);
        for (bool fromRight : {false, true}) {
            MicroPdf417State& s = ctx_->Stacked.Micro;
            s.Vote = VariantVote{};
            for (int r = 0; r < v->rows; ++r) {
                const Records rec = RowRecords(m[r], *v, r, fromRight);
                const int code = MicroPdf417IdentifyVariant(*ctx_, rec.data(), static_cast<int>(rec.size()),
                                                            s.LineVariant);
                ASSERT_GE(code, 0) << c.data << " row " << r;
                EXPECT_GT(s.LineVariant.support[expected], 0) << c.data << " row " << r;
                EXPECT_EQ(MicroPdf417VoteVariant(code, s.LineVariant.confidence, s.LineVariant.support, s.Vote), 1)
                    << c.data << " row " << r;
            }
            EXPECT_TRUE(s.Vote.code == expected || s.Vote.code == 40 + expected)
                << c.data << (fromRight ? " from the right: " : ": ") << s.Vote.code;
        }
    }
}

TEST_F(VariantTest, MissingAndSurplusCodewords) {
    const ModuleRows m = fixtures::ZintDump("-b MICROPDF417 --cols=2", "ABCDEFGHIJ", kWidth[2]);
    ASSERT_FALSE(m.empty());
    const MicroPdf417Version* v = FindVersion(2, static_cast<int>(m.size()));
    ASSERT_NE(v, nullptr);
    VariantVote line;
    Records rec = RowRecords(m[0], *v, 0, false);
    const int whole = MicroPdf417IdentifyVariant(*ctx_, rec.data(), 4, line);
    // A codeword that was not read is counted from the gap it leaves.
    Records gap = rec;
    gap.erase(gap.begin() + 1);
    EXPECT_EQ(MicroPdf417IdentifyVariant(*ctx_, gap.data(), 3, line), whole);
    // Three codewords in one segment fit no size.
    Records three = rec;
    three.insert(three.begin() + 2, rec[1]);
    for (size_t i = 2; i < three.size(); ++i) {
        three[i].elementIndex = static_cast<int16_t>(three[i - 1].elementIndex + (three[i - 1].code < 2000 ? 8 : 6));
        three[i].position = three[i - 1].position + three[i - 1].width;
    }
    EXPECT_EQ(MicroPdf417IdentifyVariant(*ctx_, three.data(), 5, line), kVariantNone);
    // A line that begins on a codeword identifies nothing.
    EXPECT_EQ(MicroPdf417IdentifyVariant(*ctx_, rec.data() + 1, 3, line), kVariantNone);
}

TEST(VariantVoteTest, Merging) {
    int8_t none[kVariantSupportCount] = {};
    int8_t supports5[kVariantSupportCount] = {};
    supports5[5] = 2;
    // An empty vote takes anything; a full variant replaces a partial one.
    VariantVote vote;
    EXPECT_EQ(MicroPdf417VoteVariant(81, 0, none, vote), 1);
    EXPECT_EQ(vote.code, 81);
    EXPECT_EQ(MicroPdf417VoteVariant(5, 2, supports5, vote), 1);
    EXPECT_EQ(vote.code, 5);
    // Equal confidence keeps it when the new line supports it, else a conflict.
    EXPECT_EQ(MicroPdf417VoteVariant(4, 2, supports5, vote), 1);
    EXPECT_EQ(vote.code, 5);
    EXPECT_EQ(MicroPdf417VoteVariant(4, 2, none, vote), 0);
    // Higher confidence replaces; a CC-A line against a MicroPDF417 vote with less is a conflict.
    EXPECT_EQ(MicroPdf417VoteVariant(4, 3, none, vote), 1);
    EXPECT_EQ(vote.code, 4);
    EXPECT_EQ(MicroPdf417VoteVariant(101, 1, supports5, vote), 0);
    // Size codes: a line supporting a size the vote excludes is a conflict and leaves the vote.
    VariantVote sized;
    sized.code = 45;
    sized.support[5] = 1;
    sized.support[3] = -1;
    int8_t supports3[kVariantSupportCount] = {};
    supports3[3] = 1;
    EXPECT_EQ(MicroPdf417VoteVariant(43, 1, supports3, sized), 0);
    EXPECT_EQ(sized.code, 45);
    // A line excluding the vote's size replaces it.
    int8_t excludes5[kVariantSupportCount] = {};
    excludes5[5] = -1;
    excludes5[4] = 1;
    EXPECT_EQ(MicroPdf417VoteVariant(44, 1, excludes5, sized), 1);
    EXPECT_EQ(sized.code, 44);
    EXPECT_EQ(sized.support[5], 0);  // negative supports are not taken over
    // A column code that disagrees with the size's columns is a conflict.
    EXPECT_EQ(MicroPdf417VoteVariant(82, 0, none, sized), 0);
    // A CC-A partial vote refuses MicroPDF417 codes.
    VariantVote cca;
    cca.code = 143;
    EXPECT_EQ(MicroPdf417VoteVariant(83, 0, none, cca), 0);
    EXPECT_EQ(MicroPdf417VoteVariant(122, 0, none, cca), 1);
}

TEST(VariantRowTest, PatternRows) {
    struct Case {
        int record, columns, vote, row;
    } cases[] = {
        {2001, 3, 18, 0},   {2933, 3, 18, 0},  {2517, 3, 18, 0},  {2952, 3, 18, 19},   // 3 x 20
        {2909, 2, 7, 0},    {2919, 2, 7, 10},                                         // 2 x 11
        {2011, 3, 107, 10}, {2923, 3, 107, 10}, {2543, 3, 107, 10}, {2501, 3, 110, 20},  // CC-A
        {2917, 1, 44, 8},   {2517, 3, 94, 36},                                        // partial
        {2917, 1, 81, -1},  {2517, 3, 83, -1},  {2917, 3, 94, -1},                    // unknown
    };
    for (const Case& c : cases)
        EXPECT_EQ(MicroPdf417RapRow(c.record, c.columns, c.vote), c.row) << c.record << " " << c.vote;
}

}  // namespace
}  // namespace vistrel
