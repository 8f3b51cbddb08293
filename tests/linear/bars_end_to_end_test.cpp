// Code 39, Code 93, Interleaved 2 of 5, Standard 2 of 5 and Codabar symbols made by zint, and
// MultiBar lists over them, read through the control as a host reads them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/linear_fixtures.h"

namespace vistrel {
namespace {

using fixtures::LinearThroughControl;
using fixtures::ZintLinearBmp;

// zint's bars at 3 pixels a module with their quiet zones, without text.
const std::string kBars = " --notext --quietzones --height=40 --scale=1.5";

struct Case {
    const char* name;
    std::string zint;       // symbology and options
    std::string data;
    int barProperty;
    std::string expected;   // "" when nothing is to be read
    char letter;
};

class BarsSymbols : public LinearThroughControl, public ::testing::WithParamInterface<Case> {};

TEST_P(BarsSymbols, ReadsTheDataAndLetterEitherWayRound) {
    const Case& c = GetParam();
    ASSERT_EQ(Put("BarProperty", c.barProperty), S_OK);
    for (const char* turn : {"", "-rotate 180"}) {
        const std::string bmp = ZintLinearBmp(std::string(c.name) + (*turn ? "-180" : ""), c.zint + kBars, c.data, turn);
        ASSERT_FALSE(bmp.empty());
        EXPECT_EQ(Decode(bmp), c.expected) << c.name << " " << turn;
        if (c.expected.empty()) continue;
        EXPECT_EQ(Field(0, 0), 0);
        EXPECT_EQ(Field(0, 2), c.letter) << c.name;
        EXPECT_EQ(Field(0, 1), static_cast<LONG>(c.expected.size()));
        EXPECT_EQ(Field(0, 11), static_cast<LONG>(c.expected.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Zint, BarsSymbols,
    ::testing::Values(
        // Code 39 with its '*', a check character verified with BarProperty 0x1 and kept.
        Case{"code39", "-b CODE39", "CODE-39 TEST", 0, "*CODE-39 TEST*", 'M'},
        Case{"code39check", "-b CODE39 --vers=1", "CODE39", 1, "*CODE39W*", 'M'},
        Case{"code39nocheck", "-b CODE39", "CODE39", 1, "", 'M'},
        Case{"code93", "-b CODE93", "Code 93!", 0, "Code 93!", 'L'},
        Case{"itf", "-b C25INTER", "0123456789", 0, "0123456789", 'I'},
        Case{"itfcheck", "-b C25INTER --vers=1", "1234567", 4, "12345670", 'I'},
        Case{"itfnocheck", "-b C25INTER", "12345678", 4, "", 'I'},
        Case{"std2of5", "-b C25IND", "31415926", 0, "31415926", 'H'},
        Case{"std2of5iata", "-b C25IATA", "271828", 0, "271828", 'H'},
        // Codabar start and stop letters as its table writes them.
        Case{"codabar", "-b CODABAR", "A40156B", 0, "a40156b", 'N'},
        Case{"codabarcheck", "-b CODABAR --vers=1", "A40156B", 2, "a40156+b", 'N'},
        Case{"codabarnocheck", "-b CODABAR", "A40156B", 2, "", 'N'}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Bars of about 20 pixels are too short for the lines of two agreeing reads to lie 24 pixels
// apart: the reads are told apart by where they end instead.
TEST_F(LinearThroughControl, InterleavedBarsTooShortForTheSpreadOfTheirLines) {
    for (const char* turn : {"", "-rotate 180"}) {
        const std::string bmp = ZintLinearBmp(std::string("itflow") + (*turn ? "-180" : ""),
                                              "-b C25INTER --notext --quietzones --height=10 --scale=1", "5512341078", turn);
        ASSERT_FALSE(bmp.empty());
        EXPECT_EQ(Decode(bmp), "5512341078") << turn;
    }
}

TEST_F(LinearThroughControl, ShortInterleavedSymbolNeedsAListEntryOfTwo) {
    const std::string bmp = ZintLinearBmp("itf2", "-b C25INTER" + kBars, "42");
    ASSERT_FALSE(bmp.empty());
    EXPECT_EQ(Decode(bmp), "");
    ASSERT_EQ(PutText("MultiBar", "I:2"), S_OK);
    EXPECT_EQ(Decode(bmp), "42");
}

TEST_F(LinearThroughControl, MultiBarListJoinsBothSymbolsInListOrder) {
    const std::string code39 = ZintLinearBmp("pair-m", "-b CODE39" + kBars, "AB12");
    ASSERT_FALSE(code39.empty());
    // The Code 39 symbol above the Interleaved 2 of 5 one.
    const std::string bmp =
        ZintLinearBmp("pair", "-b C25INTER" + kBars, "987654", "'" + code39 + "' +swap -gravity center -append");
    ASSERT_FALSE(bmp.empty());
    ASSERT_EQ(PutText("MultiBar", "I,M"), S_OK);
    EXPECT_EQ(Decode(bmp), "987654*AB12*");
    EXPECT_EQ(Field(0, 2), 'I');
    EXPECT_EQ(Field(1, 2), 'M');
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(Field(k, 1), 12);
        EXPECT_EQ(Field(k, 7), 2);
        EXPECT_EQ(Field(k, 8), k + 1);
    }
    EXPECT_EQ(Field(0, 11), 6);
    EXPECT_EQ(Field(1, 11), 6);
    EXPECT_EQ(Field(2, 2), 0);
}

// A list is read whole or not at all: one naming a symbology the image does not hold reports
// nothing, though the other symbol was read; the list's entry alone reads it.
TEST_F(LinearThroughControl, MultiBarListNamingAbsentSymbologyReadsNothing) {
    const std::string bmp = ZintLinearBmp("alone", "-b CODE39" + kBars, "AB12");
    ASSERT_FALSE(bmp.empty());
    ASSERT_EQ(PutText("MultiBar", "M,N"), S_OK);
    EXPECT_EQ(Decode(bmp), "");
    EXPECT_EQ(Field(0, 0), -1);
    EXPECT_EQ(Field(1, 2), 0);
    ASSERT_EQ(PutText("MultiBar", "N"), S_OK);
    EXPECT_EQ(Decode(bmp), "");
    ASSERT_EQ(PutText("MultiBar", "M"), S_OK);
    EXPECT_EQ(Decode(bmp), "*AB12*");
    EXPECT_EQ(Field(0, 2), 'M');
    EXPECT_EQ(Field(0, 7), 1);
}

}  // namespace
}  // namespace vistrel
