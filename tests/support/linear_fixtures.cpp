/*
 * Turns data into bitmaps of linear symbols by running zint and then ImageMagick, and checks where
 * the control reports such a symbol. A path from ZintLinearBmp goes to Decode, which hands
 * records_ to DecodeBmp; Field and ExpectTurnedCorners read records_ afterwards, so a test decodes
 * first. Expected corners are measured from the picture's own dark pixels.
 */
#include "tests/support/linear_fixtures.h"

#include <cstdlib>

#include "tests/support/image_fixtures.h"
#include "tests/support/prep_fixtures.h"

namespace vistrel::fixtures {

std::string ZintLinearBmp(const std::string& name, const std::string& zintArgs, const std::string& data,
                          const std::string& convertArgs, int border) {
    const std::string dir = testing::FixtureDir();
    const std::string png = dir + "/" + name + ".png", bmp = dir + "/" + name + ".bmp";
    const std::string input = dir + "/" + name + ".txt";
    // The data reaches zint through a file, so quotes or dollar signs in it never pass through the
    // shell.
    WriteFile(input, std::vector<uint8_t>(data.begin(), data.end()));
    const std::string zint = "zint " + zintArgs + " -i '" + input + "' -o '" + png + "' >/dev/null 2>&1";
    const std::string convert = "convert '" + png + "' -background white -bordercolor white -border " +
                                std::to_string(border) + " " + convertArgs +
                                " -colorspace Gray -type Grayscale BMP3:'" + bmp + "' >/dev/null 2>&1";
    if (std::system(zint.c_str()) != 0 || std::system(convert.c_str()) != 0) return "";
    return bmp;
}

std::string LinearThroughControl::Decode(const std::string& bmp) { return DecodeBmp(bmp, 16, records_); }

void LinearThroughControl::ExpectTurnedCorners(const std::string& bmp, int quarter, int tolerance) {
    const std::string pgm = bmp + ".pgm";
    ASSERT_TRUE(RunTool("convert '" + bmp + "' -depth 8 '" + pgm + "'"));
    const testing::PixelBox b = testing::DarkBox(testing::ReadPgm(pgm), 128);
    // TL, BL, TR, BR of the upright symbol, then turned clockwise by the quarters.
    const int x0 = b.Left, x1 = b.Right, y0 = b.Top, y1 = b.Bottom;
    // After one quarter the upright top-left corner sits at the box's top right, so row 1 starts
    // with (x1, y0).
    const int byQuarter[4][4][2] = {
        {{x0, y0}, {x0, y1}, {x1, y0}, {x1, y1}},
        {{x1, y0}, {x0, y0}, {x1, y1}, {x0, y1}},
        {{x1, y1}, {x1, y0}, {x0, y1}, {x0, y0}},
        {{x0, y1}, {x1, y1}, {x0, y0}, {x1, y0}},
    };
    for (int k = 0; k < 4; ++k) {
        // Corner 3, for example, is read from field 20 for x and 21 for y.
        EXPECT_NEAR(Field(0, 14 + 2 * k), byQuarter[quarter & 3][k][0], tolerance) << "corner " << k;
        EXPECT_NEAR(Field(0, 15 + 2 * k), byQuarter[quarter & 3][k][1], tolerance) << "corner " << k;
    }
    EXPECT_EQ(Field(0, 12), 90 * quarter);
}

}  // namespace vistrel::fixtures
