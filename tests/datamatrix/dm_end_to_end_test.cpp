// Data Matrix symbols made by zint, read through the control as a host reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/control_fixtures.h"
#include "tests/support/prep_fixtures.h"

namespace vistrel {
namespace {

using testing::GreyImage;
using testing::MakeSymbolImage;

constexpr int kScale = 3;        // zint --scale=3: 6 pixels a module
constexpr int kMargin = 128;     // light pixels added around the symbol, in total per axis

struct Size {
    int version, rows, columns;
};

constexpr Size kSizes[] = {
    {1, 10, 10},   {2, 12, 12},   {3, 14, 14},   {4, 16, 16},     {5, 18, 18},     {6, 20, 20},
    {7, 22, 22},   {8, 24, 24},   {9, 26, 26},   {10, 32, 32},    {11, 36, 36},    {12, 40, 40},
    {13, 44, 44},  {14, 48, 48},  {15, 52, 52},  {16, 64, 64},    {17, 72, 72},    {18, 80, 80},
    {19, 88, 88},  {20, 96, 96},  {21, 104, 104}, {22, 120, 120}, {23, 132, 132},  {24, 144, 144},
    {25, 8, 18},   {26, 8, 32},   {27, 12, 26},  {28, 12, 36},    {29, 16, 36},    {30, 16, 48},
};

// Total codewords of each size, in the order above.
constexpr int kTotalCodewords[] = {8,   12,  18,  24,  32,  40,  50,   60,   72,   98,   128,  162, 200, 242, 288,
                                   392, 512, 648, 800, 968, 1152, 1458, 1800, 2178, 12, 21,   30,  40,  56,  77};

class DmThroughControl : public fixtures::ControlTest {
protected:
    void SetUp() override {
        fixtures::ControlTest::SetUp();
        ASSERT_EQ(Put("CodeKind", 4), S_OK);
    }
    // A zint Data Matrix symbol with a light margin, turned by the given degrees.
    static GreyImage Symbol(const std::string& name, const std::string& zintArgs, int rows, int columns,
                            int degrees = 0, const std::string& convertArgs = "") {
        int w = columns * 2 * kScale + kMargin, h = rows * 2 * kScale + kMargin;
        if (degrees != 0) w = h = (degrees % 90 != 0 ? 3 : 2) * std::max(w, h) / 2;  // room to turn
        GreyImage image =
            MakeSymbolImage(name, "-b 71 --scale=" + std::to_string(kScale) + " " + zintArgs, w, h, degrees);
        if (!convertArgs.empty() && image.Width > 0) image = Converted(name, image, convertArgs);
        return image;
    }
    static GreyImage Converted(const std::string& name, const GreyImage& in, const std::string& args) {
        return testing::Converted(name, in, args);
    }
    // Whitens the modules from (column, row) on, `columns` x `rows` of them, of an upright Symbol.
    static void Whiten(GreyImage& image, int column, int row, int columns, int rows) {
        const int m = 2 * kScale, x0 = kMargin / 2 + column * m, y0 = kMargin / 2 + row * m;
        for (int y = y0; y < y0 + rows * m; ++y)
            for (int x = x0; x < x0 + columns * m; ++x) image.At(x, y) = 255;
    }
    std::string Decode(const GreyImage& image) {
        EXPECT_GT(image.Width, 0);
        EXPECT_EQ(Put("MemSizeX", image.Width), S_OK);
        EXPECT_EQ(Put("MemSizeY", image.Height), S_OK);
        EXPECT_EQ(PutAddress("MemAddr", image.Pixels.data()), S_OK);
        EXPECT_EQ(Put("Start", 0), S_OK);
        records = GetLongs("InfDataV");
        if (Get("Status") != 1) return "";
        const std::vector<uint8_t> bytes = GetBytes("DecDataV");
        return std::string(bytes.begin(), bytes.end() - 1);
    }
    LONG Field(int f) const { return records[f]; }
    std::vector<LONG> records;
};


class DmSizes : public DmThroughControl, public ::testing::WithParamInterface<int> {};

TEST_P(DmSizes, EverySizeDecodesWithItsRecord) {
    const Size s = kSizes[GetParam()];
    // As much text as the size holds, shortened until zint fits it.
    std::string data;
    GreyImage image;
    for (int length = kTotalCodewords[GetParam()]; image.Width == 0 && length > 0; length = length * 4 / 5) {
        data.clear();
        for (int i = 0; static_cast<int>(data.size()) < length; ++i) data += static_cast<char>('a' + (i * 7) % 26);
        image = Symbol("size" + std::to_string(s.version), "--vers=" + std::to_string(s.version) + " -d '" + data + "'",
                       s.rows, s.columns);
    }
    ASSERT_GT(image.Width, 0);
    EXPECT_EQ(Decode(image), data);
    EXPECT_EQ(Field(0), 0);
    EXPECT_EQ(Field(1), static_cast<LONG>(data.size()));
    EXPECT_EQ(Field(2), 'Z');
    const bool twoRegions = s.rows < s.columns && s.columns != 18 && s.columns != 26;
    EXPECT_EQ(Field(3), twoRegions ? 1 : 0);
    EXPECT_EQ(Field(4), s.rows);
    EXPECT_EQ(Field(5), s.columns);
    EXPECT_EQ(Field(9), kTotalCodewords[GetParam()]);
    EXPECT_EQ(Field(10), 0);
    EXPECT_EQ(Field(11), static_cast<LONG>(data.size()));
}

INSTANTIATE_TEST_SUITE_P(Zint, DmSizes, ::testing::Range(0, 30),
                         [](const ::testing::TestParamInfo<int>& info) {
                             const Size s = kSizes[info.param];
                             return std::to_string(s.rows) + "x" + std::to_string(s.columns);
                         });

// Direction in degrees (0..359, y down) from one reported corner to another.
double Direction(const std::vector<LONG>& r, int from, int to) {
    const double a = std::atan2(r[to + 1] - r[from + 1], r[to] - r[from]) * 180.0 / 3.141592654;
    return a < 0 ? a + 360 : a;
}

double AngleGap(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180 ? 360 - d : d;
}

TEST_F(DmThroughControl, TurnedSymbolsReportTheirRotationAndCornerOrder) {
    for (int degrees : {0, 90, 180, 270, 30}) {
        const GreyImage image = Symbol("turn" + std::to_string(degrees), "--vers=8 -d 'Turned by some degrees'", 24, 24,
                                       degrees);
        ASSERT_EQ(Decode(image), "Turned by some degrees") << degrees;
        EXPECT_LE(AngleGap(Field(12), degrees), 1.0) << degrees;
        // Finder corner, top-left, bottom-right, top-right: the bottom side runs along the
        // rotation, the left side a quarter turn before it.
        EXPECT_LE(AngleGap(Direction(records, 14, 18), degrees), 3.0) << degrees;
        EXPECT_LE(AngleGap(Direction(records, 14, 16), degrees + 270), 3.0) << degrees;
        EXPECT_LE(AngleGap(Direction(records, 16, 20), degrees), 3.0) << degrees;
    }
}

TEST_F(DmThroughControl, MirroredSymbolNeedsMirrorMode) {
    const GreyImage image = Symbol("mirror", "--vers=7 -d 'Seen in a mirror'", 22, 22, 0, "-flop");
    ASSERT_EQ(Put("MirrorMode", 1), S_OK);
    EXPECT_EQ(Decode(image), "Seen in a mirror");
    ASSERT_EQ(Put("MirrorMode", 0), S_OK);
    EXPECT_EQ(Decode(image), "");
}

TEST_F(DmThroughControl, SymbolSeenInPerspectiveDecodes) {
    const GreyImage image = Symbol("perspective", "--vers=10 -d 'Seen at an angle'", 32, 32, 0,
                                   "-virtual-pixel white -distort Perspective "
                                   "'0,0 30,10 319,0 290,30 319,319 309,290 0,319 10,309'");
    EXPECT_EQ(Decode(image), "Seen at an angle");
}

// Pincushion distortion bows every side inwards: the straight-sided grid from the corners misses
// the finder and clock modules near the corners until the region corners are moved onto them.
TEST_F(DmThroughControl, SymbolWithBowedSidesDecodes) {
    const GreyImage image = Symbol("bowed", "--vers=13 -d 'Curved along a bottle'", 44, 44, 0,
                                   "-virtual-pixel white -distort Barrel '0 0 -0.09'");
    EXPECT_EQ(Decode(image), "Curved along a bottle");
    EXPECT_EQ(Field(4), 44);
    EXPECT_EQ(Field(5), 44);
}

// The image wrapped round a cylinder of radius `share` x the image's size whose axis runs down
// the image (axis 0: columns narrow towards the left and right) or across it (axis 1): the
// output point at distance d from the middle shows the source at radius x asin(d / radius),
// interpolated between the two nearest source pixels.
static GreyImage Cylinder(const GreyImage& in, int axis, double share) {
    GreyImage out(in.Width, in.Height, 255);
    const int n = axis == 0 ? in.Width : in.Height;
    const double middle = n / 2.0, radius = share * n;
    for (int y = 0; y < in.Height; ++y)
        for (int x = 0; x < in.Width; ++x) {
            const double d = ((axis == 0 ? x : y) - middle) / radius;
            if (d <= -1 || d >= 1) continue;
            const double source = middle + radius * std::asin(d);
            const int s0 = static_cast<int>(std::floor(source));
            if (s0 < 0 || s0 + 1 >= n) continue;
            const double t = source - s0;
            const int g0 = axis == 0 ? in.At(s0, y) : in.At(x, s0);
            const int g1 = axis == 0 ? in.At(s0 + 1, y) : in.At(x, s0 + 1);
            out.At(x, y) = static_cast<uint8_t>(g0 + t * (g1 - g0) + 0.5);
        }
    return out;
}

// A label round a cylinder: the modules narrow towards the two sides the cylinder turns away,
// which a grid from the four corners does not follow; the clock track's measured module
// centres space them.
TEST_F(DmThroughControl, LabelRoundACylinderDecodes) {
    const GreyImage flat = Symbol("cylinder", "--vers=9 -d 'Label round a bottle'", 26, 26);
    for (int axis : {0, 1}) EXPECT_EQ(Decode(Cylinder(flat, axis, 0.34)), "Label round a bottle") << axis;
}

TEST_F(DmThroughControl, SlightlyBlurredSymbolDecodes) {
    const GreyImage image = Symbol("blur", "--vers=10 -d 'Out of focus a little'", 32, 32, 0, "-blur 0x1.2");
    EXPECT_EQ(Decode(image), "Out of focus a little");
}

// Data that makes zint choose an encodation, and the latch codeword it starts with.
struct Encodation {
    const char* name;
    const char* zintData;  // after --esc
    std::string decoded;
    int latch;
};

TEST_F(DmThroughControl, EveryEncodationDecodes) {
    const Encodation cases[] = {
        {"c40", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCDEF", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCDEF", 230},
        {"text", "abcdefghijklmnopqrstuvwxyz0123456789abcdef", "abcdefghijklmnopqrstuvwxyz0123456789abcdef", 239},
        {"x12", "ABC>DEF*GHI\\rJKL>MNO*PQR\\rSTU>VWX*", "ABC>DEF*GHI\rJKL>MNO*PQR\rSTU>VWX*", 238},
        {"edifact", "A@B^C=D;E:F?G<H@I^J=K;L:M?N<O@P^Q=", "A@B^C=D;E:F?G<H@I^J=K;L:M?N<O@P^Q=", 240},
        {"base256", "\\xE4\\xF6\\xFC\\x81\\x82\\x83\\x84\\x85\\x86\\x87\\x88\\x89\\x8A\\x8B",
         "\xE4\xF6\xFC\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B", 231},
    };
    for (const Encodation& c : cases) {
        const GreyImage image =
            Symbol(std::string("enc-") + c.name, "--vers=11 --binary --esc -d '" + std::string(c.zintData) + "'", 36, 36);
        EXPECT_EQ(Decode(image), c.decoded) << c.name;
        const uint8_t* cw = Ctl().DataMatrix.DmDataCodewords;
        EXPECT_TRUE(cw[0] == c.latch || cw[1] == c.latch || cw[2] == c.latch) << c.name;
    }
}

// A symbol that programs the reader (codeword 234 first) is read as far as its codewords, whose
// data then fail: nothing is reported.
TEST_F(DmThroughControl, ReaderProgrammingSymbolReportsNothing) {
    const GreyImage image = Symbol("readerinit", "--vers=8 --init -d 'Program the reader'", 24, 24);
    EXPECT_EQ(Decode(image), "");
    EXPECT_EQ(Field(0), -1);
    EXPECT_EQ(Ctl().DataMatrix.DmDataCodewords[0], 234);
}

TEST_F(DmThroughControl, Gs1DataLeavesOutTheLeadingFnc1) {
    const GreyImage image = Symbol("gs1", "--vers=10 --gs1 -d '[01]09501101530003[10]AB-123[17]140704'", 32, 32);
    EXPECT_EQ(Decode(image), "0109501101530003" "10AB-123\x1d" "17140704");
}

TEST_F(DmThroughControl, MacroHeaderAndTrailerAreRestored) {
    for (const char* macro : {"05", "06"}) {
        const std::string data = std::string("[)>\x1e") + macro + "\x1dMACRO DATA 123\x1e\x04";
        const GreyImage image =
            Symbol(std::string("macro") + macro, "--vers=10 --esc -d '[)>\\R" + std::string(macro) + "\\GMACRO DATA 123\\R\\E'",
                   32, 32);
        EXPECT_EQ(Decode(image), data) << macro;
        EXPECT_TRUE(Ctl().DataMatrix.DmDataCodewords[0] == 236 || Ctl().DataMatrix.DmDataCodewords[0] == 237);
    }
}

TEST_F(DmThroughControl, StructuredAppendReportsPositionAndTotal) {
    const GreyImage image = Symbol("append", "--vers=10 --structapp=2,3,1001 -d 'Second of three'", 32, 32);
    EXPECT_EQ(Decode(image), "Second of three");
    EXPECT_EQ(Field(7), 3);
    EXPECT_EQ(Field(8), 2);
}

TEST_F(DmThroughControl, BlottedModulesAreCorrected) {
    GreyImage image = Symbol("blot", "--vers=8 -d 'A few modules are blotted here'", 24, 24);
    ASSERT_GT(image.Width, 0);
    // Three single modules far apart inside the data area, turned to their opposite colour.
    const int m = 2 * kScale, x0 = kMargin / 2, y0 = kMargin / 2;
    for (auto [r, c] : {std::pair{4, 4}, std::pair{12, 17}, std::pair{19, 9}}) {
        const int x = x0 + c * m, y = y0 + r * m;
        const uint8_t v = image.At(x + m / 2, y + m / 2) < 128 ? 255 : 0;
        for (int dy = 0; dy < m; ++dy)
            for (int dx = 0; dx < m; ++dx) image.At(x + dx, y + dy) = v;
    }
    EXPECT_EQ(Decode(image), "A few modules are blotted here");
    EXPECT_EQ(Field(10), 3);
}

TEST_F(DmThroughControl, SymbolTwoPixelsFromTheImageCornerDecodes) {
    const int side = 24 * 2 * kScale;
    const GreyImage symbol = MakeSymbolImage("corner", "-b 71 --scale=3 --vers=8 -d 'Near the corner'", side, side, 0);
    ASSERT_EQ(symbol.Width, side);
    for (int off : {2, 4}) {
        GreyImage image(300, 300, 255);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) image.At(off + x, 300 - side - off + y) = symbol.At(x, y);
        EXPECT_EQ(Decode(image), "Near the corner") << off;
    }
}

TEST_F(DmThroughControl, DamagedClockTrackIsReadByTheSecondRoute) {
    GreyImage image = Symbol("whitened", "--vers=6 -d 'Clock track damaged'", 20, 20);
    ASSERT_GT(image.Width, 0);
    Whiten(image, 5, 0, 8, 1);  // eight modules of the top clock track
    EXPECT_EQ(Decode(image), "Clock track damaged");
    EXPECT_EQ(Field(4), 20);
    EXPECT_EQ(Field(5), 20);
}

// The same damaged track with a faintly textured ground beyond the far sides (as in a
// photograph, no block there is uniform) and a few pixels from the image's right and top edges:
// the second route's far-border walk then runs to the image border, and its lines must stay on
// the image. The margins put the border at every phase of the 32-pixel blocks.
TEST_F(DmThroughControl, DamagedClockTrackOnTexturedGroundNearTheBorder) {
    GreyImage image = MakeSymbolImage("whitened-ground", "-b 71 --scale=3 --vers=6 -d 'Clock track damaged'", 300, 300, 0);
    ASSERT_GT(image.Width, 0);
    const testing::PixelBox box = testing::DarkBox(image, 128);
    const int m = 2 * kScale;
    for (int y = box.Top; y < box.Top + m; ++y)
        for (int x = box.Left + 5 * m; x < box.Left + 13 * m; ++x) image.At(x, y) = 255;
    for (int margin = 3; margin < 40; margin += 4) {
        const int y0 = box.Top - margin;
        GreyImage cropped(box.Right + 1 + margin, image.Height - y0, 255);
        for (int y = 0; y < cropped.Height; ++y)
            for (int x = 0; x < cropped.Width; ++x) {
                const bool ground = x > box.Right || y + y0 < box.Top;
                cropped.At(x, y) = ground ? static_cast<uint8_t>(250 - (x * 7 + y * 13) % 9) : image.At(x, y + y0);
            }
        EXPECT_EQ(Decode(cropped), "Clock track damaged") << margin;
        EXPECT_EQ(Field(4), 20) << margin;
    }
}

// Squares of several data regions with part of the top clock track whitened (every 2 x 2 size,
// 32 x 32 turned, 4 x 4 and 6 x 6): the second route stops on the first alignment lines between
// the regions and takes the far borders and the region corners from them.
TEST_F(DmThroughControl, DamagedClockTrackOfSeveralRegionsIsReadByTheSecondRoute) {
    struct Case {
        int version, side, degrees;
    } cases[] = {{10, 32, 0}, {11, 36, 0}, {12, 40, 0}, {13, 44, 0}, {14, 48, 0},
                 {15, 52, 0}, {10, 32, 90}, {10, 32, 180}, {10, 32, 270}, {16, 64, 0}, {20, 96, 0}};
    for (const Case& c : cases) {
        const std::string name = "whitened" + std::to_string(c.side) + "-" + std::to_string(c.degrees);
        const std::string text = "Regions " + std::to_string(c.side);
        GreyImage image = Symbol(name, "--vers=" + std::to_string(c.version) + " -d '" + text + "'", c.side, c.side);
        ASSERT_GT(image.Width, 0);
        const int m = 2 * kScale, x0 = kMargin / 2, y0 = kMargin / 2;
        for (int y = y0; y < y0 + m; ++y)
            for (int x = x0 + 5 * m; x < x0 + 13 * m; ++x) image.At(x, y) = 255;
        if (c.degrees != 0) image = Converted(name, image, "-rotate " + std::to_string(c.degrees));
        EXPECT_EQ(Decode(image), text) << name;
        EXPECT_EQ(Field(4), c.side) << name;
        EXPECT_EQ(Field(5), c.side) << name;
    }
}

// A 32 x 32 symbol with part of its top clock track and the upper half of its vertical
// alignment lines whitened: the second route stops with one alignment line intact and takes
// both far borders from it and from the border it places.
TEST_F(DmThroughControl, DamagedAlignmentLineIsReadByTheSecondRoute) {
    GreyImage image = Symbol("whitened-alignment", "--vers=10 -d 'One alignment line'", 32, 32);
    ASSERT_GT(image.Width, 0);
    Whiten(image, 5, 0, 8, 1);
    Whiten(image, 15, 1, 2, 14);
    for (int degrees : {0, 90, 180}) {  // turned 90: the intact line is the other search line
        const GreyImage turned =
            degrees == 0 ? image : Converted("whitened-alignment-" + std::to_string(degrees), image,
                                             "-rotate " + std::to_string(degrees));
        EXPECT_EQ(Decode(turned), "One alignment line") << degrees;
        EXPECT_EQ(Field(4), 32) << degrees;
    }
}

// Squares of 4 x 4 and 6 x 6 regions with part of the top clock track whitened, the columns from
// the second region boundary on drawn a pixel wider (7 px modules): the grid divided out of the
// corners alone misses the middle columns by several modules, so the region corners must come
// from the lines through the boundaries the search crossed. Turned 90 degrees too, so that the
// wide part lies along the other search line; 88 also with mirrored transposed layout. With the
// first vertical alignment line broken (part of it, or all of it) and part of the third
// horizontal one, the search stops on refinements whose lines the grid takes.
TEST_F(DmThroughControl, StretchedSquaresOfManyRegionsAreReadByTheSecondRoute) {
    struct Case {
        int version, side, region, degrees;
        const char* convert;
        int broken;  // 0 alignment lines intact, 1 a part of the first vertical one whitened, 2 all of it
    } cases[] = {{19, 88, 22, 0, "", 0},    {21, 104, 26, 0, "", 0},   {22, 120, 20, 0, "", 0},
                 {23, 132, 22, 0, "", 0},   {24, 144, 24, 0, "", 0},   {19, 88, 22, 90, "", 0},
                 {22, 120, 20, 270, "", 0}, {19, 88, 22, 0, "-flop", 0}, {19, 88, 22, 0, "", 1},
                 {22, 120, 20, 0, "", 1},   {24, 144, 24, 0, "", 1},   {19, 88, 22, 0, "", 2},
                 {22, 120, 20, 0, "", 2},   {24, 144, 24, 0, "", 2}};
    for (const Case& c : cases) {
        const std::string name = "stretched" + std::to_string(c.side) + "-" + std::to_string(c.degrees) + c.convert +
                                 "-" + std::to_string(c.broken);
        const std::string text = "Stretched " + std::to_string(c.side);
        GreyImage image = Symbol(name, "--vers=" + std::to_string(c.version) + " -d '" + text + "'", c.side, c.side);
        ASSERT_GT(image.Width, 0);
        Whiten(image, 5, 0, 8, 1);
        const int u = c.region;
        if (c.broken != 0) {
            Whiten(image, 2 * u + 4, 3 * u, 3 * u / 2, 1);
            if (c.broken == 1) Whiten(image, u - 1, 4, 1, 3 * u / 2);
            else Whiten(image, u - 1, 2, 1, c.side - 4);
        }
        const int m = 2 * kScale, from = kMargin / 2 + 2 * u * m;  // first pixel drawn wider
        GreyImage stretched(image.Width + c.side - 2 * u, image.Height, 255);
        for (int y = 0; y < stretched.Height; ++y)
            for (int x = 0; x < stretched.Width; ++x) {
                const int sx = x < from ? x : from + (x - from) * m / (m + 1);
                stretched.At(x, y) = image.At(std::min(sx, image.Width - 1), y);
            }
        if (c.degrees != 0) stretched = Converted(name, stretched, "-rotate " + std::to_string(c.degrees));
        if (*c.convert) {
            stretched = Converted(name + "-m", stretched, c.convert);
            ASSERT_EQ(Put("MirrorMode", 1), S_OK);
        }
        EXPECT_EQ(Decode(stretched), text) << name;
        EXPECT_EQ(Field(4), c.side) << name;
        EXPECT_EQ(Field(5), c.side) << name;
        ASSERT_EQ(Put("MirrorMode", 0), S_OK);
    }
}

// Squares whose alignment clock lines are broken where the second route's lines stop on them
// (besides part of the top clock track): the lines built through the boundaries the stop lines
// crossed find the far borders, or the size follows from the region size.
TEST_F(DmThroughControl, BrokenAlignmentLinesAreReadByTheSecondRoute) {
    struct Gap {
        int column, row, columns, rows;
    };
    struct Case {
        const char* name;
        int version, side;
        Gap gaps[5];
        int turned;  // also read turned by these degrees after the whitening (the lines exchange roles)
    } cases[] = {
        {"both-several", 16, 64, {{36, 48, 25, 1}, {15, 4, 1, 25}}, 0},
        {"one-several", 16, 64, {{36, 48, 25, 1}, {15, 2, 1, 60}}, 90},
        {"single", 13, 44, {{23, 22, 20, 1}, {21, 30, 1, 13}}, 180},
        // One alignment line intact, the far track across it broken: the far border counts
        // less than the alignment line, or so little that a line through one of the alignment
        // line's crossings counts the size.
        {"far-track", 16, 64, {{15, 2, 1, 39}, {63, 6, 1, 18}}, 90},
        {"inner-crossing", 16, 64, {{15, 2, 1, 39}, {63, 2, 1, 50}}, 180},
        // No line spans the symbol: the size follows from the boundaries crossed (64: the
        // largest size of 16-module regions; 80: the first of 40, 80 and 120 with a quiet band
        // outside it).
        {"boundaries", 16, 64, {{36, 48, 25, 1}, {15, 2, 1, 60}, {31, 4, 1, 17}, {40, 32, 21, 1}, {40, 16, 21, 1}}, 90},
        {"boundaries-quiet", 18, 80, {{45, 60, 33, 1}, {19, 2, 1, 76}, {39, 5, 1, 21}, {50, 40, 29, 1}, {50, 20, 29, 1}}, 0},
    };
    for (const Case& c : cases) {
        const std::string name = std::string("broken-") + c.name;
        const std::string text = "Broken " + std::to_string(c.side);
        GreyImage image = Symbol(name, "--vers=" + std::to_string(c.version) + " -d '" + text + "'", c.side, c.side);
        ASSERT_GT(image.Width, 0);
        Whiten(image, 5, 0, 8, 1);
        for (const Gap& g : c.gaps) Whiten(image, g.column, g.row, g.columns, g.rows);
        std::vector<int> turns{0};
        if (c.turned != 0) turns.push_back(c.turned);
        for (int degrees : turns) {
            const std::string at = name + "-" + std::to_string(degrees);
            const GreyImage turned = degrees == 0 ? image : Converted(at, image, "-rotate " + std::to_string(degrees));
            EXPECT_EQ(Decode(turned), text) << at;
            EXPECT_EQ(Field(4), c.side) << at;
            EXPECT_EQ(Field(5), c.side) << at;
        }
    }
}

// The same broken alignment lines with the symbol a few pixels from the image's top and right
// edges: the lines built through the crossings run towards the edges and must stay on the image.
TEST_F(DmThroughControl, BrokenAlignmentLinesNearTheImageBorder) {
    GreyImage image = Symbol("broken-border", "--vers=16 -d 'Near the edge'", 64, 64);
    ASSERT_GT(image.Width, 0);
    Whiten(image, 5, 0, 8, 1);
    Whiten(image, 36, 48, 25, 1);
    Whiten(image, 15, 4, 1, 25);
    const int right = kMargin / 2 + 64 * 2 * kScale;  // first column past the symbol
    for (int margin = 2; margin < 40; margin += 5) {
        const int y0 = kMargin / 2 - margin;
        GreyImage cropped(right + margin, image.Height - y0, 255);
        for (int y = 0; y < cropped.Height; ++y)
            for (int x = 0; x < cropped.Width; ++x) cropped.At(x, y) = image.At(x, y + y0);
        EXPECT_EQ(Decode(cropped), "Near the edge") << margin;
    }
}

// Large symbols of 2 px modules with a margin of 2 px: the clock trace spans a few modules of a
// track many times longer, and the clock line's slope must still be found to within a pixel.
TEST_F(DmThroughControl, SmallModulesOnALargeSymbolDecode) {
    struct Case {
        int version, side;
    } cases[] = {{20, 96}, {22, 120}, {24, 144}};
    for (const Case& c : cases) {
        const int canvas = 2 * c.side + 4;
        const GreyImage image = MakeSymbolImage("small-modules" + std::to_string(c.side),
                                                "-b 71 --scale=1 --vers=" + std::to_string(c.version) + " -d 'Two pixels'",
                                                canvas, canvas, 0);
        EXPECT_EQ(Decode(image), "Two pixels") << c.side;
        EXPECT_EQ(Field(4), c.side) << c.side;
    }
}

// Rectangles with part of the short clock track whitened: the second route's lines stop at the
// short side's count, where the line on the long clock track counts the long side.
TEST_F(DmThroughControl, DamagedRectangleIsReadByTheSecondRoute) {
    struct Case {
        int version, rows, columns, degrees;
    } cases[] = {{25, 8, 18, 0},  {26, 8, 32, 0},  {27, 12, 26, 0},  {28, 12, 36, 0},
                 {29, 16, 36, 0}, {30, 16, 48, 0}, {25, 8, 18, 90}, {27, 12, 26, 180}, {30, 16, 48, 270}};
    for (const Case& c : cases) {
        const std::string name = "whitened-rect" + std::to_string(c.version) + "-" + std::to_string(c.degrees);
        GreyImage image = Symbol(name, "--vers=" + std::to_string(c.version) + " -d 'Rect'", c.rows, c.columns);
        ASSERT_GT(image.Width, 0);
        const int m = 2 * kScale, x0 = kMargin / 2 + (c.columns - 1) * m, y0 = kMargin / 2;
        for (int y = y0 + 2 * m; y < y0 + (c.rows - 2) * m; ++y)
            for (int x = x0; x < x0 + m; ++x) image.At(x, y) = 255;
        if (c.degrees != 0) image = Converted(name, image, "-rotate " + std::to_string(c.degrees));
        EXPECT_EQ(Decode(image), "Rect") << name;
        EXPECT_EQ(Field(4), c.rows) << name;
        EXPECT_EQ(Field(5), c.columns) << name;
    }
}

// Rectangles with part of the long clock track whitened: at the short side the lines count too
// little to tell the length, and the search ends on the region-boundary check further out.
TEST_F(DmThroughControl, DamagedLongClockTrackOfARectangleIsReadByTheSecondRoute) {
    struct Case {
        int version, rows, columns;
    } cases[] = {{25, 8, 18}, {26, 8, 32}, {27, 12, 26}, {28, 12, 36}, {29, 16, 36}, {30, 16, 48}};
    for (const Case& c : cases) {
        const std::string name = "whitened-long" + std::to_string(c.version);
        GreyImage image = Symbol(name, "--vers=" + std::to_string(c.version) + " -d 'Long'", c.rows, c.columns);
        ASSERT_GT(image.Width, 0);
        Whiten(image, 3, 0, c.columns - 6, 1);
        EXPECT_EQ(Decode(image), "Long") << name;
        EXPECT_EQ(Field(4), c.rows) << name;
        EXPECT_EQ(Field(5), c.columns) << name;
    }
}

// Rectangles 16 px below the image's top edge whose long clock track is broken past the middle
// of the short side's count: the line on it counts too little to tell the length, the search
// cannot go on past the edge, and a probe across the short side where only the longer rectangle
// has modules decides it.
TEST_F(DmThroughControl, BrokenLongClockTrackIsMeasuredByAProbe) {
    struct Case {
        int version, rows, columns, from;
    } cases[] = {{25, 8, 18, 15}, {26, 8, 32, 15}, {27, 12, 26, 22}, {28, 12, 36, 22}};
    for (const Case& c : cases) {
        const std::string name = "probe" + std::to_string(c.version);
        GreyImage image = Symbol(name, "--vers=" + std::to_string(c.version) + " -d 'Probe'", c.rows, c.columns);
        ASSERT_GT(image.Width, 0);
        Whiten(image, c.from, 0, c.columns - 1 - c.from, 1);
        const int top = kMargin / 2 - 16;
        GreyImage cropped(image.Width, image.Height - top, 255);
        for (int y = 0; y < cropped.Height; ++y)
            for (int x = 0; x < cropped.Width; ++x) cropped.At(x, y) = image.At(x, y + top);
        EXPECT_EQ(Decode(cropped), "Probe") << name;
        EXPECT_EQ(Field(4), c.rows) << name;
        EXPECT_EQ(Field(5), c.columns) << name;
    }
}

// Two-region rectangles with the first region's part of the long clock track whitened: the
// search ends on the region-boundary check, and the far border is found by a probe from the
// boundary line's end along the intact part of the track.
TEST_F(DmThroughControl, RectangleWithItsFirstRegionTrackDamagedIsProbedAlongTheSecond) {
    struct Case {
        int version, rows, columns;
    } cases[] = {{26, 8, 32}, {28, 12, 36}, {29, 16, 36}, {30, 16, 48}};
    for (const Case& c : cases) {
        const std::string name = "first-region" + std::to_string(c.version);
        GreyImage image = Symbol(name, "--vers=" + std::to_string(c.version) + " -d 'Second'", c.rows, c.columns);
        ASSERT_GT(image.Width, 0);
        Whiten(image, 3, 0, c.columns / 2 - 5, 1);
        EXPECT_EQ(Decode(image), "Second") << name;
        EXPECT_EQ(Field(4), c.rows) << name;
        EXPECT_EQ(Field(5), c.columns) << name;
    }
}

// Mirrored symbols with a damaged clock track read through the second route under MirrorMode 1:
// the transposed region layout of a square of 2 x 2 regions and of a two-region rectangle.
TEST_F(DmThroughControl, MirroredDamagedSymbolsAreReadByTheSecondRoute) {
    struct Case {
        int version, rows, columns;
        bool shortTrack;  // whiten the right clock track (rectangles) instead of the top one
    } cases[] = {{10, 32, 32, false}, {26, 8, 32, true}};
    ASSERT_EQ(Put("MirrorMode", 1), S_OK);
    for (const Case& c : cases) {
        const std::string name = "whitened-mirror" + std::to_string(c.version);
        GreyImage image = Symbol(name, "--vers=" + std::to_string(c.version) + " -d 'Mirrored'", c.rows, c.columns);
        ASSERT_GT(image.Width, 0);
        const int m = 2 * kScale, x0 = kMargin / 2, y0 = kMargin / 2;
        if (c.shortTrack) {
            for (int y = y0 + 2 * m; y < y0 + (c.rows - 2) * m; ++y)
                for (int x = x0 + (c.columns - 1) * m; x < x0 + c.columns * m; ++x) image.At(x, y) = 255;
        } else {
            for (int y = y0; y < y0 + m; ++y)
                for (int x = x0 + 5 * m; x < x0 + 13 * m; ++x) image.At(x, y) = 255;
        }
        image = Converted(name, image, "-flop");
        EXPECT_EQ(Decode(image), "Mirrored") << name;
        EXPECT_EQ(Field(4), c.rows) << name;
        EXPECT_EQ(Field(5), c.columns) << name;
    }
}

TEST_F(DmThroughControl, LargeModulesDecode) {
    for (int scale : {6, 8}) {  // 12 and 16 pixels a module
        const int side = 16 * 2 * scale;
        const GreyImage image = MakeSymbolImage("large" + std::to_string(scale),
                                                "-b 71 --vers=4 --scale=" + std::to_string(scale) + " -d 'Big ones'",
                                                side + 200, side + 200, 0);
        EXPECT_EQ(Decode(image), "Big ones") << scale;
    }
}

// Images of a few blocks a side, too small for the area search to give a region.
TEST_F(DmThroughControl, SymbolInASmallImageDecodes) {
    struct Case {
        int version, rows, scale, side;
    } cases[] = {{2, 12, 2, 64}, {3, 14, 2, 72}, {4, 16, 3, 120}, {6, 20, 2, 90}};
    for (const Case& c : cases) {
        const std::string name = "small" + std::to_string(c.version) + "-" + std::to_string(c.side);
        const GreyImage image = MakeSymbolImage(
            name, "-b 71 --vers=" + std::to_string(c.version) + " --scale=" + std::to_string(c.scale) + " -d 'Tiny'",
            c.side, c.side, 0);
        EXPECT_EQ(Decode(image), "Tiny") << c.side;
        EXPECT_EQ(Field(4), c.rows) << c.side;
    }
}

// Small images of 2 px modules with a margin of 1 px (a symbol cut out to its edge): read from a
// magnified copy; the corners are reported in the image's own pixels.
TEST_F(DmThroughControl, SymbolCutToItsEdgeInASmallImageDecodes) {
    struct Case {
        int version, rows, columns;
    } cases[] = {{2, 12, 12}, {4, 16, 16}, {27, 12, 26}, {8, 24, 24}};
    for (const Case& c : cases) {
        const int w = 2 * c.columns + 2, h = 2 * c.rows + 2;
        const GreyImage image = MakeSymbolImage("cut" + std::to_string(c.version),
                                                "-b 71 --scale=1 --vers=" + std::to_string(c.version) + " -d 'Cut'", w, h, 0);
        ASSERT_EQ(testing::DarkBox(image, 128).Left, 1) << c.version;
        EXPECT_EQ(Decode(image), "Cut") << c.version;
        EXPECT_EQ(Field(4), c.rows) << c.version;
        EXPECT_EQ(Field(5), c.columns) << c.version;
        for (int f = 14; f <= 21; f += 2) {  // corner-module centres, x then y
            EXPECT_GE(Field(f), 0) << c.version;
            EXPECT_LT(Field(f), w) << c.version;
            EXPECT_LT(Field(f + 1), h) << c.version;
        }
        EXPECT_LE(std::abs(static_cast<int>(Field(16)) - 1), 1) << c.version;  // top-left x: module centre 1.5
    }
}

// Photographed and printed symbols of the corpus that the reader's mends read: small images
// (read magnified), a symbol against its image's top edge, a clock track merged by thick ink,
// labels on cylinders and a curved symbol filling its image (read once the region corners are
// moved onto the finder and clock modules, or the columns spaced by the clock track).
TEST_F(DmThroughControl, CorpusImagesDecode) {
    const std::string corpus = std::string(VISTREL_SOURCE_DIR) + "/../shared/corpus/";
    const char* images[] = {"datamatrix-1/#378", "datamatrix-1/gs1-figure-4.15.1-2-32x32", "datamatrix-1/144x144_wrong",
                            "datamatrix-3/dm-1", "datamatrix-3/dm-e", "datamatrix-3/dm-j",
                            "datamatrix-3/dm-2x2-a", "datamatrix-5/issue1063", "datamatrix-5/issue794-12-1",
                            "datamatrix-3/#749",    "datamatrix-3/dm-7",     "datamatrix-3/dm-9"};
    for (const char* stem : images) {
        const GreyImage image = testing::ReadGreyBmp(corpus + stem + ".bmp");
        if (image.Width == 0) GTEST_SKIP() << "no corpus at " << corpus;
        std::ifstream in(corpus + stem + ".expected", std::ios::binary);
        const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(Decode(image), expected) << stem;
    }
}

// Rectangles whose clock tracks run close to the image border, where the clock line is cut to the
// room left past its last traced point.
TEST_F(DmThroughControl, RectangleNearTheImageBorderDecodes) {
    struct Case {
        int version, rows, columns, w, h;
    } cases[] = {{25, 8, 18, 130, 70}, {26, 8, 32, 220, 70}};
    for (const Case& c : cases) {
        const std::string name = "near-border" + std::to_string(c.version);
        const GreyImage image =
            MakeSymbolImage(name, "-b 71 --scale=3 --vers=" + std::to_string(c.version) + " -d 'abcd'", c.w, c.h, 0);
        EXPECT_EQ(Decode(image), "abcd") << c.columns;
        EXPECT_EQ(Field(4), c.rows) << c.columns;
        EXPECT_EQ(Field(5), c.columns) << c.columns;
    }
}

TEST_F(DmThroughControl, NoSymbolGivesNothing) {
    GreyImage image(300, 200, 255);
    for (int y = 40; y < 160; ++y)
        for (int x = 60; x < 240; ++x) image.At(x, y) = ((x / 7 + y / 5) % 3 == 0) ? 0 : 255;
    EXPECT_EQ(Decode(image), "");
    EXPECT_NE(Field(0), 0);
}

}  // namespace
}  // namespace vistrel
