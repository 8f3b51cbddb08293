// BMP loads and the areas: crops one after another, refused rectangles, failed loads and what
// the driver makes of each.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/context.h"
#include "engine/driver.h"
#include "tests/support/image_fixtures.h"

namespace vistrel {
namespace {

using namespace fixtures;

constexpr int kW = 60;
constexpr int kH = 40;

// Right and bottom are inclusive: {10, 0, 11, 38} is 2 pixels wide and 39 high.
struct Rect {
    int left, top, right, bottom;
};

// Columns are x and lines are y. The values are only stored here; the tests call LoadBmp
// afterwards to have them applied.
void SetRect(EngineContext& ctx, int a, Rect r) {
    ctx.Settings.DcdStrColPos[a] = r.left;
    ctx.Settings.DcdStrLinPos[a] = r.top;
    ctx.Settings.DcdEndColPos[a] = r.right;
    ctx.Settings.DcdEndLinPos[a] = r.bottom;
}

bool RecordIsZero(const SymbolInfo& r) {
    for (int f = 0; f < kSymbolInfoFields; ++f)
        if (r[f] != 0) return false;
    return true;
}

// The member order matters: path is built from dir, so dir has to be declared first. Every test
// gets its own directory, context and freshly written 8-bit file, so it may truncate or overwrite
// the file freely.
class BmpAreas : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<EngineContext> ctx = std::make_unique<EngineContext>();
    Picture pic = GreyPicture(kW, kH);
    std::string path = dir.Path("p.bmp");

    void SetUp() override { WriteBmp(path, pic, {8}); }
};

TEST_F(BmpAreas, FourRectanglesGiveFourCropsOneAfterAnother) {
    // One rectangle far larger than the picture, one inside it, one hanging over the right and
    // bottom edges, and one only two pixels wide.
    const Rect rects[4] = {{0, 0, 8192, 10240}, {5, 3, 20, 9}, {50, 30, 100, 50}, {10, 0, 11, 38}};
    const Rect clipped[4] = {{0, 0, 59, 39}, {5, 3, 20, 9}, {50, 30, 59, 39}, {10, 0, 11, 38}};
    ctx->Settings.AreaNum = 4;
    for (int a = 0; a < 4; ++a) SetRect(*ctx, a, rects[a]);
    ASSERT_EQ(LoadBmp(*ctx, path), 1);

    size_t offset = 0, bytes = 0;
    for (int a = 0; a < 4; ++a) {
        const Rect& r = clipped[a];
        const int w = r.right - r.left + 1, h = r.bottom - r.top + 1;
        EXPECT_EQ(ctx->Settings.MemSizeX[a], w) << a;
        EXPECT_EQ(ctx->Settings.MemSizeY[a], h) << a;
        const std::vector<uint8_t> expected = pic.Crop(0, r.left, r.top, r.right, r.bottom);
        // This has to be an ASSERT: the comparison below would otherwise read past the end of the
        // buffer.
        ASSERT_LE(offset + expected.size(), ctx->Source.ImageBytes);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), ctx->Source.Image + offset)) << a;
        // Only the pixels advance the offset, so the crops lie without gaps and the spare rows add
        // up behind the last one. The crops take 2400 + 112 + 100 + 78 = 2690 bytes, the buffer
        // 2460 + 128 + 110 + 80 = 2778.
        offset += expected.size();
        bytes += static_cast<size_t>(h + 1) * w;  // one spare row per crop
    }
    EXPECT_EQ(ctx->Source.ImageBytes, bytes);
    EXPECT_EQ(ctx->Settings.ImageOwned, 1);
    EXPECT_EQ(ctx->MemAddr, reinterpret_cast<intptr_t>(ctx->Source.Image));

    SetStart(*ctx, 0);
    for (int a = 0; a < 4; ++a) {
        EXPECT_EQ(ctx->Status.ErrorStatusWord[a], kErrNothingFound) << a;
        // An area that ran without finding a symbol has -1 in its first field. An area that was
        // not armed has a record of zeros, which the refusal tests check.
        EXPECT_EQ(ctx->InfData[a][0][0], -1) << a;
    }

    // A second load replaces the buffer, and MemAddr follows it.
    const uint8_t* first = ctx->Source.Image;
    ctx->Settings.AreaNum = 1;
    ASSERT_EQ(LoadBmp(*ctx, path), 1);
    EXPECT_NE(ctx->Source.Image, first);
    EXPECT_EQ(ctx->MemAddr, reinterpret_cast<intptr_t>(ctx->Source.Image));
    EXPECT_EQ(ctx->Source.ImageBytes, static_cast<size_t>(kH + 1) * kW);
}

