// TIFF input: the same picture through every page kind gives the grey buffer of its BMP,
// channels and inversion per area, pages by number and the page scan of PageNo 0.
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

// At one bit a pixel 37 columns fill four bytes and five bits of a fifth, and 23 rows cut into
// strips of 4 (TiffcpGroup4Strips) leave a last strip of 3 rows. Sizes divisible by 8 and 4 would
// no longer cover part-filled bytes and strips.
constexpr int kW = 37;
constexpr int kH = 23;

// The photometric number is TIFF's own: 0 white is zero, 1 black is zero, 2 RGB, 3 palette. The
// rows must already be packed for that number and bit depth, as nothing here converts them.
// Samples, ColorMap and FillOrder keep their defaults until the caller sets them.
TiffPage PageOf(const Picture& p, int photometric, int bits, std::vector<uint8_t> rows) {
    TiffPage pg;
    pg.Width = p.Width;
    pg.Height = p.Height;
    pg.Photometric = photometric;
    pg.Bits = bits;
    pg.Rows = std::move(rows);
    return pg;
}

TiffPage GreyPage(const Picture& p) {
    return PageOf(p, 1, 8, GreyRows(p));
}
// One flag picks both the photometric number and the packing of the rows. The two have to agree,
// or the page would show the negative of the picture.
TiffPage BitPage(const Picture& p, bool whiteIsZero) {
    return PageOf(p, whiteIsZero ? 0 : 1, 1, BitRows(p, whiteIsZero));
}

// What a BMP of the picture loads as, with the same area settings.
std::vector<std::vector<uint8_t>> BmpAreas(const TempDir& dir, const Picture& p, int bits,
                                           const std::function<void(EngineContext&)>& settings) {
    auto ctx = std::make_unique<EngineContext>();
    // The settings go in before the load, as the tests do for the TIFF, so both loads run under
    // the same conditions and AreaNum is known when the areas are collected.
    settings(*ctx);
    WriteBmp(dir.Path("same.bmp"), p, {bits});
    // A gtest ASSERT can only be used in a function returning void, so a failed load is recorded
    // here and the function still returns what the areas hold.
    EXPECT_EQ(LoadBmp(*ctx, dir.Path("same.bmp")), 1);
    std::vector<std::vector<uint8_t>> areas;
    for (int a = 0; a < ctx->Settings.AreaNum; ++a) areas.push_back(AreaPixels(*ctx, a));
    return areas;
}

// The options stand between source and output, so ImageMagick applies them to the picture it has
// just read. File names are fixed: a second call with the same directory replaces conv.tif.
std::string Convert(const TempDir& dir, const Picture& p, bool grey, const std::string& options) {
    const std::string src = dir.Path(grey ? "src.pgm" : "src.ppm"), out = dir.Path("conv.tif");
    WritePnm(src, p, grey);
    EXPECT_TRUE(RunTool("convert " + src + " " + options + " " + out)) << options;
    return out;
}

// The page's tags come from WriteTiff and its compression from libtiff's tool, which rewrites
// plain.tif into cp.tif. This gives encodings of pages whose layout the test chose itself.
std::string Tiffcp(const TempDir& dir, const std::vector<TiffPage>& pages, const std::string& options) {
    WriteTiff(dir.Path("plain.tif"), pages);
    const std::string out = dir.Path("cp.tif");
    EXPECT_TRUE(RunTool("tiffcp " + options + " " + dir.Path("plain.tif") + " " + out)) << options;
    return out;
}

// Each call replaces w.tif in the directory, so a returned path holds only the pages written last.
// LoopingDirectoryChainEndsTheScan opens the file again under this name.
std::string Write(const TempDir& dir, const std::vector<TiffPage>& pages, const TiffOptions& o = {}) {
    WriteTiff(dir.Path("w.tif"), pages, o);
    return dir.Path("w.tif");
}

// make writes the TIFF into the directory and returns its path. bilevel decides three things
// together: the picture drawn, the depth of the BMP compared with, and the GreyLevelFlag expected
// after the load.
struct PageCase {
    const char* name;
    bool bilevel;
    std::function<std::string(const TempDir&, const Picture&)> make;
};

class TiffPageKinds : public ::testing::TestWithParam<PageCase> {};

