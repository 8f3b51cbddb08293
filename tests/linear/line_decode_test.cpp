// Line decoding: the vote over swept lines and symbols read in two halves over two lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/context.h"
#include "symbologies/linear/road/line_decode.h"
#include "tests/support/linear_fixtures.h"

namespace vistrel {
namespace {

using fixtures::LinearThroughControl;
using fixtures::ZintLinearBmp;

// Row-wise lines: the vote looks at the rows where each line meets the symbol's ends.
TEST(LineEdgeStats, ReadsCountOnlyOnLinesSpreadAcrossTheSymbol) {
    struct Line {
        int startRow, endRow;
        int passes;
    };
    struct Case {
        const char* name;
        std::vector<Line> lines;
    };
    const Case cases[] = {
        // Two reads 1 pixel apart do not count until a third line 3 pixels away agrees.
        {"near", {{50, 50, 0}, {51, 51, 0}, {54, 54, 1}}},
        {"spread", {{50, 50, 0}, {53, 53, 1}}},
        {"below", {{50, 50, 0}, {48, 48, 0}, {47, 47, 1}}},
        // Both ends must be spread: lines that meet the far end on one row do not count.
        {"oneEnd", {{50, 60, 0}, {54, 60, 0}, {58, 61, 0}, {62, 63, 1}}},
    };
    for (const Case& c : cases) {
        auto ctx = std::make_unique<EngineContext>();
        const uint8_t data[] = "DATA";
        for (const Line& l : c.lines) {
            const int w = VoteRead(*ctx, data, 4);
            ASSERT_EQ(w, 0) << c.name;
            EXPECT_EQ(LineEdgeStats(*ctx, 0, 3, w, l.startRow, 10, l.endRow, 200), l.passes)
                << c.name << " line at " << l.startRow;
        }
    }
}

// Black covers over a symbol: its right half from the top to just below the middle, its left
// half from just above the middle down. No line crosses the whole symbol; the characters read
// on an upper line are read on over a lower line swept along the bar where they stopped.
struct TornCase {
    const char* name;
    std::string zint;
    std::string data;
    std::string expected;
    std::string covers;  // ImageMagick draws of the two covers
    std::string above, below;  // draws that leave only the upper or the lower lines
};

class TornSymbols : public LinearThroughControl, public ::testing::WithParamInterface<TornCase> {};

TEST_P(TornSymbols, ReadInTwoHalvesOverTwoLines) {
    const TornCase& c = GetParam();
    const std::string zint = c.zint + " --notext --quietzones --height=60 --scale=1.5";
    const std::string bmp = ZintLinearBmp(c.name, zint, c.data, "-fill black " + c.covers);
    ASSERT_FALSE(bmp.empty());
    EXPECT_EQ(Decode(bmp), c.expected);
    // Neither the upper nor the lower lines alone hold the symbol.
    for (const std::string& half : {c.above, c.below}) {
        const std::string part =
            ZintLinearBmp(std::string(c.name) + "-half", zint, c.data, "-fill black " + c.covers + " -fill white " + half);
        ASSERT_FALSE(part.empty());
        EXPECT_EQ(Decode(part), "") << half;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Zint, TornSymbols,
    ::testing::Values(
        TornCase{"code128", "-b 20", "CONTINUE128XYZ", "CONTINUE128XYZ",
                 "-draw 'rectangle 420,0 667,112' -draw 'rectangle 0,108 230,220'",
                 "-draw 'rectangle 0,100 667,220'", "-draw 'rectangle 0,0 667,120'"},
        TornCase{"code39", "-b 8", "CONT39XYZAB", "*CONT39XYZAB*",
                 "-draw 'rectangle 380,0 604,112' -draw 'rectangle 0,108 220,220'",
                 "-draw 'rectangle 0,100 604,220'", "-draw 'rectangle 0,0 604,120'"},
        TornCase{"ean13", "-b 13", "590123412345", "5901234123457",
                 "-draw 'rectangle 250,0 379,112' -draw 'rectangle 0,108 120,235'",
                 "-draw 'rectangle 0,100 379,235'", "-draw 'rectangle 0,0 379,120'"}),
    [](const ::testing::TestParamInfo<TornCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vistrel
