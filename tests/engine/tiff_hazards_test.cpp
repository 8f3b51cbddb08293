// TIFF files the reader must refuse rather than read wrong, and the awkward but valid layouts
// it must read right.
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

// Both sizes are odd on purpose for the layouts below: 37 bilevel pixels end inside the fifth byte
// of a row, and 23 rows leave a short last strip for 4, 5 or 12 rows per strip.
constexpr int kW = 37;
constexpr int kH = 23;

const Picture& Grey() {
    static const Picture p = GreyPicture(kW, kH);
    return p;
}

TiffPage GreyPage() {
    TiffPage pg;
    pg.Width = kW;
    pg.Height = kH;
    pg.Rows = GreyRows(Grey());
    return pg;
}

TiffPage PalettePage() {
    TiffPage pg = GreyPage();
    pg.Photometric = 3;
    // Photometric 3 makes the samples indexes into the colour map, so the rows and ColorMap have
    // to come from the same call.
    pg.Rows = PaletteRows(Grey(), pg.ColorMap);
    return pg;
}

// A Group 4 page of the bilevel picture, its strip taken from a file ImageMagick wrote.
TiffPage Group4Page(const TempDir& dir, const Picture& p) {
    WritePnm(dir.Path("g4.pgm"), p, true);
    EXPECT_TRUE(RunTool("convert " + dir.Path("g4.pgm") + " -compress Group4 " + dir.Path("g4.tif")));
    // The tags are set by hand to describe the strip taken from the converted file: one bit per
    // pixel, Group 4 coding and photometric 0, where white is zero. A mismatch would decode to a
    // wrong or inverted picture.
    TiffPage pg;
    pg.Width = p.Width;
    pg.Height = p.Height;
    pg.Bits = 1;
    pg.Photometric = 0;
    pg.Compression = 4;
    pg.Rows = CompressedStrip(dir.Path("g4.tif"));
    EXPECT_FALSE(pg.Rows.empty());
    return pg;
}

// An LZW page (no predictor) of the grey picture, its strip compressed by tiffcp.
TiffPage LzwPage(const TempDir& dir) {
    WriteTiff(dir.Path("plain.tif"), {GreyPage()});
    EXPECT_TRUE(RunTool("tiffcp -c lzw " + dir.Path("plain.tif") + " " + dir.Path("lzw.tif")));
    TiffPage pg = GreyPage();
    // Compression 5 is LZW. The other tags stay those of GreyPage, which is also the page tiffcp
    // compressed.
    pg.Compression = 5;
    pg.Rows = CompressedStrip(dir.Path("lzw.tif"));
    EXPECT_FALSE(pg.Rows.empty());
    return pg;
}

// One case: `make` writes the bad file into the test's directory when the test runs and returns
// its path. Pages count from 1, and `name` becomes part of the test name, so it must be unique and
// alphanumeric.
struct Refused {
    const char* name;
    std::function<std::string(const TempDir&)> make;
    int pageNo = 1;
};

// Reuses one file name, so a second call in the same directory replaces the first file. It differs
// from good.tif, which the refusal test loads beforehand.
std::string Write(const TempDir& dir, std::vector<TiffPage> pages, const TiffOptions& o = {}) {
    WriteTiff(dir.Path("bad.tif"), pages, o);
    return dir.Path("bad.tif");
}

// Starts from a valid grey page, so the change made by the callback is the reason for the refusal.
std::string Modified(const TempDir& dir, const std::function<void(TiffPage&)>& change) {
    TiffPage pg = GreyPage();
    change(pg);
    return Write(dir, {pg});
}

// Overwrites bytes of a finished file at an absolute offset, low byte first. In the header, offset
// 0 is the byte order mark, 2 the version and 4 the offset of the first directory.
std::string Patched(const TempDir& dir, long offset, uint32_t value, int bytes) {
    const std::string path = Write(dir, {GreyPage()});
    PatchLe(path, offset, value, bytes);
    return path;
}

// The parts are joined unquoted, so `source` may also be several arguments, such as a size and a
// generated gradient.
std::string Converted(const TempDir& dir, const std::string& source, const std::string& options) {
    EXPECT_TRUE(RunTool("convert " + source + " " + options + " " + dir.Path("bad.tif")));
    return dir.Path("bad.tif");
}

class TiffRefused : public ::testing::TestWithParam<Refused> {};

