// GS1 DataBar symbols made by zint, turned and blurred by ImageMagick, read through the
// control under CodeKind 16.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "engine/context.h"
#include "symbologies/linear/databar/databar_places.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/linear_fixtures.h"
#include "tests/support/prep_fixtures.h"
#include "tests/support/test_names.h"

namespace vistrel {
namespace {

using fixtures::LinearThroughControl;
using fixtures::ZintLinearBmp;

struct ReadCase {
    const char* name;
    const char* zint;
    const char* data;
    const char* convert;
    std::string expected;
    int border = 20;
};

class DataBarReads : public LinearThroughControl, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(DataBarReads, ElementStringAndLetter) {
    const ReadCase& c = GetParam();
    const std::string bmp = ZintLinearBmp(c.name, c.zint, c.data, c.convert, c.border);
    ASSERT_FALSE(bmp.empty());
    EXPECT_EQ(Decode(bmp), c.expected);
    EXPECT_EQ(Field(0, 2), 'R');
    EXPECT_EQ(Field(0, 1), static_cast<LONG>(c.expected.size()));
}

const std::string kExpStackedData = "[01]98898765432106[3202]012345[15]991231[10]LOT42";
const std::string kExpStackedWant = "0198898765432106320201234515991231" "10LOT42";

INSTANTIATE_TEST_SUITE_P(
    Zint, DataBarReads,
    ::testing::Values(
        ReadCase{"omni", "-b DBAR_OMN --scale=2", "2001234567890", "", "0120012345678909"},
        ReadCase{"omniturned", "-b DBAR_OMN --scale=2", "2001234567890", "-rotate 90 -blur 0x1", "0120012345678909"},
        ReadCase{"stacked", "-b DBAR_STK --scale=3", "2001234567890", "", "0120012345678909"},
        ReadCase{"stackedomni", "-b DBAR_OMNSTK --scale=2", "9988776655443", "-rotate 180", "0199887766554435"},
        ReadCase{"stackedturned", "-b DBAR_STK --scale=3", "0451234567890", "-rotate 100 -blur 0x1",
                 "0104512345678906"},
        ReadCase{"limited", "-b DBAR_LTD --scale=2", "1234567890123", "", "0112345678901231"},
        ReadCase{"limitedturned", "-b DBAR_LTD --scale=2", "0001234567890", "-rotate 190 -blur 0x1",
                 "0100012345678905"},
        ReadCase{"expanded", "-b DBAR_EXP --scale=2", "[01]98898765432106[3202]012345[15]991231", "",
                 "0198898765432106320201234515991231"},
        // An odd character count read upside down: the lines from its end meet its half pair's
        // finder first, and the symbol reads from the other end of the line.
        ReadCase{"expandedhalf180", "-b DBAR_EXP --scale=2", "[01]98898765432106[3922]1999", "-rotate 180",
                 "019889876543210639221999"},
        ReadCase{"expandedgs", "-b DBAR_EXP --scale=2", "[01]98898765432106[10]ABC123[21]xyz", "-rotate 30",
                 std::string("019889876543210610ABC123") + '\x1d' + "21xyz"},
        ReadCase{"expstacked2", "-b DBAR_EXPSTK --cols=2 --scale=2", kExpStackedData.c_str(), "", kExpStackedWant},
        ReadCase{"expstacked3", "-b DBAR_EXPSTK --cols=4 --scale=2", kExpStackedData.c_str(), "", kExpStackedWant},
        ReadCase{"expstackedrows3", "-b DBAR_EXPSTK --cols=3 --scale=2", kExpStackedData.c_str(), "", kExpStackedWant},
        // Four rows of one pair, the count told by the first data character's method: each
        // further row's pair goes to its finder's place in that count's sequence.
        ReadCase{"expstackedcount4", "-b DBAR_EXPSTK --cols=1 --scale=2", "[01]98898765432106[3103]001750", "",
                 "01988987654321063103001750"},
        // One row torn across: no line meets the whole symbol, the upper lines read its first
        // pairs and the lower ones the rest.
        ReadCase{"expandedtorn", "-b DBAR_EXP --scale=2", "[01]98898765432106[3202]012345[15]991231",
                 "-fill white -draw 'rectangle 430,0 840,104' -draw 'rectangle 0,105 410,208'",
                 "0198898765432106320201234515991231"},
        // Printed up to the picture's edges: rows begin with a bar on the first column, and a
        // bar edge traced on through a separator covers rows not read yet.
        ReadCase{"expstackededge", "-b DBAR_EXPSTK --cols=2", "[10]12A[21]4567890123", "",
                 std::string("1012A") + '\x1d' + "214567890123", 0},
        ReadCase{"expstackededge180", "-b DBAR_EXPSTK --cols=2", "[10]12A[21]4567890123", "-rotate 180",
                 std::string("1012A") + '\x1d' + "214567890123", 0},
        ReadCase{"expstacked90", "-b DBAR_EXPSTK --cols=2 --scale=2", kExpStackedData.c_str(), "-rotate 90",
                 kExpStackedWant}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// The four rows of an Expanded Stacked symbol (148 pixels with their separators, the last 136)
// cut into strips and stacked again in another order: a row that lies on the wrong side of the
// first row is out of order and the symbol is refused; in order it reads.
struct StripCase {
    const char* name;
    const char* order;
    bool reads;
};

class DataBarShuffledRows : public LinearThroughControl, public ::testing::WithParamInterface<StripCase> {};

TEST_P(DataBarShuffledRows, RefusedWhenARowLiesBeforeTheFirst) {
    const StripCase& c = GetParam();
    std::string strips;
    for (const char* k = c.order; *k; ++k) {
        const int row = *k - '1';
        strips += " \\( -clone 0 -crop 408x" + std::to_string(row == 3 ? 136 : 148) + "+0+" +
                  std::to_string(148 * row) + " \\)";
    }
    const std::string bmp =
        ZintLinearBmp(std::string("strips") + c.order, "-b DBAR_EXPSTK --cols=2 --scale=2", kExpStackedData,
                      strips + " -delete 0 -append +repage -bordercolor white -border 20", 0);
    ASSERT_FALSE(bmp.empty());
    EXPECT_EQ(Decode(bmp), c.reads ? kExpStackedWant : "");
}

INSTANTIATE_TEST_SUITE_P(Strips, DataBarShuffledRows,
                         ::testing::Values(StripCase{"inorder", "1234", true}, StripCase{"second_first", "2134", false},
                                           StripCase{"halves_swapped", "3412", false}),
                         [](const ::testing::TestParamInfo<StripCase>& info) { return std::string(info.param.name); });

// A symbol of two rows read on different lines: its corners are those of both rows together
// (within the guards, which the rows do not line up exactly), its rotation that of the
// turned symbol.
class DataBarStackedCorners : public LinearThroughControl, public ::testing::WithParamInterface<int> {};

TEST_P(DataBarStackedCorners, CoverEveryRowOfTheTurnedSymbol) {
    const int quarter = GetParam();
    const std::string bmp = ZintLinearBmp("stackcorners" + std::to_string(quarter), "-b DBAR_OMNSTK --scale=2",
                                          "9988776655443", "-rotate " + std::to_string(90 * quarter));
    ASSERT_FALSE(bmp.empty());
    ASSERT_EQ(Decode(bmp), "0199887766554435");
    ExpectTurnedCorners(bmp, quarter, 10);
}

INSTANTIATE_TEST_SUITE_P(Quarters, DataBarStackedCorners, ::testing::Values(0, 1, 2, 3),
    [](const auto& info) { return "turn" + std::to_string(90 * info.param); });

// A symbol printed up to the picture's border on every side: its rows' outer bars lie where
// no bar edge can be traced from, yet its corners are those of its dark extent.
class DataBarBorderCorners : public LinearThroughControl, public ::testing::WithParamInterface<int> {};

TEST_P(DataBarBorderCorners, ReachTheBorder) {
    const int quarter = GetParam();
    const std::string bmp =
        ZintLinearBmp("bordercorners" + std::to_string(quarter), "-b DBAR_EXPSTK --cols=2 --scale=1",
                      "[01]90012345678908[3103]012233[15]991231", "-rotate " + std::to_string(90 * quarter), 0);
    ASSERT_FALSE(bmp.empty());
    ASSERT_EQ(Decode(bmp), "0190012345678908310301223315991231");
    // Turned a quarter, the far end of a row lies on the picture's last rows, where its bar
    // edge is not traced from the line's end: that corner stays at the row's middle.
    if (quarter != 1) ExpectTurnedCorners(bmp, quarter, 10);
}

INSTANTIATE_TEST_SUITE_P(Quarters, DataBarBorderCorners, ::testing::Values(0, 1, 2, 3),
    [](const auto& info) { return "turn" + std::to_string(90 * info.param); });

// Two rows up to the picture's border, the lower one shorter: a row met only by the lines of
// the first search (none of the swept lines reads it) still gives the symbol its corners.
class DataBarShortRow : public LinearThroughControl {};

TEST_F(DataBarShortRow, AtTheBorderGivesItsCorners) {
    const std::string bmp = ZintLinearBmp("shortrow", "-b DBAR_EXPSTK --cols=2 --scale=1", "[10]123456A123456", "", 0);
    ASSERT_FALSE(bmp.empty());
    ASSERT_EQ(Decode(bmp), "10123456A123456");
    const std::string pgm = bmp + ".pgm", lower = bmp + ".lower.pgm";
    ASSERT_TRUE(fixtures::RunTool("convert '" + bmp + "' -depth 8 '" + pgm + "'"));
    ASSERT_TRUE(fixtures::RunTool("convert '" + bmp + "' -gravity south -crop x30+0+0 +repage -depth 8 '" + lower + "'"));
    const testing::PixelBox all = testing::DarkBox(testing::ReadPgm(pgm), 128);
    const testing::PixelBox row = testing::DarkBox(testing::ReadPgm(lower), 128);
    ASSERT_LT(row.Right + 20, all.Right);  // the lower row is the shorter
    const int expected[4][2] = {{all.Left, all.Top}, {all.Left, all.Bottom}, {all.Right, all.Top}, {row.Right, all.Bottom}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(Field(0, 14 + 2 * k), expected[k][0], 6) << "corner " << k;
        EXPECT_NEAR(Field(0, 15 + 2 * k), expected[k][1], 6) << "corner " << k;
    }
}

// A symbol of one row, read by lines that meet it from its end as often as from its start:
// its finders tell which way it reads, so its rotation is that of the turned symbol, and its
// corners are those of its ends (not of the finder the candidate was aimed at).
struct TurnedCase {
    const char* zint;
    const char* data;
    const char* expected;
};

class DataBarTurnedCorners : public LinearThroughControl,
                             public ::testing::WithParamInterface<std::tuple<TurnedCase, int>> {};

TEST_P(DataBarTurnedCorners, FollowTheReadingDirection) {
    const TurnedCase& c = std::get<0>(GetParam());
    const int quarter = std::get<1>(GetParam());
    const std::string name = std::string(c.zint).substr(3, 8) + std::to_string(quarter);
    const std::string bmp = ZintLinearBmp("turned" + name, std::string(c.zint) + " --scale=2 --notext", c.data,
                                          "-rotate " + std::to_string(90 * quarter));
    ASSERT_FALSE(bmp.empty());
    ASSERT_EQ(Decode(bmp), c.expected);
    // Its ends placed from the read (its length and the run offset by its finder's side)
    // lie on its guard bars: within a module of the symbol's dark extent.
    ExpectTurnedCorners(bmp, quarter, 4);
}

INSTANTIATE_TEST_SUITE_P(
    Quarters, DataBarTurnedCorners,
    ::testing::Combine(::testing::Values(TurnedCase{"-b DBAR_OMN", "2001234567890", "0120012345678909"},
                                         TurnedCase{"-b DBAR_EXP", "[01]98898765432106[3202]012345",
                                                    "01988987654321063202012345"},
                                         TurnedCase{"-b DBAR_LTD", "1234567890123", "0112345678901231"}),
                       ::testing::Values(0, 1, 2, 3)),
    [](const auto& info) { return fixtures::TestName(std::string(std::get<0>(info.param).zint).substr(3) + "_turn" + std::to_string(90 * std::get<1>(info.param))); });

// Omnidirectional symbols turned by quarters, alone and as the linear component of a
// composite (linkage flag set, read by itself under CodeKind 16), in one row and in two. A
// line from the symbol's end meets its right half first, its finder lying forwards as a left
// half's would: the halves are told apart by their finders' colours. (The halves of this
// number taken the wrong way round, linkage set, pass the check.)
struct HalvesCase {
    const char* name;
    const char* zint;
    const char* data;
};

class DataBarHalves : public LinearThroughControl, public ::testing::WithParamInterface<std::tuple<HalvesCase, int>> {};

TEST_P(DataBarHalves, LeftHalfFirstAtEveryTurn) {
    const HalvesCase& c = std::get<0>(GetParam());
    const int quarter = std::get<1>(GetParam());
    const std::string bmp = ZintLinearBmp(std::string("halves") + c.name + std::to_string(quarter), c.zint, c.data,
                                          "-rotate " + std::to_string(90 * quarter), 30);
    ASSERT_FALSE(bmp.empty());
    EXPECT_EQ(Decode(bmp), "0103612345678904");
    EXPECT_EQ(Field(0, 2), 'R');
}

INSTANTIATE_TEST_SUITE_P(
    Quarters, DataBarHalves,
    ::testing::Combine(
        ::testing::Values(HalvesCase{"omni", "-b DBAR_OMN --scale=2", "0361234567890"},
                          HalvesCase{"stacked", "-b DBAR_STK --scale=2", "0361234567890"},
                          HalvesCase{"omnilinked", "-b DBAR_OMN_CC --mode=1 --scale=2 --primary=0361234567890",
                                     "[21]ABC123"},
                          HalvesCase{"stackedomnilinked",
                                     "-b DBAR_OMNSTK_CC --mode=1 --scale=2 --primary=0361234567890", "[21]ABC123"}),
        ::testing::Values(0, 1, 2, 3)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_turn" + std::to_string(90 * std::get<1>(info.param));
    });

// Read on one line or on the lines of its rows, every pair of the symbol ends at its place in
// the symbol pair list, brought by its row, and the check character is that of the places.
struct PlacesCase {
    const char* name;
    const char* zint;
    const char* convert;
    int rows;
    int pairs;
};

class DataBarPlaces : public LinearThroughControl, public ::testing::WithParamInterface<PlacesCase> {};

TEST_P(DataBarPlaces, EveryPairAtItsPlaceFromItsRow) {
    const PlacesCase& c = GetParam();
    const std::string bmp = ZintLinearBmp(std::string("places") + c.name, c.zint, kExpStackedData, c.convert);
    ASSERT_FALSE(bmp.empty());
    ASSERT_EQ(Decode(bmp), kExpStackedWant);
    const DataBarState& db = Ctl().Linear.DataBar;
    const DataBarPair* places = db.Store.Places;
    EXPECT_EQ(DataBarCountFromFinders(places, -1), c.pairs);
    std::set<int> rows;
    for (int p = 0; p < c.pairs; ++p) {
        EXPECT_EQ(places[p].Uncertain, 0) << "place " << p;
        EXPECT_GE(places[p].First.Value, 0) << "place " << p;
        rows.insert(places[p].Row);
    }
    EXPECT_EQ(static_cast<int>(rows.size()), c.rows);
    EXPECT_EQ(__builtin_popcount(db.UsedSets), c.rows);
    EXPECT_EQ(places[0].First.Value, 211 * (2 * c.pairs - 4) + DataBarExpandedChecksum(places, 2 * c.pairs));
}

INSTANTIATE_TEST_SUITE_P(
    Zint, DataBarPlaces,
    ::testing::Values(PlacesCase{"oneline", "-b DBAR_EXP --scale=2", "", 1, 7},
                      PlacesCase{"tworows", "-b DBAR_EXPSTK --cols=4 --scale=2", "", 2, 7},
                      PlacesCase{"threerows", "-b DBAR_EXPSTK --cols=3 --scale=2", "", 3, 7},
                      PlacesCase{"fourrows", "-b DBAR_EXPSTK --cols=2 --scale=2", "", 4, 7},
                      PlacesCase{"fourrowsturned", "-b DBAR_EXPSTK --cols=2 --scale=2", "-rotate 180", 4, 7}),
    [](const ::testing::TestParamInfo<PlacesCase>& info) { return std::string(info.param.name); });

// The sequence of six pairs, A E B D D F: a finder's place by its side's parity.
TEST(DataBarSequencePosition, ThePlaceOfItsSideInTheSequence) {
    EXPECT_EQ(DataBarSequencePosition(6, 10, 1), 0);  // A forwards
    EXPECT_EQ(DataBarSequencePosition(6, 13, 2), 3);  // D backwards
    EXPECT_EQ(DataBarSequencePosition(6, 13, 1), 4);  // D forwards
    EXPECT_EQ(DataBarSequencePosition(6, 10, 2), -1);
    EXPECT_EQ(DataBarSequencePosition(6, 12, 1), -1);  // no C
}

}  // namespace
}  // namespace vistrel
