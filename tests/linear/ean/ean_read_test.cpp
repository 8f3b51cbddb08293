// EAN/UPC symbols made by zint, turned and blurred by ImageMagick, read through the control
// under CodeKind 16.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "tests/support/linear_fixtures.h"

namespace vistrel {
namespace {

using fixtures::LinearThroughControl;
using fixtures::ZintLinearBmp;

struct ReadCase {
    const char* name;
    const char* zint;
    const char* data;
    const char* convert;
    int barProperty;
    char letter;
    const char* expected;
};

// White covers over an EAN-13 of 4-pixel modules in a 20-pixel border: the start guard and
// the first five digits from the middle of the bars down, the right half from the top to
// just below the middle.
// Grey stripes one module wide down the middle of a four-module bar of the left half and of a
// three-module bar of the right half (thin ink on a halftone print): each bar is still one bar.
#define VISTREL_INK_GAPS "-fill 'gray(25%)' -draw 'rectangle 198,0 201,271' -draw 'rectangle 360,0 363,271' -blur 0x1"
constexpr const char* kInkGaps = VISTREL_INK_GAPS;
constexpr const char* kInkGapsTurned = VISTREL_INK_GAPS " -rotate 90";
#undef VISTREL_INK_GAPS

#define VISTREL_TORN_COVERS "-fill white -draw 'rectangle 40,105 211,260' -draw 'rectangle 264,0 480,125'"
constexpr const char* kTorn = VISTREL_TORN_COVERS;
constexpr const char* kTornUpsideDown = VISTREL_TORN_COVERS " -rotate 180";
#undef VISTREL_TORN_COVERS

// White over an add-on from inside its second digit (five digits beside an EAN-13, two beside
// a UPC-A, both of 2-pixel modules in a 20-pixel border): its gap, guard and first digit stay,
// no add-on digits can be read. And over the whole add-on.
constexpr const char* kAddOn5Unread = "-fill white -draw 'rectangle 561,0 699,271'";
constexpr const char* kAddOn2Unread = "-fill white -draw 'rectangle 528,0 599,271'";
constexpr const char* kAddOnGone = "-fill white -draw 'rectangle 460,0 699,271'";

class EanReads : public LinearThroughControl, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(EanReads, DataAndLetter) {
    const ReadCase& c = GetParam();
    const std::string bmp = ZintLinearBmp(c.name, c.zint, c.data, c.convert);
    ASSERT_FALSE(bmp.empty());
    ASSERT_EQ(Put("BarProperty", c.barProperty), S_OK);
    EXPECT_EQ(Decode(bmp), c.expected);
    EXPECT_EQ(Field(0, 2), c.letter);
    EXPECT_EQ(Field(0, 1), static_cast<LONG>(std::string(c.expected).size()));
}

INSTANTIATE_TEST_SUITE_P(
    Zint, EanReads,
    ::testing::Values(
        ReadCase{"ean13", "-b EANX --scale=2 --quietzones", "590123412345", "", 0, 'A', "5901234123457"},
        ReadCase{"ean13turned", "-b EANX --scale=2 --quietzones", "590123412345", "-rotate 90 -blur 0x1", 0, 'A',
                 "5901234123457"},
        ReadCase{"ean13upside", "-b EANX --scale=2 --quietzones", "590123412345", "-rotate 180", 0, 'A',
                 "5901234123457"},
        ReadCase{"upca", "-b UPCA --scale=2 --quietzones", "72527273070", "", 0, 'A', "0725272730706"},
        ReadCase{"upce", "-b UPCE --scale=2 --quietzones", "0123456", "-rotate 270", 0, 'C', "1234565"},
        ReadCase{"ean8", "-b EANX --scale=2 --quietzones", "9638507", "-rotate 20", 0, 'B', "96385074"},
        // Modules of 1.9 pixels: guard bars of one or two pixels at each end of the symbol.
        ReadCase{"upcenarrow", "-b UPCE --scale=1 --quietzones", "0123456", "-filter Triangle -resize 95%", 0, 'C',
                 "1234565"},
        ReadCase{"upcenarrowturned", "-b UPCE --scale=1 --quietzones", "0123456",
                 "-filter Triangle -resize 95% -rotate 270", 0, 'C', "1234565"},
        ReadCase{"ean13narrow", "-b EANX --scale=1 --quietzones", "590123412345", "-filter Point -resize 93% -rotate 90",
                 0, 'A', "5901234123457"},
        // No line crosses the whole symbol: the left half is covered below, the right half
        // above; the digits read on the upper lines are continued on lines further down.
        ReadCase{"ean13torn", "-b EANX --scale=2 --quietzones", "590123412345", kTorn, 0, 'A', "5901234123457"},
        ReadCase{"ean13tornupside", "-b EANX --scale=2 --quietzones", "590123412345",
                 kTornUpsideDown, 0, 'A', "5901234123457"},
        ReadCase{"ean13inkgaps", "-b EANX --scale=2 --quietzones", "590123412345", kInkGaps, 0, 'A', "5901234123457"},
        ReadCase{"ean13inkgapsturned", "-b EANX --scale=2 --quietzones", "590123412345", kInkGapsTurned, 0, 'A',
                 "5901234123457"},
        ReadCase{"addon_off", "-b EANX --scale=2 --quietzones", "590123412345+12", "", 0, 'A', "5901234123457"},
        ReadCase{"addon2", "-b EANX --scale=2 --quietzones", "590123412345+12", "", 0x1000, 'A', "590123412345712"},
        ReadCase{"addon5", "-b EANX --scale=2 --quietzones", "590123412345+12345", "-rotate 180", 0x1000, 'A',
                 "590123412345712345"},
        ReadCase{"upca_addon", "-b UPCA --scale=2 --quietzones", "72527273070+12", "", 0x1000, 'A',
                 "072527273070612"},
        // An add-on whose digits cannot be read: the main code alone, with add-ons enabled
        // once the regions that end beside it agree on it.
        ReadCase{"addon5unread", "-b EANX --scale=2 --quietzones", "590123412345+12345", kAddOn5Unread, 0x1000, 'A',
                 "5901234123457"},
        ReadCase{"addon5unread_off", "-b EANX --scale=2 --quietzones", "590123412345+12345", kAddOn5Unread, 0, 'A',
                 "5901234123457"},
        ReadCase{"upca_addon2unread", "-b UPCA --scale=2 --quietzones", "72527273070+12", kAddOn2Unread, 0x1000, 'A',
                 "0725272730706"},
        ReadCase{"upca_addon2unread_off", "-b UPCA --scale=2 --quietzones", "72527273070+12", kAddOn2Unread, 0, 'A',
                 "0725272730706"},
        ReadCase{"addon5gone", "-b EANX --scale=2 --quietzones", "590123412345+12345", kAddOnGone, 0x1000, 'A',
                 "5901234123457"},
        // A dark mark 5 modules beyond the add-on, the least quiet zone it may have.
        ReadCase{"addon5_mark", "-b EANX --scale=2 --quietzones", "590123412345+12345",
                 "-gravity east -chop 20x0 -background black -splice 8x0 -background white -splice 20x0", 0x1000,
                 'A', "590123412345712345"},
        // Upside down in zint's own quiet zones: the add-on's zone ends at the image border
        // where the lines begin.
        ReadCase{"addon5_zoned_upside", "-b EANX --scale=2 --quietzones", "590123412345+12345",
                 "-shave 20x20 -rotate 180", 0x1000, 'A', "590123412345712345"},
        // Assembled over lines with add-ons enabled: nothing lies beyond its end guard.
        ReadCase{"ean13torn_addonsearch", "-b EANX --scale=2 --quietzones", "590123412345", kTorn, 0x1000, 'A',
                 "5901234123457"}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// Symbols with add-ons as zint draws them with their quiet zones and nothing beyond: the
// add-on's zone of 5 modules ends at the image border.
struct AddOnCase {
    const char* name;
    const char* symbology;
    const char* data;
    char letter;
    const char* main;
    const char* withAddOn;
};

class EanAddOnReads : public LinearThroughControl, public ::testing::WithParamInterface<std::tuple<AddOnCase, int>> {};

TEST_P(EanAddOnReads, MainCodeAndAddOn) {
    const AddOnCase& c = std::get<0>(GetParam());
    const int scale = std::get<1>(GetParam());
    const std::string bmp = ZintLinearBmp(std::string("zoned_") + c.name + std::to_string(scale),
                                          std::string("-b ") + c.symbology + " --quietzones --scale=" + std::to_string(scale),
                                          c.data, "", 0);
    ASSERT_FALSE(bmp.empty());
    ASSERT_EQ(Put("BarProperty", 0x1000), S_OK);
    EXPECT_EQ(Decode(bmp), c.withAddOn);
    EXPECT_EQ(Field(0, 2), c.letter);
    EXPECT_EQ(Field(0, 1), static_cast<LONG>(std::string(c.withAddOn).size()));
    ASSERT_EQ(Put("BarProperty", 0), S_OK);
    EXPECT_EQ(Decode(bmp), c.main);
    EXPECT_EQ(Field(0, 1), static_cast<LONG>(std::string(c.main).size()));
}

INSTANTIATE_TEST_SUITE_P(
    Zint, EanAddOnReads,
    ::testing::Combine(
        ::testing::Values(
            AddOnCase{"ean13_5", "EANX", "590123412345+12345", 'A', "5901234123457", "590123412345712345"},
            AddOnCase{"ean13_2", "EANX", "590123412345+12", 'A', "5901234123457", "590123412345712"},
            AddOnCase{"isbn_5", "EANX", "978020137962+51995", 'A', "9780201379624", "978020137962451995"},
            AddOnCase{"upca_2", "UPCA", "01234567890+12", 'A', "0012345678905", "001234567890512"},
            AddOnCase{"upca_5", "UPCA", "01234567890+12345", 'A', "0012345678905", "001234567890512345"},
            AddOnCase{"upce_2", "UPCE", "0123456+12", 'C', "1234565", "123456512"},
            AddOnCase{"upce_5", "UPCE", "0123456+12345", 'C', "1234565", "123456512345"}),
        ::testing::Values(2, 3)),
    [](const ::testing::TestParamInfo<std::tuple<AddOnCase, int>>& info) {
        return std::string(std::get<0>(info.param).name) + "_x" + std::to_string(std::get<1>(info.param));
    });

struct ListCase {
    const char* name;
    const char* convert;
    const char* list;
    const char* expected;
};

class EanListReads : public LinearThroughControl, public ::testing::WithParamInterface<ListCase> {};

// A MultiBar list naming an EAN-13 beside a 5-digit add-on, with add-ons enabled.
TEST_P(EanListReads, ListDecides) {
    const ListCase& c = GetParam();
    const std::string bmp =
        ZintLinearBmp(std::string("list_") + c.name, "-b EANX --scale=2 --quietzones", "590123412345+12345", c.convert);
    ASSERT_FALSE(bmp.empty());
    ASSERT_EQ(Put("BarProperty", 0x1000), S_OK);
    ASSERT_EQ(PutText("MultiBar", c.list), S_OK);
    EXPECT_EQ(Decode(bmp), c.expected);
    if (*c.expected) {
        EXPECT_EQ(Field(0, 2), 'A');
    }
}

INSTANTIATE_TEST_SUITE_P(
    Zint, EanListReads,
    ::testing::Values(
        // The length compared is the main code's.
        ListCase{"addon", "", "A:13", "590123412345712345"},
        // A list not read whole reports nothing, not even the code kept with its add-on.
        ListCase{"addon_two", "", "A,M", ""},
        // The add-on unread: the list takes the main code alone; one that does not want it,
        // or that is not read whole, reports nothing.
        ListCase{"unread", kAddOn5Unread, "A", "5901234123457"},
        ListCase{"unread_two", kAddOn5Unread, "A,M", ""},
        ListCase{"unread_unwanted", kAddOn5Unread, "A:8", ""},
        ListCase{"unread_other", kAddOn5Unread, "M", ""}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

// The corners and rotation follow the symbol whichever way round it is read: a symbol read
// right to left has its first bar on the right.
struct CornerCase {
    const char* name;
    const char* zint;
    const char* data;
    const char* expected;
};

class EanCorners : public LinearThroughControl, public ::testing::WithParamInterface<CornerCase> {};

TEST_P(EanCorners, FollowTheTurnedSymbol) {
    const CornerCase& c = GetParam();
    for (const int quarter : {0, 1, 2, 3}) {
        SCOPED_TRACE(quarter);
        const std::string bmp = ZintLinearBmp(std::string("corners_") + c.name + std::to_string(quarter), c.zint,
                                              c.data, "-rotate " + std::to_string(90 * quarter));
        ASSERT_FALSE(bmp.empty());
        ASSERT_EQ(Decode(bmp), c.expected);
        ExpectTurnedCorners(bmp, quarter, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Zint, EanCorners,
    ::testing::Values(CornerCase{"ean13", "-b EANX --scale=2 --quietzones --notext", "590123412345", "5901234123457"},
                      CornerCase{"ean8", "-b EANX --scale=2 --quietzones --notext", "9638507", "96385074"},
                      CornerCase{"upce", "-b UPCE --scale=2 --quietzones --notext", "0123456", "1234565"}),
    [](const ::testing::TestParamInfo<CornerCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vistrel