TEST_F(BmpAreas, RectangleStartingOutsideThePictureIsRefusedAlone) {
    // The starts lie one past the last column, one past the last row, and far outside both ways.
    // An end outside the picture is merely clipped, but a start outside refuses the area.
    const Rect refused[] = {{60, 0, 8192, 10240}, {0, 40, 8192, 10240}, {500, 600, 700, 800}};
    for (const Rect& r : refused) {
        ctx->Settings.AreaNum = 2;
        SetRect(*ctx, 1, r);
        // The load still returns 1, because area 0 keeps its default rectangle and gets the whole
        // picture.
        ASSERT_EQ(LoadBmp(*ctx, path), 1);
        EXPECT_EQ(ctx->Settings.MemSizeX[1], 0);
        EXPECT_EQ(ctx->Settings.MemSizeY[1], 0);
        EXPECT_EQ(ctx->Status.SourceWord[1], 0u);
        // 41 * 60 = 2460 bytes, all for area 0: a refused area takes no room, not even a spare
        // row.
        EXPECT_EQ(ctx->Source.ImageBytes, static_cast<size_t>(kH + 1) * kW);
        EXPECT_EQ(ctx->Status.AreaErrorWord[0], 0u);
        EXPECT_EQ(ctx->Status.AreaErrorWord[1], kErrRectangle);
        SetStart(*ctx, 0);
        EXPECT_EQ(ctx->Status.ErrorStatusWord[0], kErrNothingFound);
        EXPECT_EQ(ctx->Status.StatusWord[1], 0);
        EXPECT_TRUE(RecordIsZero(ctx->InfData[1][0]));
    }
    // Mended, the same area loads: the error comes from the rectangle, not from the past. A
    // rectangle starting on the last column and row holds that one pixel.
    SetRect(*ctx, 1, {59, 39, 8192, 10240});
    ASSERT_EQ(LoadBmp(*ctx, path), 1);
    EXPECT_EQ(ctx->Settings.MemSizeX[1], 1);
    EXPECT_EQ(ctx->Settings.MemSizeY[1], 1);
    EXPECT_EQ(AreaPixels(*ctx, 1), pic.Crop(0, 59, 39, 59, 39));
    SetStart(*ctx, 0);
    EXPECT_EQ(ctx->Status.ErrorStatusWord[1], kErrNothingFound);
}

TEST_F(BmpAreas, OnePixelHighOrWidePictureIsRead) {
    for (const Picture& thin : {GreyPicture(kW, 1), GreyPicture(1, kH)}) {
        WriteBmp(path, thin, {8});
        ASSERT_EQ(LoadBmp(*ctx, path), 1);
        // BMP rows are padded to a multiple of four bytes, so in the one-pixel-wide file each
        // pixel is followed by three bytes that must not show up here.
        EXPECT_EQ(AreaPixels(*ctx, 0), thin.Channel(0));
        SetStart(*ctx, 0);
        EXPECT_EQ(ctx->Status.ErrorStatusWord[0], kErrNothingFound);
    }
}

