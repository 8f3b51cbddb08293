// Symbols cut by the image border, drawn by zint without quiet zones and placed against one
// side of the picture, read through the control as a host reads them.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/linear_fixtures.h"

namespace vistrel {
namespace {

using fixtures::LinearThroughControl;
using fixtures::ZintLinearBmp;

struct Case {
    const char* name;
    std::string zint;       // symbology, data options and scale (1: 2-pixel modules)
    std::string data;
    std::string placing;    // ImageMagick: turn and the side the symbol is pushed against
    std::string expected;   // "" when nothing may be read
};

class BorderSymbols : public LinearThroughControl, public ::testing::WithParamInterface<Case> {};

TEST_P(BorderSymbols, ReadWhereTheBorderExcusesTheQuietZone) {
    const Case& c = GetParam();
    const std::string bmp = ZintLinearBmp(c.name, c.zint + " --notext --height=60", c.data,
                                          c.placing + " -extent 500x500", 0);
    ASSERT_FALSE(bmp.empty());
    EXPECT_EQ(Decode(bmp), c.expected) << c.name;
    if (c.expected.empty()) return;
    EXPECT_EQ(Field(0, 0), 0);
    EXPECT_EQ(Field(0, 1), static_cast<LONG>(c.expected.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Zint, BorderSymbols,
    ::testing::Values(
        // The first bar lies on the image's first column (row): it keeps its place in the
        // element list and the bar's far edge aims the lines.
        Case{"code39left2px", "-b CODE39 --scale=1", "CODE-39", "-gravity west", "*CODE-39*"},
        Case{"code39left3px", "-b CODE39 --scale=1.5", "CODE-39", "-gravity west", "*CODE-39*"},
        Case{"code39top2px", "-b CODE39 --scale=1", "CODE-39", "-rotate 90 -gravity north", "*CODE-39*"},
        Case{"code39right3px", "-b CODE39 --scale=1.5", "CODE-39", "-gravity east", "*CODE-39*"},
        Case{"code39bottom3px", "-b CODE39 --scale=1.5", "CODE-39", "-rotate 270 -gravity south", "*CODE-39*"},
        Case{"code39turned", "-b CODE39 --scale=1.5", "CODE-39", "-rotate 180 -gravity west", "*CODE-39*"},
        Case{"codabarleft2px", "-b CODABAR --scale=1", "A40156B", "-gravity west", "a40156b"},
        Case{"codabarright2px", "-b CODABAR --scale=1", "A40156B", "-gravity east", "a40156b"},
        Case{"codabarbottom3px", "-b CODABAR --scale=1.5", "A40156B", "-rotate 270 -gravity south", "a40156b"},
        Case{"code128left2px", "-b CODE128 --scale=1", "Code128", "-gravity west", "Code128"},
        Case{"code128top3px", "-b CODE128 --scale=1.5", "Code128", "-rotate 90 -gravity north", "Code128"},
        // The termination bar cut by the border at the read's far end.
        Case{"code128right3px", "-b CODE128 --scale=1.5", "Code128", "-gravity east", "Code128"},
        // Interleaved 2 of 5 and Code 93 never excuse a missing quiet zone.
        Case{"itfleft", "-b C25INTER --scale=1.5", "12345678", "-gravity west", ""},
        Case{"code93left", "-b CODE93 --scale=1.5", "Code93", "-gravity west", ""}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vistrel