// Each bad file is loaded after a good palette page, so that nothing of that page (its colour
// map, photometric, samples) can stand in for what the bad file lacks.
TEST_P(TiffRefused, FailsWithTheFileErrorAndArmsNothing) {
    TempDir dir;
    auto ctx = std::make_unique<EngineContext>();
    // With two areas in use, the refused file must be reported by both of them after the start.
    ctx->Settings.AreaNum = 2;
    WriteTiff(dir.Path("good.tif"), {PalettePage()});
    ASSERT_EQ(LoadTiff(*ctx, dir.Path("good.tif")), 1);
    ASSERT_EQ(AreaPixels(*ctx, 0), Grey().Channel(0));

    const Refused& c = GetParam();
    EXPECT_EQ(LoadTiff(*ctx, c.make(dir), c.pageNo), 0);
    // The good load had marked its source as present, so zero here shows that the refused load
    // took this back.
    for (int a = 0; a < 4; ++a) EXPECT_EQ(ctx->Status.SourceWord[a], 0u) << a;
    SetStart(*ctx, 0);
    for (int a = 0; a < 2; ++a) EXPECT_EQ(ctx->Status.ErrorStatusWord[a], kErrImageFile) << a;
}

INSTANTIATE_TEST_SUITE_P(
    BadFiles, TiffRefused,
    ::testing::Values(
        // Header and directory chain.
        Refused{"ByteOrderMixed", [](auto& d) { return Patched(d, 0, 'I' | 'M' << 8, 2); }},
        Refused{"LittleEndianWithBigEndianVersion", [](auto& d) { return Patched(d, 2, 0x2A00, 2); }},
        Refused{"BigTiffVersion", [](auto& d) { return Patched(d, 2, 43, 2); }},
        Refused{"FirstDirectoryPastTheEnd", [](auto& d) { return Patched(d, 4, 0xFFFFFF00, 4); }},
        Refused{"EntriesPastTheEnd",
                [](auto& d) {
                    const std::string path = Write(d, {GreyPage()});
                    // A directory opens with a two-byte entry count. 65535 entries of 12 bytes
                    // need 786420 bytes, far more than this file with its 851 pixels has.
                    PatchLe(path, FirstDirectory(path), 0xFFFF, 2);
                    return path;
                }},
        Refused{"NoSecondPage", [](auto& d) { return Write(d, {GreyPage()}); }, 2},
        Refused{"LoopingChain",
                [](auto& d) {
                    // The last directory links onward where the chain would normally end with a
                    // zero offset. Page 3 of two could then be reached only by going round, so
                    // following links without a check would find a page that does not exist.
                    TiffOptions loop;
                    loop.LastLinksTo = true;
                    return Write(d, {GreyPage(), GreyPage()}, loop);
                },
                3},
        Refused{"DirectoryLinkedToItself",
                [](auto& d) {
                    TiffOptions loop;
                    loop.LastLinksTo = true;
                    return Write(d, {GreyPage()}, loop);
                },
                2},
        // Sizes.
        Refused{"ZeroWidth", [](auto& d) { return Modified(d, [](TiffPage& p) { p.Width = 0; }); }},
        Refused{"Width8193", [](auto& d) { return Modified(d, [](TiffPage& p) { p.Width = 8193; }); }},
        Refused{"Height10241", [](auto& d) { return Modified(d, [](TiffPage& p) { p.Height = 10241; }); }},
        // Required tags.
        Refused{"NoCompression", [](auto& d) { return Modified(d, [](TiffPage& p) { p.Omit = {259}; }); }},
        Refused{"NoPhotometric", [](auto& d) { return Modified(d, [](TiffPage& p) { p.Omit = {262}; }); }},
        Refused{"NoStripOffsets", [](auto& d) { return Modified(d, [](TiffPage& p) { p.Omit = {273}; }); }},
        Refused{"PaletteWithoutColorMap",
                [](auto& d) { return Modified(d, [](TiffPage& p) { p.Photometric = 3; }); }},
        // Colour map bounds: exactly 3 x 256 16-bit values, inside the file.
        Refused{"ColorMapOfSixteenColours",
                [](auto& d) {
                    TiffPage pg = PalettePage();
                    // 48 values are 3 x 16, too few for 8-bit indexes.
                    pg.ColorMap.resize(48);
                    return Write(d, {pg});
                }},
        Refused{"ColorMapTooLong",
                [](auto& d) {
                    TiffPage pg = PalettePage();
                    pg.ColorMap.resize(3 * 512);
                    return Write(d, {pg});
                }},
        Refused{"ColorMapPastTheEnd",
                [](auto& d) {
                    TiffPage pg = PalettePage();
                    pg.Override = {{320, 0xFFFFF000}};
                    return Write(d, {pg});
                }},
        // Layouts that would be read wrong.
        Refused{"SixteenBitGrey",
                [](auto& d) {
                    return Modified(d, [](TiffPage& p) {
                        // The rows grow with the sample size, here to 1702 bytes, so that the
                        // strip is long enough and the depth itself has to cause the refusal. The
                        // multi-sample cases below do the same.
                        p.Bits = 16;
                        p.Rows.resize(2 * kW * kH);
                    });
                }},
        Refused{"FourBitGrey", [](auto& d) { return Modified(d, [](TiffPage& p) { p.Bits = 4; }); }},
        Refused{"Rgba",
                [](auto& d) {
                    return Modified(d, [](TiffPage& p) {
                        p.Photometric = 2;
                        p.Samples = 4;
                        p.Rows.resize(4 * kW * kH);
                    });
                }},
        Refused{"RgbSeparatePlanes",
                [](auto& d) {
                    return Modified(d, [](TiffPage& p) {
                        p.Photometric = 2;
                        p.Samples = 3;
                        p.Planar = 2;
                        p.Rows.resize(3 * kW * kH);
                    });
                }},
        Refused{"Cmyk",
                [](auto& d) {
                    return Modified(d, [](TiffPage& p) {
                        p.Photometric = 5;
                        p.Samples = 4;
                        p.Rows.resize(4 * kW * kH);
                    });
                }},
        Refused{"Group4EightBit",
                [](auto& d) { return Modified(d, [](TiffPage& p) { p.Compression = 4; }); }},
        Refused{"ModifiedHuffman",
                [](auto& d) { return Modified(d, [](TiffPage& p) { p.Compression = 2; }); }},
        Refused{"Jpeg", [](auto& d) { return Modified(d, [](TiffPage& p) { p.Compression = 7; }); }},
        Refused{"PackBits",
                [](auto& d) {
                    WritePnm(d.Path("p.pgm"), Grey(), true);
                    return Converted(d, d.Path("p.pgm"), "-compress RLE");
                }},
        Refused{"Deflate",
                [](auto& d) {
                    WritePnm(d.Path("p.pgm"), Grey(), true);
                    return Converted(d, d.Path("p.pgm"), "-compress Zip");
                }},
        Refused{"SixteenBitRgbFromConvert",
                [](auto& d) {
                    return Converted(d, "-size 20x10 gradient:red-blue", "-depth 16 -compress none");
                }},
        // Strips: offsets and sizes inside the file, one offset per strip.
        Refused{"StripPastTheEnd",
                [](auto& d) { return Modified(d, [](TiffPage& p) {
                                  // This offset plus the page's 851 bytes wraps in 32 bits to 595,
                                  // which would look like a place inside the file. The bounds
                                  // check has to hold without relying on such a sum.
                                  p.Override = {{273, 0xFFFFFF00}};
                              }); }},
        Refused{"StripRunsPastTheEnd",
                [](auto& d) {
                    // The first write only serves to learn where the directory lies. The second
                    // file has the same layout, so its strip starts inside the file, at the
                    // directory, but runs beyond the end.
                    const uint32_t dir = FirstDirectory(Write(d, {GreyPage()}));
                    return Modified(d, [&](TiffPage& p) { p.Override = {{273, dir}}; });
                }},
        Refused{"RowsPerStripZero",
                [](auto& d) {
                    return Modified(d, [](TiffPage& p) {
                        // The writer lays the page out with a real strip height; the override then
                        // changes just the stored tag. Zero would leave the strip count as a
                        // division by zero.
                        p.RowsPerStrip = kH;
                        p.Override = {{278, 0}};
                    });
                }},
        Refused{"FewerStripOffsetsThanStrips",
                [](auto& d) {
                    return Modified(d, [](TiffPage& p) {
                        p.RowsPerStrip = 5;
                        // The page is written with five strips of up to 5 rows, but the tag claims
                        // 2 rows each. That calls for 12 offsets where five exist.
                        p.Override = {{278, 2}};
                    });
                }},
        // Through libtiff: the directory must be the page's, and libtiff must see its size.
        Refused{"LibtiffCannotReadTheDirectory",
                [](auto& d) {
                    // libtiff refuses a directory of this many entries and stays on page 1,
                    // which it would decode in place of page 2; this reader skips them.
                    TiffPage second = Group4Page(d, BilevelPicture(kW, kH));
                    // Each entry has a private tag, type BYTE, count 1 and value 0. Together they
                    // take 60000 bytes that are really in the file, so the directory is long but
                    // not cut off.
                    second.Extra.assign(5000, {65000, 1, 1, 0});
                    // Both pages hold the same picture, so decoding page 1 by mistake would not
                    // show in the pixels. The load has to be refused instead.
                    return Write(d, {Group4Page(d, BilevelPicture(kW, kH)), second});
                },
                2},
        Refused{"LibtiffSeesAnotherWidth",
                [](auto& d) {
                    TiffPage pg = LzwPage(d);
                    // The fields are tag, type LONG, count and value, so the directory names both
                    // 37 and 41 as its width.
                    pg.Extra = {{256, 4, 1, kW + 4}};  // a second width: libtiff keeps the first
                    return Write(d, {pg});
                }}),
    [](const auto& info) { return std::string(info.param.name); });