TEST_F(BmpAreas, EveryAreaRefusedFailsTheLoadWithoutAFileError) {
    ctx->Settings.AreaNum = 2;
    // Column 100 lies beyond the last column, 59, so both areas are refused and the load returns 0
    // although the file is good.
    for (int a = 0; a < 2; ++a) SetRect(*ctx, a, {100, 0, 8192, 10240});
    EXPECT_EQ(LoadBmp(*ctx, path), 0);
    for (int a = 0; a < 2; ++a) {
        // Equality, not a bit test: a file error set beside the rectangle error would fail here.
        EXPECT_EQ(ctx->Status.AreaErrorWord[a], kErrRectangle) << a;
        EXPECT_EQ(ctx->Status.SourceWord[a], 0u) << a;
    }
}

TEST_F(BmpAreas, LoadTouchesOnlyAreasBelowAreaNumAndDisarmsTheRest) {
    ctx->Settings.AreaNum = 3;
    // This first load arms areas 0 to 2, so that the second one has something to disarm.
    ASSERT_EQ(LoadBmp(*ctx, path), 1);
    // A smaller file loaded for one area leaves areas 1 and 2 nothing to read.
    ctx->Settings.AreaNum = 1;
    SetRect(*ctx, 3, {5, 5, 5, 5});  // empty, but not this load's business
    WriteBmp(dir.Path("small.bmp"), GreyPicture(20, 10), {8});
    ASSERT_EQ(LoadBmp(*ctx, dir.Path("small.bmp")), 1);
    EXPECT_EQ(ctx->Status.AreaErrorWord[3], 0u);
    for (int a = 1; a < 4; ++a) {
        EXPECT_EQ(ctx->Status.SourceWord[a], 0u) << a;
        EXPECT_EQ(ctx->Settings.MemSizeX[a], 0) << a;
    }
    // Raising AreaNum without a new load makes SetStart run areas that hold no image. They report
    // that, and neither a file nor a rectangle error.
    ctx->Settings.AreaNum = 3;
    SetStart(*ctx, 0);
    EXPECT_EQ(ctx->Status.ErrorStatusWord[0], kErrNothingFound);
    EXPECT_EQ(ctx->Status.ErrorStatusWord[1], kErrNoImage);
    EXPECT_EQ(ctx->Status.ErrorStatusWord[2], kErrNoImage);
}

TEST_F(BmpAreas, FailedLoadLeavesNoAreaArmed) {
    ctx->Settings.AreaNum = 2;
    ASSERT_EQ(LoadBmp(*ctx, path), 1);
    // Equal top and bottom count as empty, although the ends are inclusive. That is judged before
    // clipping: {59, 39, 8192, 10240} shrinks to one pixel and is still accepted.
    SetRect(*ctx, 1, {5, 7, 9, 7});  // empty: this area reports the rectangle, not the file
    // The pixels alone need 60 * 40 = 2400 bytes, so a file of 2000 bytes must end before the last
    // row.
    Truncate(path, 2000);
    EXPECT_EQ(LoadBmp(*ctx, path), 0);
    EXPECT_EQ(ctx->Status.AreaErrorWord[0], kErrImageFile);
    EXPECT_EQ(ctx->Status.AreaErrorWord[1], kErrRectangle);
    // All four areas are checked, not just the two below AreaNum.
    for (int a = 0; a < 4; ++a) EXPECT_EQ(ctx->Status.SourceWord[a], 0u) << a;
    SetStart(*ctx, 0);
    // SetStart passes the error of the load on as the result of the area, so a caller sees the
    // cause after the start as well.
    EXPECT_EQ(ctx->Status.ErrorStatusWord[0], kErrImageFile);
    EXPECT_EQ(ctx->Status.ErrorStatusWord[1], kErrRectangle);
    EXPECT_TRUE(RecordIsZero(ctx->InfData[0][0]));

    // The next good load clears the file error.
    WriteBmp(path, pic, {8});
    SetRect(*ctx, 1, {0, 0, 8192, 10240});
    ASSERT_EQ(LoadBmp(*ctx, path), 1);
    SetStart(*ctx, 0);
    EXPECT_EQ(ctx->Status.ErrorStatusWord[0], kErrNothingFound);
    EXPECT_EQ(ctx->Status.ErrorStatusWord[1], kErrNothingFound);
}