TEST_P(TiffPageKinds, GiveTheGreyBufferOfTheirBmp) {
    const PageCase& c = GetParam();
    TempDir dir;
    const Picture pic = c.bilevel ? BilevelPicture(kW, kH) : GreyPicture(kW, kH);
    auto settings = [](EngineContext& ctx) {
        // Area 0 stays plain and area 1 is reversed, so one load shows that the inversion is
        // applied per area and not to the whole image.
        ctx.Settings.AreaNum = 2;
        ctx.Settings.ReverseBW[1] = 1;
    };
    const auto bmp = BmpAreas(dir, pic, c.bilevel ? 1 : 8, settings);
    // The BMP is checked against the picture before it serves as the reference. Otherwise a fault
    // shared by both loaders would make them agree and pass.
    ASSERT_EQ(bmp[0], pic.Channel(0));

    const std::string path = c.make(dir, pic);
    auto ctx = std::make_unique<EngineContext>();
    settings(*ctx);
    ASSERT_EQ(LoadTiff(*ctx, path), 1);
    EXPECT_EQ(ctx->Settings.MemSizeX[0], kW);
    EXPECT_EQ(ctx->Settings.MemSizeY[0], kH);
    EXPECT_EQ(AreaPixels(*ctx, 0), bmp[0]);
    EXPECT_EQ(AreaPixels(*ctx, 1), bmp[1]);
    // The flag tells one-bit pages from the rest: 8-bit and 16-bit pages both give 1, whatever
    // their compression.
    EXPECT_EQ(ctx->Run.GreyLevelFlag, c.bilevel ? 0 : 1);
    // LoadTiff got no page number here, and the first page is the one reported.
    EXPECT_EQ(ctx->Run.CurrentPage, 1);
    EXPECT_EQ(ctx->Status.SourceWord[0], kSrcComplete);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TiffPageKinds,
    ::testing::Values(
        PageCase{"ConvertUncompressed", false,
                 [](auto& d, auto& p) { return Convert(d, p, true, "-compress none"); }},
        PageCase{"ConvertLzwPredictor", false,
                 [](auto& d, auto& p) { return Convert(d, p, true, "-compress LZW"); }},
        PageCase{"WriterLittleEndian", false, [](auto& d, auto& p) { return Write(d, {GreyPage(p)}); }},
        PageCase{"WriterBigEndian", false, [](auto& d, auto& p) { return Write(d, {GreyPage(p)}, {true}); }},
        PageCase{"TiffcpLzw", false, [](auto& d, auto& p) { return Tiffcp(d, {GreyPage(p)}, "-c lzw"); }},
        PageCase{"ConvertLzw16Bit", false,
                 [](auto& d, auto& p) { return Convert(d, p, true, "-depth 16 -compress LZW"); }},
        // A 16-bit grey PNG with alpha becomes a 16-bit grey page with an alpha sample.
        PageCase{"ConvertLzw16BitGreyAlphaFromPng", false,
                 [](auto& d, auto& p) {
                     WritePnm(d.Path("src.pgm"), p, true);
                     // The PNG64: prefix makes ImageMagick write 16 bits a channel with alpha.
                     EXPECT_TRUE(RunTool("convert " + d.Path("src.pgm") + " -depth 16 -alpha on PNG64:" +
                                         d.Path("in.png")));
                     // The second run names neither depth nor alpha: both come from the PNG, which
                     // is the route this case is about.
                     EXPECT_TRUE(RunTool("convert " + d.Path("in.png") + " -compress LZW " + d.Path("out.tif")));
                     return d.Path("out.tif");
                 }},
        PageCase{"Convert1Bit", true,
                 [](auto& d, auto& p) { return Convert(d, p, true, "-depth 1 -compress none"); }},
        PageCase{"ConvertGroup4", true,
                 [](auto& d, auto& p) { return Convert(d, p, true, "-compress Group4"); }},
        PageCase{"ConvertGroup3", true,
                 [](auto& d, auto& p) { return Convert(d, p, true, "-compress Fax"); }},
        PageCase{"ConvertGroup4MinIsBlack", true,
                 [](auto& d, auto& p) {
                     // The define asks for black as the minimum value, so the Group 4 data comes
                     // with the other polarity from the plain ConvertGroup4 case while the picture
                     // stays the same.
                     return Convert(d, p, true, "-compress Group4 -define quantum:polarity=min-is-black");
                 }},
        PageCase{"ConvertLzw1Bit", true,
                 [](auto& d, auto& p) { return Convert(d, p, true, "-depth 1 -compress LZW"); }},
        PageCase{"WriterWhiteIsZero", true, [](auto& d, auto& p) { return Write(d, {BitPage(p, true)}); }},
        PageCase{"WriterBlackIsZeroBigEndian", true,
                 [](auto& d, auto& p) { return Write(d, {BitPage(p, false)}, {true}); }},
        PageCase{"WriterLsbFirst", true,
                 [](auto& d, auto& p) {
                     // With white as zero, a row starting with one black pixel and seven white
                     // ones begins with byte 0x01 here instead of 0x80. The bit order of the rows
                     // and FillOrder 2 must change together, or each group of eight pixels would
                     // come out mirrored.
                     TiffPage pg = PageOf(p, 0, 1, BitRows(p, true, true));
                     pg.FillOrder = 2;
                     return Write(d, {pg});
                 }},
        PageCase{"TiffcpGroup3TwoD", true,
                 [](auto& d, auto& p) { return Tiffcp(d, {BitPage(p, true)}, "-c g3:2d"); }},
        PageCase{"TiffcpGroup4Strips", true,
                 [](auto& d, auto& p) { return Tiffcp(d, {BitPage(p, false)}, "-c g4 -r 4"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TiffInput, ZintSymbolMatchesItsBmp) {
    TempDir dir;
    ASSERT_TRUE(RunTool("zint -b 58 -d VISTREL -o " + dir.Path("s.bmp")));
    // zint picks the output format from the file extension, so the two commands draw the same
    // symbol and differ only in the container.
    ASSERT_TRUE(RunTool("zint -b 58 -d VISTREL -o " + dir.Path("s.tif")));
    auto bmp = std::make_unique<EngineContext>();
    auto tif = std::make_unique<EngineContext>();
    ASSERT_EQ(LoadBmp(*bmp, dir.Path("s.bmp")), 1);
    ASSERT_EQ(LoadTiff(*tif, dir.Path("s.tif")), 1);
    // The symbol's size is not fixed by the test, so the BMP load supplies the expected width as
    // well as the pixels.
    EXPECT_EQ(tif->Settings.MemSizeX[0], bmp->Settings.MemSizeX[0]);
    EXPECT_EQ(AreaPixels(*tif, 0), AreaPixels(*bmp, 0));
}

struct ColourCase {
    const char* name;
    std::function<std::string(const TempDir&, const Picture&)> make;
};

TiffPage PalettePage(const Picture& p) {
    std::vector<uint16_t> map;
    // PaletteRows fills map while it builds the index rows, so this call has to come before the
    // map is copied into the page.
    TiffPage pg = PageOf(p, 3, 8, PaletteRows(p, map));
    pg.ColorMap = map;
    return pg;
}

TiffPage RgbPage(const Picture& p) {
    TiffPage pg = PageOf(p, 2, 8, RgbRows(p));
    // Each pixel takes three bytes in the rows, so the 15-pixel picture used below has rows of 45
    // bytes. Samples has to say so for the row length to fit.
    pg.Samples = 3;
    return pg;
}

class TiffColourPages : public ::testing::TestWithParam<ColourCase> {};

TEST_P(TiffColourPages, EachAreaTakesItsSelectRgbChannel) {
    TempDir dir;
    const Picture pic = ColourPicture(15, 13);  // its colours fit a palette
    auto ctx = std::make_unique<EngineContext>();
    ctx->Settings.AreaNum = 4;
    // Areas 0, 1 and 2 take channels 0, 1 and 2 of the same page, so mixed-up channels show as a
    // mismatch in the area concerned.
    for (int a = 0; a < 3; ++a) ctx->Settings.SelectRGB[a] = a;
    // Area 3 takes channel 1 again, now reversed. Compared with area 1, it shows that channel
    // choice and inversion are independent and both belong to the area.
    ctx->Settings.SelectRGB[3] = 1;
    ctx->Settings.ReverseBW[3] = 1;
    ASSERT_EQ(LoadTiff(*ctx, GetParam().make(dir, pic)), 1);
    for (int a = 0; a < 3; ++a) EXPECT_EQ(AreaPixels(*ctx, a), pic.Channel(a)) << "channel " << a;
    EXPECT_EQ(AreaPixels(*ctx, 3), pic.Channel(1, true));
    // Colour pages, palette ones included, are handed on as grey levels and not as bilevel data.
    EXPECT_EQ(ctx->Run.GreyLevelFlag, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TiffColourPages,
    ::testing::Values(
        ColourCase{"WriterRgb", [](auto& d, auto& p) { return Write(d, {RgbPage(p)}); }},
        ColourCase{"WriterRgbBigEndian", [](auto& d, auto& p) { return Write(d, {RgbPage(p)}, {true}); }},
        ColourCase{"ConvertRgb",
                   [](auto& d, auto& p) { return Convert(d, p, false, "-depth 8 -compress none"); }},
        ColourCase{"ConvertLzwRgb",
                   [](auto& d, auto& p) { return Convert(d, p, false, "-depth 8 -compress LZW"); }},
        ColourCase{"ConvertLzwRgba",
                   [](auto& d, auto& p) { return Convert(d, p, false, "-depth 8 -alpha on -compress LZW"); }},
        ColourCase{"ConvertLzw16BitRgb",
                   [](auto& d, auto& p) { return Convert(d, p, false, "-depth 16 -compress LZW"); }},
        ColourCase{"ConvertPalette",
                   [](auto& d, auto& p) { return Convert(d, p, false, "-type Palette -compress none"); }},
        // The colour-map values' low bytes differ from the high ones: only value >> 8 is right.
        ColourCase{"WriterPalette", [](auto& d, auto& p) { return Write(d, {PalettePage(p)}); }},
        ColourCase{"WriterPaletteBigEndian",
                   [](auto& d, auto& p) { return Write(d, {PalettePage(p)}, {true}); }},
        ColourCase{"TiffcpLzwPalette",
                   [](auto& d, auto& p) { return Tiffcp(d, {PalettePage(p)}, "-c lzw"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TiffInput, WhiteIsZeroGreysAreInvertedUnlessReverseBwIsSet) {
    TempDir dir;
    const Picture pic = GreyPicture(kW, kH);
    TiffPage pg = GreyPage(pic);
    // Only the tag changes; the bytes stay those of a black-is-zero page. A stored 0 now means
    // white, so the load gives the negative of the picture.
    pg.Photometric = 0;
    auto ctx = std::make_unique<EngineContext>();
    ctx->Settings.AreaNum = 2;
    ctx->Settings.ReverseBW[1] = 1;
    ASSERT_EQ(LoadTiff(*ctx, Write(dir, {pg})), 1);
    EXPECT_EQ(AreaPixels(*ctx, 0), pic.Channel(0, true));
    // The inversion for white-is-zero and the one for ReverseBW cancel out: a stored 0 becomes 255
    // and then 0 again, which is the original picture.
    EXPECT_EQ(AreaPixels(*ctx, 1), pic.Channel(0));
}

// A TIFF load checks the rectangles of all four areas, a BMP load only those below
// AreaNum: an empty rectangle of area 2 is marked, a mended one of area 3 unmarked.
TEST(TiffInput, LoadChecksTheRectanglesOfAllFourAreas) {
    TempDir dir;
    const Picture pic = GreyPicture(kW, kH);
    WriteBmp(dir.Path("same.bmp"), pic, {8});
    const std::string tif = Write(dir, {GreyPage(pic)});
    for (const bool tiff : {true, false}) {
        auto ctx = std::make_unique<EngineContext>();
        ctx->Settings.AreaNum = 1;
        // An end line equal to the start line leaves area 2 without any lines. It lies above
        // AreaNum, so only a load that checks all four rectangles can notice.
        ctx->Settings.DcdEndLinPos[2] = ctx->Settings.DcdStrLinPos[2];
        // The error is planted on a rectangle that is in order, so a load that checks area 3 has
        // something to clear and one that skips it leaves the mark.
        ctx->Status.AreaErrorWord[3] = kErrRectangle;
        ASSERT_EQ(tiff ? LoadTiff(*ctx, tif) : LoadBmp(*ctx, dir.Path("same.bmp")), 1);
        EXPECT_EQ(ctx->Status.AreaErrorWord[2], tiff ? kErrRectangle : 0u) << tiff;
        EXPECT_EQ(ctx->Status.AreaErrorWord[3], tiff ? 0u : kErrRectangle) << tiff;
        EXPECT_EQ(ctx->Status.SourceWord[2], 0u) << "only areas below AreaNum are armed";
    }
}

// Three pages of different sizes and kinds: uncompressed grey, Group 4, LZW.
class TiffPages : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, and path is built from dir, so dir
    // has to stay above it.
    TempDir dir;
    // The widths 20, 30 and 25 all differ, so a wrong page already shows in MemSizeX.
    Picture pages[3] = {GreyPicture(20, 10), BilevelPicture(30, 12), GreyPicture(25, 14, 64)};
    std::string path = dir.Path("three.tif");
    std::unique_ptr<EngineContext> ctx = std::make_unique<EngineContext>();

    void SetUp() override {
        const char* options[3] = {"-compress none", "-compress Group4", "-compress LZW"};
        std::string inputs;
        for (int i = 0; i < 3; ++i) {
            // p.pgm is overwritten on each pass. That works because convert has already turned it
            // into its own page file before the next picture is written.
            WritePnm(dir.Path("p.pgm"), pages[i], true);
            const std::string page = dir.Path("page" + std::to_string(i) + ".tif");
            // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a
            // missing or incomplete file.
            ASSERT_TRUE(RunTool("convert " + dir.Path("p.pgm") + " " + options[i] + " " + page));
            // The trailing space also separates the last input from path, which tiffcp takes as
            // its output because it comes last.
            inputs += page + " ";
        }
        ASSERT_TRUE(RunTool("tiffcp " + inputs + path));
    }
};

TEST_F(TiffPages, PageNoNamesThePageRead) {
    for (int n = 1; n <= 3; ++n) {
        // The same context takes one load after another, so size, page number and pixels must each
        // be replaced and not left over from the page before.
        ASSERT_EQ(LoadTiff(*ctx, path, n), 1) << n;
        EXPECT_EQ(ctx->Run.CurrentPage, n);
        EXPECT_EQ(ctx->Settings.MemSizeX[0], pages[n - 1].Width);
        EXPECT_EQ(AreaPixels(*ctx, 0), pages[n - 1].Channel(0)) << n;
    }
    // PageNo 0 loads page 1 at first. Going on to later pages is left to SetStart, as the
    // TiffPageScan tests show.
    ASSERT_EQ(LoadTiff(*ctx, path, 0), 1);
    EXPECT_EQ(ctx->Run.CurrentPage, 1);
    EXPECT_EQ(AreaPixels(*ctx, 0), pages[0].Channel(0));
}

TEST_F(TiffPages, PagePastTheLastFailsAndArmsNothing) {
    // A good load comes first, so the zero SourceWord below proves that the failed load disarmed
    // the area and did not just leave it untouched.
    ASSERT_EQ(LoadTiff(*ctx, path, 2), 1);
    EXPECT_EQ(LoadTiff(*ctx, path, 4), 0);
    EXPECT_EQ(ctx->Status.SourceWord[0], 0u);
    SetStart(*ctx, 0);
    // The start after a failed load reports the file error, and does not read page 2, which was
    // loaded before.
    EXPECT_EQ(ctx->Status.ErrorStatusWord[0], kErrImageFile);
}

// Test readers for the page scan: a "symbol" is a page whose first pixel is black.
int OneCandidate(EngineContext&) {
    return 1;
}
int DecodeBlackPage(EngineContext& ctx, int, int, int, int) {
    // Only a first pixel of exactly 0 counts as a symbol. The greys 128, 200 and 255 used below
    // all give -1, so those pages send the scan onward.
    if (ctx.Source.AreaImage[0] != 0) return -1;
    (*ctx.Source.WorkRecord)[11] = 1;
    return 0;
}

class TiffPageScan : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<EngineContext> ctx = std::make_unique<EngineContext>();
    void SetUp() override {
        // Both reader hooks are replaced, so the result of a scan depends on the grey of each page
        // and not on real symbol decoding.
        ctx->Readers.QrResetAndFindFinders = OneCandidate;
        ctx->Readers.QrTryCandidates = DecodeBlackPage;
    }
    // Pages of one grey each, 16 x 8 pixels unless a width is given.
    std::string Pages(const std::vector<uint8_t>& greys, const TiffOptions& o = {},
                      const std::vector<int>& widths = {}) {
        std::vector<TiffPage> pages;
        for (size_t i = 0; i < greys.size(); ++i) {
            // widths may be shorter than greys, or empty; pages beyond its end are 16 pixels wide.
            const int w = i < widths.size() ? widths[i] : 16;
            // The picture holds three bytes a pixel, all of the same grey: 16 x 8 pixels take 384
            // bytes.
            Picture p{w, 8, std::vector<uint8_t>(static_cast<size_t>(w) * 8 * 3, greys[i])};
            pages.push_back(GreyPage(p));
        }
        return Write(dir, pages, o);
    }
};

TEST_F(TiffPageScan, PageNoZeroGoesOnToThePageWithTheSymbol) {
    ASSERT_EQ(LoadTiff(*ctx, Pages({255, 128, 0}), 0), 1);
    // This one start walks all three pages: 255 and 128 hold no symbol, and 0 on page 3 ends the
    // scan with a result.
    SetStart(*ctx, 0);
    EXPECT_EQ(ctx->Status.StatusWord[0], 1);
    EXPECT_EQ(ctx->InfData[0][0][0], 0);
    // Entry 22 of the record holds the number of the page where the symbol was found.
    EXPECT_EQ(ctx->InfData[0][0][22], 3);
}

TEST_F(TiffPageScan, ScanWithoutSymbolEndsAtTheLastPage) {
    ASSERT_EQ(LoadTiff(*ctx, Pages({255, 128, 200}), 0), 1);
    SetStart(*ctx, 0);
    EXPECT_EQ(ctx->Status.ErrorStatusWord[0], kErrNothingFound);
    // The finished scan has used up the image: a second start finds none, and neither repeats the
    // last page nor begins again at page 1.
    SetStart(*ctx, 0);
    EXPECT_EQ(ctx->Status.ErrorStatusWord[0], kErrNoImage);
}

// Area 1 covers columns 8..15: page 2, 4 pixels wide, misses it as a load of page 2 would;
// page 3 is wide again and the area reads there.
TEST_F(TiffPageScan, PageTooSmallForAnAreaGivesItTheRectangleError) {
    ctx->Settings.AreaNum = 2;
    ctx->Settings.DcdStrColPos[1] = 8;
    ASSERT_EQ(LoadTiff(*ctx, Pages({255, 255}, {}, {16, 4}), 0), 1);
    SetStart(*ctx, 0);
    // Area 0 fits on both pages and simply finds nothing, while area 1 keeps the rectangle error
    // from page 2. Each area ends with its own error.
    EXPECT_EQ(ctx->Status.ErrorStatusWord[0], kErrNothingFound);
    EXPECT_EQ(ctx->Status.ErrorStatusWord[1], kErrRectangle);

    // The context is reused on purpose: area 1 still carries the rectangle error of the first
    // scan, and it must not stop the area from reading page 3.
    ASSERT_EQ(LoadTiff(*ctx, Pages({255, 255, 0}, {}, {16, 4, 16}), 0), 1);
    SetStart(*ctx, 0);
    for (int a = 0; a < 2; ++a) {
        EXPECT_EQ(ctx->Status.StatusWord[a], 1) << a;
        EXPECT_EQ(ctx->InfData[a][0][22], 3) << a;
    }
}

TEST_F(TiffPageScan, LoopingDirectoryChainEndsTheScan) {
    TiffOptions loop;
    loop.LastLinksTo = true;  // page 2 leads back to page 1
    // Neither page is black, so no symbol stops the scan. Following the links blindly would go 1,
    // 2, 1, 2 without end.
    ASSERT_EQ(LoadTiff(*ctx, Pages({255, 128}, loop), 0), 1);
    SetStart(*ctx, 0);
    EXPECT_EQ(ctx->Status.ErrorStatusWord[0], kErrNothingFound);
    // The link after page 2 leads to page 1, which must not be counted as a third page: the load
    // by number fails as it does past the end of an ordinary file.
    EXPECT_EQ(LoadTiff(*ctx, dir.Path("w.tif"), 3), 0);
}

}  // namespace
}  // namespace vistrel
