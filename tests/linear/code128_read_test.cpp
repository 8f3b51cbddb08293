// Code 128 and GS1-128 symbols made by zint, turned, blurred and noised by ImageMagick, read
// through the control under CodeKind 16.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/image_fixtures.h"
#include "tests/support/linear_fixtures.h"
#include "tests/support/prep_fixtures.h"
#include "tests/support/test_names.h"

namespace vistrel {
namespace {

using fixtures::LinearThroughControl;
using fixtures::ZintLinearBmp;

// One row makes one picture and one test. `name` goes into both the bitmap name and the test name,
// so it must be unique and hold only characters gtest accepts. `expected` is kept apart from
// `data` because the bracketed GS1 input differs from what is read.
struct ReadCase {
    const char* name;
    const char* zint;
    std::string data;
    const char* convert;
    char letter;
    std::string expected;
    int angle;  // -1: not checked
};

const std::string kLongData = "A long Code 128 symbol with short bars 0123456789";
const std::string kGs1Input = "[01]12345678901231[10]ABC123[21]XYZ";
// The brackets are gone from the data. 01 has a fixed length, so 10 follows it directly; 10 varies
// in length, so 0x1d ends it before 21. That makes 30 characters from an input of 35. The
// separator is added as a char because "\x1d21" in one literal would take the 2 and 1 into the
// escape.
const std::string kGs1Data = std::string("011234567890123110ABC123") + '\x1d' + "21XYZ";

class Code128Reads : public LinearThroughControl, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(Code128Reads, DataLetterLengthAndRotation) {
    const ReadCase& c = GetParam();
    const std::string bmp = ZintLinearBmp(c.name, c.zint, c.data, c.convert);
    // Ends the test here when no picture was made, so that a tool failure is not reported as a
    // wrong read.
    ASSERT_FALSE(bmp.empty());
    EXPECT_EQ(Decode(bmp), c.expected);
    EXPECT_EQ(Field(0, 0), 0);
    EXPECT_EQ(Field(0, 1), static_cast<LONG>(c.expected.size()));
    EXPECT_EQ(Field(0, 2), c.letter);
    EXPECT_EQ(Field(0, 11), static_cast<LONG>(c.expected.size()));
    if (c.angle >= 0) {
        // The difference is taken round the circle: a reading of 359 against an expected 0 gives d
        // = 359, and the smaller of 359 and 1 passes the limit of 2.
        const int d = std::abs(static_cast<int>(Field(0, 12)) - c.angle) % 360;
        EXPECT_LE(std::min(d, 360 - d), 2) << Field(0, 12);
    }
}

// Angles count clockwise like -rotate, so -30 is expected as 330. Bars look the same along their
// height, so the -flop picture equals one turned by 180 and is expected at that angle. Rows with
// -b 20 carry the letter K, those with -b 16 the letter W. "\xc1" is split from "BC" because B and
// C are hex digits and would join the escape.
INSTANTIATE_TEST_SUITE_P(
    Zint, Code128Reads,
    ::testing::Values(
        ReadCase{"plain", "-b 20 --scale=2 --quietzones", "Hello128", "", 'K', "Hello128", 0},
        ReadCase{"scale3", "-b 20 --scale=3 --quietzones", "Code 128 at scale 3", "", 'K', "Code 128 at scale 3", 0},
        ReadCase{"turn90", "-b 20 --scale=2 --quietzones", "Turned", "-rotate 90", 'K', "Turned", 90},
        ReadCase{"turn180", "-b 20 --scale=2 --quietzones", "Turned", "-rotate 180", 'K', "Turned", 180},
        ReadCase{"turn270", "-b 20 --scale=2 --quietzones", "Turned", "-rotate 270", 'K', "Turned", 270},
        ReadCase{"turn30", "-b 20 --scale=2 --quietzones", "Slanted", "-rotate 30", 'K', "Slanted", 30},
        ReadCase{"turn30blur", "-b 20 --scale=3 --quietzones", "Slanted", "-rotate -30 -blur 0x1", 'K', "Slanted", 330},
        ReadCase{"blur", "-b 20 --scale=2 --quietzones", "Blurred 128", "-blur 0x1.5", 'K', "Blurred 128", 0},
        ReadCase{"noise", "-b 20 --scale=2 --quietzones", "Noisy 128", "-attenuate 0.4 +noise Gaussian", 'K',
                 "Noisy 128", -1},
        ReadCase{"mirrored", "-b 20 --scale=2 --quietzones", "Mirror", "-flop", 'K', "Mirror", 180},
        ReadCase{"setc", "-b 20 --scale=2 --quietzones", "0123456789012345", "", 'K', "0123456789012345", 0},
        ReadCase{"fnc4", "-b 20 --binary --scale=2 --quietzones", "\xc1" "BC", "", 'K', "\xc1" "BC", 0},
        // Short bars and a long symbol: a line across the bars leaves them before the end, and
        // the symbol is continued over further lines (the short bars give the angle only roughly).
        ReadCase{"cut7", "-b 20 --scale=2 --height=6 --quietzones --notext", kLongData, "-rotate 7", 'K', kLongData, -1},
        ReadCase{"cut12", "-b 20 --scale=2 --height=6 --quietzones --notext", kLongData, "-rotate 12", 'K', kLongData, -1},
        ReadCase{"gs1", "-b 16 --scale=2 --quietzones", kGs1Input, "", 'W', kGs1Data, 0},
        ReadCase{"gs1turned", "-b 16 --scale=2 --quietzones", kGs1Input, "-rotate 90 -blur 0x1", 'W', kGs1Data, 90},
        ReadCase{"gs1fixed", "-b 16 --scale=2 --quietzones", "[01]12345678901231[15]991231", "", 'W',
                 "0112345678901231" "15991231", 0}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// Corners of the bars within 2 pixels.
class Code128Corners : public LinearThroughControl, public ::testing::WithParamInterface<int> {};

// --notext leaves the bars as the only dark pixels, so no printed text can widen the extent of the
// symbol.
TEST_P(Code128Corners, FollowTheTurnedSymbol) {
    const int quarter = GetParam();
    const std::string bmp = ZintLinearBmp("corners" + std::to_string(quarter), "-b 20 --scale=2 --quietzones --notext",
                                          "Corners", "-rotate " + std::to_string(90 * quarter));
    ASSERT_FALSE(bmp.empty());
    // Fatal, since the corner fields say nothing about this symbol unless it was read.
    ASSERT_EQ(Decode(bmp), "Corners");
    ExpectTurnedCorners(bmp, quarter, 2);
}

INSTANTIATE_TEST_SUITE_P(Quarters, Code128Corners, ::testing::Values(0, 1, 2, 3),
    [](const auto& info) { return "turn" + std::to_string(90 * info.param); });

// Bars of 330 pixels, longer than the re-aim traces its edge: the corners still reach the
// ends of the first bar.
TEST_F(LinearThroughControl, CornersOfBarsLongerThanTheAimingTrace) {
    // One upright and one quarter-turned picture cover bars running down and across. 110 modules
    // of 3 pixels give the 330 pixels.
    for (int quarter : {0, 1}) {
        const std::string bmp = ZintLinearBmp("tall" + std::to_string(quarter),
                                              "-b 20 --scale=1.5 --height=110 --quietzones --notext", "TALL128",
                                              "-rotate " + std::to_string(90 * quarter));
        ASSERT_FALSE(bmp.empty());
        ASSERT_EQ(Decode(bmp), "TALL128");
        ExpectTurnedCorners(bmp, quarter, 2);
    }
}

// A QR Code has plenty of dark and light runs but no linear symbol. Field 0 is then -1, where a
// read symbol has 0, and the length in field 11 is 0.
TEST_F(LinearThroughControl, NothingFoundWithoutASymbol) {
    const std::string bmp = ZintLinearBmp("qr", "-b 58 --scale=4", "not a linear symbol");
    ASSERT_FALSE(bmp.empty());
    EXPECT_EQ(Decode(bmp), "");
    EXPECT_EQ(Field(0, 0), -1);
    EXPECT_EQ(Field(0, 11), 0);
}

}  // namespace
}  // namespace vistrel

namespace vistrel {
namespace {

// Pictures that are no symbol: random bar widths, noise, and images of one or two pixels
// across. The reader must report nothing and stay inside its buffers.
TEST_F(LinearThroughControl, StripesNoiseAndSlivers) {
    // The fixed seed gives the same pictures on every run, so a failure can be repeated. All
    // shapes draw from this one sequence: adding, resizing or reordering a shape changes the
    // pictures after it.
    uint32_t seed = 12345;
    // The unsigned product wraps modulo 2^32, which is well defined. The result is taken from bits
    // 16 to 30 and lies in 0 to 32767, so it is never negative and the % 7 below stays in 0 to 6.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, static_cast<int>((seed >> 16) & 0x7fff); };
    struct Shape {
        int width, height, kind;  // kind 0 stripes, 1 noise
    };
    const Shape shapes[] = {{400, 120, 0}, {300, 300, 1}, {1, 1, 0}, {2, 300, 0}, {300, 2, 0}, {5, 5, 1}, {640, 60, 0}};
    fixtures::TempDir dir;
    int index = 0;
    for (const Shape& s : shapes) {
        fixtures::Picture p;
        p.Width = s.width;
        p.Height = s.height;
        p.Rgb.resize(static_cast<size_t>(3) * s.width * s.height);
        std::vector<uint8_t> column(s.width);
        // Runs of 1 to 7 pixels alternate between 255 and 0, starting with white. Only the inner
        // loop advances x, and its own width test cuts the last run at the edge, so a picture one
        // pixel wide gets a single white column.
        for (int x = 0, colour = 255; x < s.width;) {
            const int run = 1 + next() % 7;
            for (int k = 0; k < run && x < s.width; ++k) column[x++] = static_cast<uint8_t>(colour);
            colour = 255 - colour;
        }
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                // Stripes repeat the same column values on each row, which gives bars of full
                // height; noise draws a new grey for each pixel.
                const uint8_t v = s.kind == 0 ? column[x] : static_cast<uint8_t>(next() & 0xFF);
                for (int c = 0; c < 3; ++c) p.Rgb[(static_cast<size_t>(y) * s.width + x) * 3 + c] = v;
            }
        const std::string path = dir.Path("shape" + std::to_string(index++) + ".bmp");
        fixtures::WriteBmp(path, p);
        // Not fatal, so the remaining shapes are still tried; the size in the message tells which
        // one failed.
        EXPECT_EQ(Decode(path), "") << s.width << "x" << s.height;
    }
}

}  // namespace
}  // namespace vistrel