// Files the reader must refuse, each made from a good 8-bit (or other depth) file.
struct BadFile {
    // Becomes the end of the test name, so it has to be unique and made of characters gtest
    // accepts there.
    const char* name;
    // Either writes a broken file at path or points path elsewhere, as Missing and Directory do;
    // hence the non-const reference.
    std::function<void(const std::string& dirPath, std::string& path)> make;
};

// Writes a valid file, so that a following patch or cut is the one thing wrong with it and the
// refusal can be put down to that.
void Good(std::string& path, int bits, const Picture& pic = GreyPicture(kW, kH)) {
    WriteBmp(path, pic, {bits});
}

class BmpRefused : public ::testing::TestWithParam<BadFile> {};

TEST_P(BmpRefused, FailsWithTheFileErrorAndArmsNothing) {
    TempDir dir;
    auto ctx = std::make_unique<EngineContext>();
    ctx->Settings.AreaNum = 2;
    std::string good = dir.Path("good.bmp");
    Good(good, 8);
    // The good load arms both areas first; without it, the check that nothing is armed would hold
    // even if a failed load cleaned up nothing.
    ASSERT_EQ(LoadBmp(*ctx, good), 1);

    std::string path = dir.Path("bad.bmp");
    GetParam().make(dir.Path(""), path);
    EXPECT_EQ(LoadBmp(*ctx, path), 0);
    for (int a = 0; a < 4; ++a) EXPECT_EQ(ctx->Status.SourceWord[a], 0u) << a;
    SetStart(*ctx, 0);
    for (int a = 0; a < 2; ++a) {
        EXPECT_EQ(ctx->Status.ErrorStatusWord[a], kErrImageFile) << a;
        EXPECT_TRUE(RecordIsZero(ctx->InfData[a][0])) << a;
    }
}

