// BMP input: every bit depth and header layout gives the picture's exact grey values, per-area
// SelectRGB and ReverseBW, and the files real tools write.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/context.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/test_names.h"

namespace vistrel {
namespace {

using namespace fixtures;

// Rows need padding, and 1- and 4-bit rows end in the middle of a byte.
constexpr int kW = 37;
// At 37 pixels a 1-bit row takes 4 bytes and 5 bits and is padded to 8 bytes, a 4-bit row takes 18
// and a half bytes and is padded to 20, and a 24-bit row grows from 111 bytes to 112.
constexpr int kH = 23;

enum class Kind { Grey, Bilevel };

Picture PictureOf(Kind k) {
    return k == Kind::Grey ? GreyPicture(kW, kH) : BilevelPicture(kW, kH);
}

// One file layout to load. The name becomes the suffix of the test name, so it must be unique in
// its table and hold only letters, digits and underscores.
struct DepthCase {
    const char* name;
    Kind picture;
    BmpOptions options;
};

class BmpDepth : public ::testing::TestWithParam<DepthCase> {};

// Two areas read one file and differ only in ReverseBW, so area 0 must equal the picture and area
// 1 its inverse. The pixels are compared without a Start, so the area settings have to be in place
// before LoadBmp runs.
TEST_P(BmpDepth, StoresThePictureGreysAndTheirInverse) {
    const DepthCase& c = GetParam();
    TempDir dir;
    const Picture pic = PictureOf(c.picture);
    const std::string path = dir.Path("p.bmp");
    WriteBmp(path, pic, c.options);

    auto ctx = std::make_unique<EngineContext>();
    ctx->Settings.AreaNum = 2;
    ctx->Settings.ReverseBW[1] = 1;
    ASSERT_EQ(LoadBmp(*ctx, path), 1);
    for (int a = 0; a < 2; ++a) {
        EXPECT_EQ(ctx->Settings.MemSizeX[a], kW);
        EXPECT_EQ(ctx->Settings.MemSizeY[a], kH);
        EXPECT_EQ(ctx->Status.SourceWord[a], kSrcComplete);
    }
    EXPECT_EQ(AreaPixels(*ctx, 0), pic.Channel(0));
    EXPECT_EQ(AreaPixels(*ctx, 1), pic.Channel(0, true));
    // The buffer holds one row more than the picture for each area: 2 x 24 x 37 = 1776 bytes,
    // against 1702 for the pixels alone.
    EXPECT_EQ(ctx->Source.ImageBytes, 2u * (kH + 1) * kW);
    // The flag follows the bit depth of the file and not its contents: Bilevel8 holds a black and
    // white picture and still gives 1.
    EXPECT_EQ(ctx->Run.GreyLevelFlag, c.options.Bits == 1 ? 0 : 1);
    EXPECT_EQ(ctx->Run.CurrentPage, 0);
}

// The options after the depth are header size, gap before the pixels, bit fields and palette
// entries used. In the BMP format a used count of 0 means the full palette of the depth, which is
// 2 entries at 1 bit.
INSTANTIATE_TEST_SUITE_P(
    Depths, BmpDepth,
    ::testing::Values(
        DepthCase{"Bilevel1", Kind::Bilevel, {1}}, DepthCase{"Bilevel4", Kind::Bilevel, {4}},
        DepthCase{"Bilevel8", Kind::Bilevel, {8}}, DepthCase{"Bilevel24", Kind::Bilevel, {24}},
        DepthCase{"Bilevel32", Kind::Bilevel, {32}}, DepthCase{"Grey4", Kind::Grey, {4}},
        DepthCase{"Grey8", Kind::Grey, {8}}, DepthCase{"Grey16", Kind::Grey, {16}},
        DepthCase{"Grey24", Kind::Grey, {24}}, DepthCase{"Grey32", Kind::Grey, {32}},
        DepthCase{"Grey16Bitfields", Kind::Grey, {16, 40, 0, true}},
        DepthCase{"Grey32Bitfields", Kind::Grey, {32, 40, 0, true}},
        DepthCase{"Grey32BitfieldsV5Header", Kind::Grey, {32, 124, 0, true}},
        // The palette follows the header whatever its size, the pixels start at the data offset.
        DepthCase{"Grey8V5Header", Kind::Grey, {8, 124}},
        DepthCase{"Grey8GapBeforePixels", Kind::Grey, {8, 40, 10}},
        DepthCase{"Grey24V4HeaderAndGap", Kind::Grey, {24, 108, 6}},
        // Fewer palette entries than the depth allows.
        DepthCase{"Grey8SixteenColoursUsed", Kind::Grey, {8, 40, 0, false, 16}},
        DepthCase{"Bilevel1NoColoursUsed", Kind::Bilevel, {1, 40, 0, false, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each area reads its own channel of one colour file.
class BmpChannels : public ::testing::TestWithParam<BmpOptions> {};

// Areas 0 to 2 take one channel each. Area 3 takes channel 1 again but inverted, so two areas can
// share a channel and the inversion must not spill over to area 1.
TEST_P(BmpChannels, EachAreaTakesItsSelectRgbChannel) {
    TempDir dir;
    // Small enough that its colours fit a palette of 256.
    const Picture pic = ColourPicture(15, 13);
    const std::string path = dir.Path("c.bmp");
    WriteBmp(path, pic, GetParam());

    auto ctx = std::make_unique<EngineContext>();
    ctx->Settings.AreaNum = 4;
    for (int a = 0; a < 3; ++a) ctx->Settings.SelectRGB[a] = a;
    ctx->Settings.SelectRGB[3] = 1;
    ctx->Settings.ReverseBW[3] = 1;
    ASSERT_EQ(LoadBmp(*ctx, path), 1);
    for (int a = 0; a < 3; ++a) EXPECT_EQ(AreaPixels(*ctx, a), pic.Channel(a)) << "channel " << a;
    EXPECT_EQ(AreaPixels(*ctx, 3), pic.Channel(1, true));
}

// The two 32-bit entries would get the same label from their depth alone, so the header size is
// part of the name. The 8-bit entry goes through a palette, which 15 x 13 = 195 pixels cannot
// overfill.
INSTANTIATE_TEST_SUITE_P(Depths, BmpChannels,
                         ::testing::Values(BmpOptions{8}, BmpOptions{16}, BmpOptions{24}, BmpOptions{32},
                                           BmpOptions{32, 124, 0, true}),
    [](const auto& info) { return fixtures::TestName(info.index, std::to_string(info.param.Bits) + "bits_header" + std::to_string(info.param.HeaderSize)); });

// Each 5-bit field is shifted left by 3 with the low bits left at zero, so full intensity 31 gives
// 248 and not 255. 0x0020 is green 1 and gives 8. 0xFC00 has the top bit set besides red 31 and
// still reads as red 248 with green and blue 0.
TEST(BmpInput, SixteenBitFieldsAreShiftedUpAndTheTopBitIgnored) {
    TempDir dir;
    const std::string path = dir.Path("p16.bmp");
    WriteBmp(path, ColourPicture(4, 2), {16});
    // Bottom-up: the first row in the file is picture row 1, four 16-bit pixels.
    const uint16_t pixels[4] = {0x7FFF, 0x03E0, 0x0020, 0xFC00};
    // The pixels start at byte 54, after the 14-byte file header and a 40-byte info header. Four
    // pixels of 2 bytes make a row of 8 bytes, so there is no padding to step over.
    for (int x = 0; x < 4; ++x) PatchLe(path, 54 + 2 * x, pixels[x], 2);

    auto ctx = std::make_unique<EngineContext>();
    ctx->Settings.AreaNum = 4;
    for (int a = 0; a < 3; ++a) ctx->Settings.SelectRGB[a] = a;
    ctx->Settings.ReverseBW[3] = 1;  // red, inverted
    ASSERT_EQ(LoadBmp(*ctx, path), 1);
    // AreaPixels returns the rows from the top, so dropping the first 4 values leaves picture row
    // 1, the row that was patched.
    auto row1 = [&](int a) {
        const std::vector<uint8_t> v = AreaPixels(*ctx, a);
        return std::vector<uint8_t>(v.begin() + 4, v.end());
    };
    EXPECT_EQ(row1(0), (std::vector<uint8_t>{248, 0, 0, 248}));
    EXPECT_EQ(row1(1), (std::vector<uint8_t>{248, 248, 8, 0}));
    EXPECT_EQ(row1(2), (std::vector<uint8_t>{248, 0, 0, 0}));
    EXPECT_EQ(row1(3), (std::vector<uint8_t>{7, 255, 255, 7}));
}

// Files as ImageMagick and zint write them, compared with the picture they were made from.
struct ToolCase {
    const char* name;
    Kind picture;
    // Used for grey pictures only; a bilevel picture is made without it.
    int levels;           // greys of the source picture
    // Joined directly to the output path, so "BMP3:" becomes a format prefix of the file name.
    // Options without such a prefix must end in a space, or the path would run into the last
    // option.
    const char* convert;  // ImageMagick options and output prefix
    int bits;             // bit depth the tool is expected to write
};

class BmpFromTools : public ::testing::TestWithParam<ToolCase> {};

TEST_P(BmpFromTools, LoadUnshifted) {
    const ToolCase& c = GetParam();
    TempDir dir;
    const Picture pic = c.picture == Kind::Grey ? GreyPicture(kW, kH, c.levels) : BilevelPicture(kW, kH);
    WritePnm(dir.Path("p.pgm"), pic, true);
    const std::string out = dir.Path("p.bmp");
    ASSERT_TRUE(RunTool("convert " + dir.Path("p.pgm") + " " + c.convert + out));
    // Byte 28 is the low byte of the bit count. Checking it first keeps a case from passing on a
    // depth it was not meant to cover when the tool picks another format.
    ASSERT_EQ(ReadFile(out).at(28), c.bits) << "the tool wrote another depth";

    auto ctx = std::make_unique<EngineContext>();
    ASSERT_EQ(LoadBmp(*ctx, out), 1);
    EXPECT_EQ(AreaPixels(*ctx, 0), pic.Channel(0));
}

// The source levels suit the palette depth: 16 greys fit the 16 entries of a 4-bit palette, while
// 64 greys need 8 bits.
INSTANTIATE_TEST_SUITE_P(
    ImageMagick, BmpFromTools,
    ::testing::Values(ToolCase{"Bilevel1", Kind::Bilevel, 2, "-type Bilevel BMP3:", 1},
                      ToolCase{"Palette4", Kind::Grey, 16, "-type Palette BMP3:", 4},
                      ToolCase{"Palette8", Kind::Grey, 64, "-compress none -type Palette BMP3:", 8},
                      ToolCase{"Palette8V5", Kind::Grey, 64, "-compress none -type Palette ", 8},
                      ToolCase{"TrueColor24", Kind::Grey, 16, "-type TrueColor BMP3:", 24},
                      ToolCase{"Plain24V4", Kind::Grey, 16, "", 24},
                      ToolCase{"Alpha32V5", Kind::Grey, 16, "-type TrueColorAlpha BMP:", 32}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BmpInput, PlainConvertOfAPngLoadsUnshiftedDespiteItsLongHeader) {
    TempDir dir;
    const Picture pic = ColourPicture(kW, kH);
    WritePnm(dir.Path("c.ppm"), pic, false);
    ASSERT_TRUE(RunTool("convert " + dir.Path("c.ppm") + " " + dir.Path("c.png")));
    ASSERT_TRUE(RunTool("convert " + dir.Path("c.png") + " " + dir.Path("c.bmp")));
    const std::vector<uint8_t> file = ReadFile(dir.Path("c.bmp"));
    // Byte 14 starts the header size and byte 10 the pixel offset: 14 + 124 = 138. Reading from
    // byte 54, as after a 40-byte header, would start 84 bytes too early and shift the picture.
    ASSERT_EQ(file.at(14), 124) << "expected the 124-byte header";
    ASSERT_EQ(file.at(10), 138);

    auto ctx = std::make_unique<EngineContext>();
    ctx->Settings.AreaNum = 3;
    for (int a = 0; a < 3; ++a) ctx->Settings.SelectRGB[a] = a;
    ASSERT_EQ(LoadBmp(*ctx, dir.Path("c.bmp")), 1);
    for (int a = 0; a < 3; ++a) EXPECT_EQ(AreaPixels(*ctx, a), pic.Channel(a)) << "channel " << a;
}

TEST(BmpInput, ZintSymbolIsBilevel) {
    TempDir dir;
    const std::string path = dir.Path("s.bmp");
    ASSERT_TRUE(RunTool("zint -b 58 -d VISTREL -o " + path));
    const std::vector<uint8_t> file = ReadFile(path);
    ASSERT_EQ(file.at(28), 1);

    auto ctx = std::make_unique<EngineContext>();
    ASSERT_EQ(LoadBmp(*ctx, path), 1);
    // The symbol's size is the tool's choice, so the expected value comes from the file. The two
    // low bytes of each little-endian field are enough for sizes below 65536.
    EXPECT_EQ(ctx->Settings.MemSizeX[0], file[18] | file[19] << 8);
    EXPECT_EQ(ctx->Settings.MemSizeY[0], file[22] | file[23] << 8);
    const std::vector<uint8_t> px = AreaPixels(*ctx, 0);
    // Black and white counts must add up to the whole area, so a single pixel of another grey
    // fails the test.
    EXPECT_EQ(std::count(px.begin(), px.end(), 0) + std::count(px.begin(), px.end(), 255),
              static_cast<long>(px.size()));
    // An all-white area would pass the sum above, so some black is required too.
    EXPECT_GT(std::count(px.begin(), px.end(), 0), 0);
    EXPECT_EQ(ctx->Run.GreyLevelFlag, 0);

    // A grey file loaded next is no longer thresholded as bilevel.
    WriteBmp(dir.Path("g.bmp"), GreyPicture(kW, kH), {8});
    // The same context is used again on purpose: the flag left at 0 by the 1-bit file must be set
    // anew by this load.
    ASSERT_EQ(LoadBmp(*ctx, dir.Path("g.bmp")), 1);
    EXPECT_EQ(ctx->Run.GreyLevelFlag, 1);
}

}  // namespace
}  // namespace vistrel