// Valid layouts the reader must follow exactly.
struct Accepted {
    const char* name;
    std::function<TiffPage()> page;
};

class TiffStrips : public ::testing::TestWithParam<Accepted> {};

TEST_P(TiffStrips, AreReadByTheirOffsets) {
    TempDir dir;
    WriteTiff(dir.Path("s.tif"), {GetParam().page()});
    auto ctx = std::make_unique<EngineContext>();
    ASSERT_EQ(LoadTiff(*ctx, dir.Path("s.tif")), 1);
    EXPECT_EQ(AreaPixels(*ctx, 0), Grey().Channel(0));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, TiffStrips,
    ::testing::Values(
        // Two SHORT offsets fit the value field and are stored there.
        Accepted{"TwoShortOffsetsInline",
                 [] {
                     TiffPage pg = GreyPage();
                     // 23 rows make strips of 12 and 11, and two 2-byte offsets just fill the
                     // 4-byte value field.
                     pg.RowsPerStrip = 12;
                     pg.ShortStripOffsets = true;
                     return pg;
                 }},
        Accepted{"ShortOffsetsElsewhere",
                 [] {
                     TiffPage pg = GreyPage();
                     // Six strips need 12 bytes of offsets, so the value field holds the position
                     // of the list instead.
                     pg.RowsPerStrip = 4;
                     pg.ShortStripOffsets = true;
                     return pg;
                 }},
        // Strips stored last first with bytes between them: only RowsPerStrip and the offsets find them.
        Accepted{"StripsOutOfOrder",
                 [] {
                     TiffPage pg = GreyPage();
                     pg.RowsPerStrip = 5;
                     pg.StripsLastFirst = true;
                     return pg;
                 }},
        Accepted{"RowsPerStripBeyondTheHeight",
                 [] {
                     TiffPage pg = GreyPage();
                     // One strip holds the whole picture, and reading must stop at row 23 rather
                     // than at 1000.
                     pg.RowsPerStrip = 1000;
                     return pg;
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TiffState, CcittPageWithoutSamplesPerPixelFollowingAnRgbPage) {
    TempDir dir;
    auto ctx = std::make_unique<EngineContext>();
    TiffPage rgb;
    rgb.Width = 15;
    rgb.Height = 13;
    rgb.Photometric = 2;
    rgb.Samples = 3;
    rgb.Rows = RgbRows(ColourPicture(15, 13));
    WriteTiff(dir.Path("rgb.tif"), {rgb});
    ASSERT_EQ(LoadTiff(*ctx, dir.Path("rgb.tif")), 1);

    const Picture bilevel = BilevelPicture(kW, kH);
    TiffPage g4 = Group4Page(dir, bilevel);
    // Without tag 277 the sample count defaults to 1. The 3 from the RGB page loaded just before
    // must not carry over.
    g4.Omit = {277};
    WriteTiff(dir.Path("g4-nospp.tif"), {g4});
    ASSERT_EQ(LoadTiff(*ctx, dir.Path("g4-nospp.tif")), 1);
    EXPECT_EQ(AreaPixels(*ctx, 0), bilevel.Channel(0));
    EXPECT_EQ(ctx->Run.GreyLevelFlag, 0);
}

TEST(TiffState, LibtiffPagesAreTheReadersPages) {
    // The same size on both pages: only the directory tells them apart.
    TempDir dir;
    const Picture first = BilevelPicture(kW, kH);
    Picture second = first;
    for (auto& v : second.Rgb) v = static_cast<uint8_t>(255 - v);
    // Both calls use the same temporary file names. That works because a braced list is evaluated
    // left to right and each page has taken its strip before the next call overwrites the files.
    WriteTiff(dir.Path("two.tif"), {Group4Page(dir, first), Group4Page(dir, second)});
    auto ctx = std::make_unique<EngineContext>();
    ASSERT_EQ(LoadTiff(*ctx, dir.Path("two.tif"), 2), 1);
    EXPECT_EQ(AreaPixels(*ctx, 0), second.Channel(0));
    ASSERT_EQ(LoadTiff(*ctx, dir.Path("two.tif"), 1), 1);
    EXPECT_EQ(AreaPixels(*ctx, 0), first.Channel(0));
}

}  // namespace
}  // namespace vistrel