// PatchLe takes the byte offset, the value and its size. In the header 10 is the pixel offset, 14
// the header size, 18 the width, 22 the height, 28 the bits per pixel, 30 the compression and 46
// the colour count. Negative sizes are written as two's complement: 0xFFFFFFC4 is -60 and
// 0xFFFFFFD8 is -40, the sign that marks a top-down picture. 8193 and 10241 are one above the
// default rectangle's 8192 and 10240. Pixel offset 58 falls into the palette, which starts at 54.
INSTANTIATE_TEST_SUITE_P(
    BadFiles, BmpRefused,
    ::testing::Values(
        BadFile{"Missing", [](const std::string&, std::string& p) { p += ".none"; }},
        BadFile{"Directory", [](const std::string& d, std::string& p) { p = d; }},
        BadFile{"Empty", [](const std::string&, std::string& p) { WriteFile(p, {}); }},
        BadFile{"BadMagic", [](const std::string&, std::string& p) { Good(p, 8); PatchLe(p, 0, 0x4142, 2); }},
        BadFile{"ZeroWidth", [](const std::string&, std::string& p) { Good(p, 8); PatchLe(p, 18, 0, 4); }},
        BadFile{"HugeWidth", [](const std::string&, std::string& p) { Good(p, 8); PatchLe(p, 18, 0x7FFFFFFF, 4); }},
        BadFile{"Width8193", [](const std::string&, std::string& p) { Good(p, 8); PatchLe(p, 18, 8193, 4); }},
        BadFile{"NegativeWidth", [](const std::string&, std::string& p) { Good(p, 8); PatchLe(p, 18, 0xFFFFFFC4, 4); }},
        BadFile{"ZeroHeight", [](const std::string&, std::string& p) { Good(p, 8); PatchLe(p, 22, 0, 4); }},
        BadFile{"Height10241", [](const std::string&, std::string& p) { Good(p, 8); PatchLe(p, 22, 10241, 4); }},
        BadFile{"TopDown", [](const std::string&, std::string& p) { Good(p, 8); PatchLe(p, 22, 0xFFFFFFD8, 4); }},
        BadFile{"TwoBitsPerPixel", [](const std::string&, std::string& p) { Good(p, 8); PatchLe(p, 28, 2, 2); }},
        BadFile{"FourBitWith1000Colours",
                [](const std::string&, std::string& p) { Good(p, 4); PatchLe(p, 46, 1000, 4); }},
        BadFile{"FourBitWith17ColoursBeforeThePixels",
                [](const std::string&, std::string& p) {
                    WriteBmp(p, GreyPicture(kW, kH), {4, 40, 64});
                    // Four bits can name colours 0 to 15 only, so 17 is one too many. Patching the
                    // count after writing leaves the place of the pixels as it was.
                    PatchLe(p, 46, 17, 4);
                }},
        BadFile{"EightBitWith257Colours",
                [](const std::string&, std::string& p) { Good(p, 8); PatchLe(p, 46, 257, 4); }},
        BadFile{"Rle8", [](const std::string&, std::string& p) { Good(p, 8); PatchLe(p, 30, 1, 4); }},
        BadFile{"Rle4", [](const std::string&, std::string& p) { Good(p, 4); PatchLe(p, 30, 2, 4); }},
        BadFile{"Jpeg", [](const std::string&, std::string& p) { Good(p, 24); PatchLe(p, 30, 4, 4); }},
        BadFile{"Bitfields565",
                [](const std::string&, std::string& p) {
                    WriteBmp(p, GreyPicture(kW, kH), {16, 40, 0, true});
                    // The masks follow 14 + 40 header bytes, red at 54 and green at 58. 0xF800 is
                    // the top five bits and 0x07E0 the six below, which makes the pixels 5-6-5.
                    PatchLe(p, 54, 0xF800, 4);
                    PatchLe(p, 58, 0x07E0, 4);
                }},
        BadFile{"Bitfields24", [](const std::string&, std::string& p) { Good(p, 24); PatchLe(p, 30, 3, 4); }},
        BadFile{"Os2CoreHeader", [](const std::string&, std::string& p) { Good(p, 8); PatchLe(p, 14, 12, 4); }},
        BadFile{"HugeHeader", [](const std::string&, std::string& p) { Good(p, 8); PatchLe(p, 14, 0xFFFFFFF0, 4); }},
        BadFile{"PixelsInsidePalette", [](const std::string&, std::string& p) { Good(p, 8); PatchLe(p, 10, 58, 4); }},
        BadFile{"PixelsPastTheEnd", [](const std::string&, std::string& p) { Good(p, 24); PatchLe(p, 10, 100000, 4); }},
        BadFile{"TruncatedPixels",
                [](const std::string&, std::string& p) { Good(p, 24); Truncate(p, static_cast<long>(ReadFile(p).size()) - 1); }},
        BadFile{"TruncatedPalette", [](const std::string&, std::string& p) { Good(p, 8); Truncate(p, 300); }},
        BadFile{"ImageMagickRle8",
                [](const std::string& d, std::string& p) {
                    WritePnm(d + "g.pgm", GreyPicture(kW, kH, 64), true);
                    // An ASSERT in here leaves only the lambda: the test is marked as failed, but
                    // its body goes on to LoadBmp.
                    ASSERT_TRUE(RunTool("convert " + d + "g.pgm -type Palette BMP3:" + p));
                    // Byte 30 holds the compression, where 1 means RLE8. This makes sure the tool
                    // really compressed the file; an uncompressed one would not exercise this
                    // refusal.
                    ASSERT_EQ(ReadFile(p).at(30), 1);
                }},
        BadFile{"TruncatedHeader", [](const std::string&, std::string& p) { Good(p, 8); Truncate(p, 40); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vistrel
