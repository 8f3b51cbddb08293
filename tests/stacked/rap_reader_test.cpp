#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/context.h"
#include "symbologies/stacked/micropdf417/patterns/rap_reader.h"
#include "symbologies/stacked/stacked_reader.h"
#include "tests/support/zint_dump.h"

namespace vistrel {
namespace {

using fixtures::ModuleRows;

// Modules across a MicroPDF417 symbol of 1 to 4 columns.
constexpr int kWidth[5] = {0, 38, 55, 82, 99};

// Run lengths of modules [from, to) of a row, each module `unit` (1/16 sample) wide, with a
// small alternating error on every element.
std::vector<int> Runs(const std::vector<bool>& row, int from, int to, int unit) {
    std::vector<int> runs;
    for (int i = from; i < to;) {
        int j = i;
        while (j < to && row[j] == row[i]) ++j;
        const int e = unit / 8;
        runs.push_back((j - i) * unit + (runs.size() % 2 ? -e : e));
        i = j;
    }
    return runs;
}

class RapReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ctx_ = std::make_unique<EngineContext>();
        StackedEngineInit(*ctx_);
    }
    int Decode(int set, const std::vector<int>& w, int& direction) {
        return MicroPdf417DecodeRap(*ctx_, set, w.data(), static_cast<int>(w.size()), direction);
    }
    std::unique_ptr<EngineContext> ctx_;
};

// Every row of symbols of each column count: the left pattern read from the left, the right
// pattern with its end bar read from the right, the right and centre patterns in mid-line.
TEST_F(RapReaderTest, ReadsEveryPatternOfZintSymbols) {
    struct Case {
        int columns;
        std::string data;
    } cases[] = {{1, "1234"}, {1, std::string(40, '7')}, {2, "ABCDEFGHIJ"}, {2, std::string(60, 'x')},
                 {3, "3 columns"}, {3, std::string(70, '5')}, {4, "four"}, {4, std::string(120, 'q')}};
    const int centreAt[5] = {0, 0, 0, 27, 44};
    int symbols = 0;
    for (const Case& c : cases) {
        const ModuleRows m = fixtures::ZintDump("-b MICROPDF417 --cols=" + std::to_string(c.columns), c.data, kWidth[c.columns]);
        ASSERT_FALSE(m.empty()) << c.data;
        const int rows = static_cast<int>(m.size());
        const MicroPdf417Version* v = nullptr;
        for (const MicroPdf417Version& x : MicroPdf417Versions)
            if (x.columns == c.columns && x.rows == rows) v = &x;
        ASSERT_NE(v, nullptr) << c.columns << " x " << rows;
        ++symbols;
        const int w = kWidth[c.columns], unit = 37;
        for (int r = 0; r < rows; ++r) {
            auto number = [&](int first) { return (first - 1 + r) % 52 + 1; };
            const std::vector<bool>& row = m[r];
            // Some left patterns followed by a wide codeword bar also match a right pattern read
            // from the right: with the direction unknown the left reading must still win.
            int dir = 0;
            EXPECT_EQ(Decode(0, Runs(row, 0, 20, unit), dir), number(v->leftFirst)) << r;
            EXPECT_EQ(dir, 1);
            std::vector<int> back = Runs(row, w - 20, w, unit);
            std::reverse(back.begin(), back.end());
            dir = 0;
            EXPECT_EQ(Decode(0, back, dir), 900 + number(v->rightFirst)) << r;
            EXPECT_EQ(dir, -1);
            dir = 1;
            std::vector<int> right = Runs(row, w - 11, w, unit);
            right.push_back(unit * 4);  // the quiet zone
            EXPECT_EQ(Decode(3, right, dir), 900 + number(v->rightFirst)) << r;
            if (centreAt[c.columns]) {
                dir = 1;
                EXPECT_EQ(Decode(3, Runs(row, centreAt[c.columns], centreAt[c.columns] + 20, unit), dir),
                          500 + number(v->centreFirst)) << r;
                // Read backwards: the left pattern met from the right after the codewords.
                dir = -1;
                std::vector<int> tail = Runs(row, 0, 10, unit);
                tail.push_back(unit);
                std::reverse(tail.begin(), tail.end());
                EXPECT_EQ(Decode(1, tail, dir), number(v->leftFirst)) << r;
            }
        }
    }
    EXPECT_EQ(symbols, 8);
}

TEST_F(RapReaderTest, PatternsThatDoNotQualify) {
    const int u = 32;
    // Left pattern 1 (2 2 1 3 1 1) followed by a wide bar in mid-line: no end bar, nothing.
    std::vector<int> leftMid = {2 * u, 2 * u, u, 3 * u, u, u, 3 * u};
    int dir = 1;
    EXPECT_EQ(Decode(3, leftMid, dir), 0);
    // The same from the left as a line's first pattern is pattern 1.
    dir = 0;
    EXPECT_EQ(Decode(0, leftMid, dir), 1);
    // An edge sum of far more than 6 modules does not classify.
    std::vector<int> wide = {u, 8 * u, u, u, u, u, u};
    dir = 1;
    EXPECT_EQ(Decode(0, wide, dir), 0);
    // Too few widths.
    dir = 0;
    EXPECT_EQ(Decode(0, std::vector<int>(6, u), dir), -1);
    EXPECT_EQ(dir, 0);
}

TEST(RapOffsetClassTest, DifferencesAndWrapping) {
    struct Case {
        int d, type;
        bool cca;
        int expected;
    } cases[] = {
        {1, -1, false, 0},   {-8, -1, false, 8},  {17, -1, false, 16}, {12, -1, false, -1},
        {-26, -1, false, 24}, {-44, -1, false, 8}, {-20, -1, false, -1}, {-20, -1, true, 32},
        {-20, 2, false, 32},  {32, -1, false, -1}, {32, -1, true, 32},  {32, 2, false, 32},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MicroPdf417RapOffsetClass(c.d, c.type, c.cca), c.expected) << c.d << " " << c.type;
}

}  // namespace
}  // namespace vistrel
