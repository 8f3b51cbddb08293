// MicroPDF417 symbols and GS1 Composite symbols made by zint, read through the control as a
// host reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/context.h"
#include "symbologies/stacked/codewords/codeword_reader.h"
#include "symbologies/stacked/micropdf417/patterns/rap_tables.h"
#include "symbologies/stacked/pdf417/pdf417_reader.h"
#include "symbologies/stacked/stacked_reader.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/linear_fixtures.h"
#include "tests/support/zint_dump.h"

namespace vistrel {
namespace {

class StackedThroughControl : public fixtures::ControlTest {
protected:
    std::string Decode(const std::string& bmp, int codeKind) { return DecodeBmp(bmp, codeKind, records); }
    LONG Field(int f) const { return records[f]; }
    std::vector<LONG> records;
};

std::string Bmp(const std::string& name, const std::string& zintArgs, const std::string& data,
                const std::string& convertArgs = "") {
    return fixtures::ZintLinearBmp(name, zintArgs + " --scale=2 --whitesp=4 --vwhitesp=4", data, convertArgs, 0);
}

// The size zint gave a MicroPDF417 symbol, from its module rows (38, 55, 82 or 99 modules
// wide, padded to whole hex digits); null when zint widened it past `columns`.
const MicroPdf417Version* SizeOf(int columns, const std::string& data) {
    const fixtures::ModuleRows m = fixtures::ZintDumpRows("-b MICROPDF417 --cols=" + std::to_string(columns), data);
    static constexpr size_t kPadded[5] = {0, 40, 56, 84, 100};
    if (m.empty() || m[0].size() != kPadded[columns]) return nullptr;
    for (const MicroPdf417Version& v : MicroPdf417Versions)
        if (v.columns == columns && v.rows == static_cast<int>(m.size())) return &v;
    return nullptr;
}

TEST_F(StackedThroughControl, MicroPdf417OfEveryColumnCount) {
    const std::string texts[] = {"MicroPDF417", "12345678901234567890", "Mixed text 0123456789 and bytes",
                                 std::string(90, 'Q') + "end"};
    for (int columns = 1; columns <= 4; ++columns) {
        for (const std::string& text : texts) {
            SCOPED_TRACE(::testing::Message() << columns << " columns, " << text);
            const MicroPdf417Version* v = SizeOf(columns, text);
            if (v == nullptr) continue;  // too long for this column count
            // The area search finds no region in the 64-pixel picture of a 4-row symbol.
            if (v->rows < 6) continue;
            const std::string bmp = Bmp("m" + std::to_string(columns), "-b MICROPDF417 --cols=" + std::to_string(columns), text);
            ASSERT_FALSE(bmp.empty());
            EXPECT_EQ(Decode(bmp, 32), text);
            EXPECT_EQ(Field(2), 'Y');
            EXPECT_EQ(Field(3), 1);
            EXPECT_EQ(Field(4), v->rows);
            EXPECT_EQ(Field(5), columns);
            EXPECT_EQ(Field(6), 0);
            EXPECT_EQ(Field(9), v->total);
            EXPECT_EQ(Field(10), v->check);
        }
    }
}

// Turned and upside-down symbols: lines run across the traced edge, from either side.
TEST_F(StackedThroughControl, MicroPdf417TurnedAndUpsideDown) {
    const std::string text = "Turned MicroPDF417 symbol";
    for (const char* turn : {"-rotate 180", "-rotate 12", "-rotate -25", "-rotate 90"}) {
        SCOPED_TRACE(turn);
        const std::string bmp = Bmp("turned", "-b MICROPDF417 --cols=3", text, turn);
        ASSERT_FALSE(bmp.empty());
        EXPECT_EQ(Decode(bmp, 32), text);
    }
}

// Symbols turned by ImageMagick (clockwise, about the picture's centre onto a larger canvas)
// report their turn and the corners of their dark extent turned with them. A reported corner
// is the end of a traced pattern edge, which the tracer sets back to its last fourth line
// (turned 60 degrees, the far edge traced from the first line ends 4 columns, 4.8 pixels,
// short of the top-right corner), or, where that edge ends short of the end row, the point
// where the end row's line crossed its row address pattern. The corners walked out along the
// edges on the pixels, which place the row lines, lie within 3 pixels, whichever axis the
// lines run on.
TEST_F(StackedThroughControl, MicroPdf417TurnedReportsRotationAndCorners) {
    const std::string text = "Turned MicroPDF417 symbol";
    const std::string plain = Bmp("upright", "-b MICROPDF417 --cols=3", text);
    ASSERT_FALSE(plain.empty());
    const std::vector<uint8_t> b = fixtures::ReadFile(plain);
    ASSERT_GE(b.size(), 26u);
    const int w0 = b[18] | b[19] << 8, h0 = b[22] | b[23] << 8;
    // zint's quiet zones: 4 modules of 4 pixels on each side.
    const double left = 16, top = 16, right = w0 - 16, bottom = h0 - 16;
    const double corners[4][2] = {{left, top}, {left, bottom}, {right, top}, {right, bottom}};  // TL BL TR BR
    for (int turn : {40, 60, 120, 200}) {
        SCOPED_TRACE(turn);
        const std::string bmp = Bmp("turned" + std::to_string(turn), "-b MICROPDF417 --cols=3", text,
                                    "-rotate " + std::to_string(turn));
        ASSERT_FALSE(bmp.empty());
        ASSERT_EQ(Decode(bmp, 32), text);
        const std::vector<uint8_t> t = fixtures::ReadFile(bmp);
        const int w = t[18] | t[19] << 8, h = t[22] | t[23] << 8;
        EXPECT_LE(std::abs(Field(12) - turn), 1);
        const double a = turn * 3.14159265358979 / 180;
        for (int i = 0; i < 4; ++i) {
            const double dx = corners[i][0] - w0 / 2.0, dy = corners[i][1] - h0 / 2.0;
            const double x = dx * std::cos(a) - dy * std::sin(a) + w / 2.0 - 0.5;
            const double y = dx * std::sin(a) + dy * std::cos(a) + h / 2.0 - 0.5;
            EXPECT_LE(std::hypot(Field(14 + 2 * i) - x, Field(15 + 2 * i) - y), 5.0) << "corner " << i;
            const int* exact = Ctl().Stacked.Pdf.ExactCorners[i];  // (y, x), TL BL TR BR
            EXPECT_LE(std::hypot(exact[1] - x, exact[0] - y), 3.0) << "walked corner " << i;
        }
    }
}

// The rows of skewed symbols and of symbols in perspective each run their own way, and a row
// whitened across the symbol is read again between its neighbours' row address patterns.
// The cases marked as misses are not read (each says where it is lost); none of them may
// report anything but the symbol's data.
TEST_F(StackedThroughControl, MicroPdf417SkewedInPerspectiveAndDamaged) {
    const std::string text = "Damaged rows read again 0123456789";
    const std::string perspective =
        "-virtual-pixel white -distort Perspective '0,0 0,0 100,0 100,12 0,100 0,100 100,100 100,96'";
    struct Case {
        int columns;
        const char* convert;
        bool damaged;
        bool reads;
    } cases[] = {
        {1, "", true, true},           {2, "", true, true},          {3, "", true, true},
        {4, "", true, true},           {2, "-rotate 20", true, true}, {4, "-rotate 20", true, true},
        {1, "-shear 10x0", false, true}, {3, "-shear 10x0", false, true}, {4, "-shear 8x0", false, true},
        {1, "-shear 0x6", false, true},
        // Misses, sheared across their rows: the lines across the near edge leave their row
        // before its far pattern, so the size stays unknown or no cell is filled.
        {2, "-shear 0x6", false, false},  {3, "-shear 0x6", false, false},
        {4, "-shear 0x4", false, false},  {2, "-shear 0x4", false, false},  {4, "-shear 0x8", false, false},
        // Misses, 4 columns sheared along the rows and in perspective: no line along the near
        // edge reads a row from its first to its last pattern, so no cell is filled.
        {4, "-shear 10x0", false, false},
        {1, "PERSPECTIVE", false, false}, {3, "PERSPECTIVE", false, false}, {4, "PERSPECTIVE", false, false},
        // Miss, 4 columns sheared further along the rows: the corner fit during extraction
        // never succeeds for it, and a symbol without fitted corners is refused.
        {4, "-shear 14x0", false, false},
    };
    int read = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.columns << " columns " << c.convert << (c.damaged ? " damaged" : ""));
        const std::string name = "skew" + std::to_string(c.columns);
        const std::string zint = "-b MICROPDF417 --cols=" + std::to_string(c.columns);
        const std::string turn = std::string(c.convert) == "PERSPECTIVE" ? perspective : c.convert;
        std::string bmp = Bmp(name, zint, text, c.damaged ? "" : turn);
        ASSERT_FALSE(bmp.empty());
        if (c.damaged) {
            // A band of 3 pixels whitened across the row at 45 % of the height (a row is 8).
            const std::vector<uint8_t> b = fixtures::ReadFile(bmp);
            ASSERT_GE(b.size(), 26u);
            const int w = b[18] | b[19] << 8, h = b[22] | b[23] << 8, y = h * 45 / 100;
            const std::string out = bmp + ".damaged.bmp";
            ASSERT_TRUE(fixtures::RunTool("convert '" + bmp + "' -fill white -draw 'rectangle 0," + std::to_string(y) +
                                         " " + std::to_string(w) + "," + std::to_string(y + 2) + "' " + turn +
                                         " -background white -colorspace Gray -type Grayscale BMP3:'" + out + "'"));
            bmp = out;
        }
        const std::string got = Decode(bmp, 32);
        EXPECT_TRUE(got.empty() || got == text) << "misread: " << got;
        read += got == text;
        if (c.reads) {
            EXPECT_EQ(got, text);
            EXPECT_EQ(Field(5), c.columns);
        }
    }
    EXPECT_GE(read, 10);
}

// A small symbol in perspective, an expected miss: no first line across it reads a second
// row address pattern, so no variant is identified and the symbol is not read. It must not
// report anything else.
TEST_F(StackedThroughControl, MicroPdf417SmallSymbolInPerspective) {
    const std::string bmp =
        Bmp("small", "-b MICROPDF417 --cols=1", "MicroPDF417",
            "-virtual-pixel white -distort Perspective '0,0 0,0 100,0 100,12 0,100 0,100 100,100 100,96'");
    ASSERT_FALSE(bmp.empty());
    const std::string got = Decode(bmp, 32);
    EXPECT_TRUE(got.empty() || got == "MicroPDF417") << "misread: " << got;
}

struct CompositeCase {
    const char* symbology;
    const char* primary;
    const char* data;
    const char* joined;
};

const CompositeCase kComposites[] = {
    {"GS1_128_CC", "[01]12345678901231", "[10]ABC123", "011234567890123110ABC123"},
    {"EANX_CC", "331234567890", "[99]1234-abcd", "3312345678903991234-abcd"},
    {"EANX_CC", "1234567", "[99]1234-abcd", "12345670991234-abcd"},  // EAN-8: a 3-column CC-A
    {"UPCA_CC", "12345678901", "[99]1234-abcd", "0123456789012991234-abcd"},
    {"UPCE_CC", "0123456", "[99]1234-abcd", "1234565991234-abcd"},  // the six digits and the check digit
    {"DBAR_OMN_CC", "1234567890123", "[99]1234-abcd", "0112345678901231991234-abcd"},
    {"DBAR_LTD_CC", "1234567890123", "[99]1234-abcd", "0112345678901231991234-abcd"},
    {"DBAR_STK_CC", "1234567890123", "[99]1234-abcd", "0112345678901231991234-abcd"},
    {"DBAR_OMNSTK_CC", "1234567890123", "[99]1234-abcd", "0112345678901231991234-abcd"},
    {"DBAR_EXP_CC", "[01]12345678901231[3103]001750", "[21]ABC", "0112345678901231310300175021ABC"},
    {"DBAR_EXPSTK_CC", "[01]12345678901231[3103]001750", "[21]ABC", "0112345678901231310300175021ABC"},
};

std::string CompositeBmp(const CompositeCase& c, int mode, const std::string& convertArgs = "") {
    return Bmp(std::string(c.symbology) + std::to_string(mode),
               std::string("-b ") + c.symbology + " --mode=" + std::to_string(mode) + " --primary='" + c.primary + "'",
               c.data, convertArgs);
}

// Each composite with a CC-A and a CC-B component (GS1-128 also with a CC-C), upright, upside
// down (the components then meet the scan lines in the other order) and turned a quarter
// (column-wise lines), gives 'V' and the joined element strings.
TEST_F(StackedThroughControl, CompositesJoinTheirComponents) {
    for (const CompositeCase& c : kComposites) {
        const int modes = std::string(c.symbology) == "GS1_128_CC" ? 3 : 2;
        for (int mode = 1; mode <= modes; ++mode) {
            for (const char* turn : {"", "-rotate 180", "-rotate 90"}) {
                SCOPED_TRACE(::testing::Message() << c.symbology << " mode " << mode << " " << turn);
                const std::string bmp = CompositeBmp(c, mode, turn);
                ASSERT_FALSE(bmp.empty());
                EXPECT_EQ(Decode(bmp, 64), c.joined);
                EXPECT_EQ(Field(2), 'V');
                EXPECT_EQ(Field(4), 0);
                EXPECT_EQ(Field(9), 0);
            }
        }
    }
}

// Composites sheared along their rows: the 2D component's lines, laid across its slanted
// edge, cross its rows and are turned back onto them.
TEST_F(StackedThroughControl, CompositesShearedAlongTheirRows) {
    const struct {
        int composite, mode;
    } cases[] = {{1, 1}, {4, 1}, {0, 2}, {7, 2}};
    for (const auto& k : cases) {
        const CompositeCase& c = kComposites[k.composite];
        SCOPED_TRACE(::testing::Message() << c.symbology << " mode " << k.mode);
        EXPECT_EQ(Decode(CompositeBmp(c, k.mode, "-shear 6x0"), 64), c.joined);
        EXPECT_EQ(Field(2), 'V');
    }
}

// A 3-column CC-A has centre row address patterns in place of left ones: its corners are
// fitted through them and one line per row read from its right, reaching a codeword past the
// centre patterns. Upright it is read and joined; sheared across its rows it is an expected
// miss (its variant is identified, but the lines laid along its near edge fill none of its
// 12 cells), and then nothing but the joined data or nothing may be reported.
TEST_F(StackedThroughControl, ThreeColumnCcAReadOneLinePerRow) {
    const CompositeCase limited = {"DBAR_LTD_CC", "1234567890123", "[10]A1B2C3D4", "011234567890123110A1B2C3D4"};
    EXPECT_EQ(Decode(CompositeBmp(limited, 1), 64), limited.joined);
    EXPECT_EQ(Field(2), 'V');
    const std::string sheared = Decode(CompositeBmp(limited, 1, "-shear 0x3"), 64);
    EXPECT_TRUE(sheared.empty() || sheared == limited.joined) << "misread: " << sheared;
}

// GS1 DataBar composites of two rows or more, turned a little and a quarter back: whichever
// row the linear reader finishes on, the 2D component is looked for beyond the symbol's top
// row; read after the 2D component, the linear rows are followed one after another, also at
// one pixel a module, where a bar edge traced on a row runs on through the separator.
TEST_F(StackedThroughControl, StackedDataBarCompositesJoinFromEitherRow) {
    for (int k : {7, 8, 10}) {
        const CompositeCase& c = kComposites[k];
        for (int mode = 1; mode <= 2; ++mode) {
            for (const char* turn : {"-rotate 270", "-rotate 8", "-rotate -10"}) {
                SCOPED_TRACE(::testing::Message() << c.symbology << " mode " << mode << " " << turn);
                EXPECT_EQ(Decode(CompositeBmp(c, mode, turn), 64), c.joined);
                EXPECT_EQ(Field(2), 'V');
            }
        }
    }
    const CompositeCase& stacked = kComposites[7];
    ASSERT_EQ(std::string(stacked.symbology), "DBAR_STK_CC");
    for (const char* turn : {"", "-rotate 90", "-rotate 7"}) {
        SCOPED_TRACE(turn);
        const std::string bmp = fixtures::ZintLinearBmp(
            "stackedsmall", std::string("-b DBAR_STK_CC --mode=2 --primary='") + stacked.primary +
                                "' --scale=1 --whitesp=4 --vwhitesp=4",
            stacked.data, turn, 0);
        ASSERT_FALSE(bmp.empty());
        EXPECT_EQ(Decode(bmp, 64), stacked.joined);
    }
}

// Read alone, each component reports itself: the linear component under CodeKind 16, the
// 2D component's element string under CodeKind 32.
TEST_F(StackedThroughControl, ComponentsReadAloneReportThemselves) {
    const CompositeCase& gs1 = kComposites[0];
    EXPECT_EQ(Decode(CompositeBmp(gs1, 1), 16), "0112345678901231");
    EXPECT_EQ(Field(2), 'W');
    EXPECT_EQ(Decode(CompositeBmp(gs1, 3), 8), "10ABC123");
    EXPECT_EQ(Field(2), 'Y');
    const CompositeCase& omni = kComposites[5];
    EXPECT_EQ(Decode(CompositeBmp(omni, 2), 16), "0112345678901231");
    EXPECT_EQ(Decode(CompositeBmp(omni, 2), 32), "991234-abcd");
    EXPECT_EQ(Field(2), 'Y');
    EXPECT_EQ(Decode(CompositeBmp(omni, 1), 32), "991234-abcd");
    EXPECT_EQ(Field(2), 'Y');
    // A DataBar Limited with its linkage flag set is still a symbol of its own under 16.
    const CompositeCase& limited = kComposites[6];
    ASSERT_EQ(std::string(limited.symbology), "DBAR_LTD_CC");
    EXPECT_EQ(Decode(CompositeBmp(limited, 1), 16), "0112345678901231");
    EXPECT_EQ(Decode(CompositeBmp(limited, 1), 32), "991234-abcd");
    // Linear symbols without a composite component are not reported under CodeKind 64.
    const std::string plain = Bmp("plain", "-b GS1_128", "[01]12345678901231");
    EXPECT_EQ(Decode(plain, 64), "");
}

// A CC-A over GS1-128 and over GS1 DataBar: its rows read by the line walk. Each of the
// component's rows, read from zint's modules from either side, gives its two outer row
// address patterns and a codeword in every column in step; the control reads the symbol,
// alone and joined, and the cells its lines filled hold what the walk reads from each row.
TEST_F(StackedThroughControl, CcAOverGs1128AndDataBarIsReadByTheLineWalk) {
    const struct {
        const CompositeCase* composite;
        const char* component;
    } cases[] = {{&kComposites[0], "10ABC123"}, {&kComposites[5], "991234-abcd"}};
    for (const auto& k : cases) {
        const CompositeCase& c = *k.composite;
        SCOPED_TRACE(c.symbology);
        const std::string bmp = CompositeBmp(c, 1);
        ASSERT_FALSE(bmp.empty());
        EXPECT_EQ(Decode(bmp, 64), c.joined);
        EXPECT_EQ(Field(2), 'V');
        ASSERT_EQ(Decode(bmp, 32), k.component);
        EXPECT_EQ(Field(2), 'Y');
        const Pdf417Symbol& symbol = Ctl().Stacked.Symbol;
        ASSERT_EQ(symbol.variant, kPdf417VariantCcA);
        const int rows = Field(4), columns = Field(5);
        ASSERT_EQ(symbol.rows, rows);
        ASSERT_EQ(symbol.columns, columns);
        const fixtures::ModuleRows m = fixtures::ZintDumpRows(
            std::string("-b ") + c.symbology + " --mode=1 --primary='" + c.primary + "'", c.data);
        ASSERT_GE(static_cast<int>(m.size()), rows);
        auto walk = std::make_unique<EngineContext>();
        StackedEngineInit(*walk);
        walk->Stacked.Symbol.columns = columns;
        walk->Stacked.Micro.VariantType = 2;
        for (int r = 0; r < rows; ++r) {
            for (const bool fromRight : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "row " << r << (fromRight ? " from the right" : ""));
                std::vector<bool> modules = m[r];
                if (fromRight) std::reverse(modules.begin(), modules.end());
                const std::vector<int> runs = fixtures::TrimmedModuleRuns(modules);
                Pdf417LineCodeword line[kLineCodewordMax];
                line[0] = Pdf417LineCodeword{};
                line[0].position = runs[0];
                const int n = Pdf417ReadLineCodewords(*walk, fromRight ? 5 : 4, runs.data(), static_cast<int>(runs.size()), line, -1);
                EXPECT_EQ(walk->Stacked.Reader.LinePatternFlags & (kLineSawStart | kLineSawStop), kLineSawStart | kLineSawStop);
                // The outer patterns' row: the left one's number less one.
                const Pdf417LineCodeword& left = fromRight ? line[n - 1] : line[0];
                ASSERT_TRUE(left.code > 2000 && left.code <= 2052) << left.code;
                const int matrixRow = left.code - 2001;
                int codewords = 0;
                for (int i = 0; i < n; ++i) {
                    if (line[i].code < 0 || line[i].code > 928) continue;
                    ++codewords;
                    ASSERT_GE(line[i].column, 0);
                    ASSERT_LT(line[i].column, columns);
                    EXPECT_EQ(line[i].cluster, matrixRow % 3);
                    EXPECT_EQ(Ctl().Stacked.Matrix[matrixRow][line[i].column].value, line[i].code) << "column " << line[i].column;
                }
                EXPECT_EQ(codewords, columns);
            }
        }
    }
}

// The two components of an EAN-13 composite cut apart and laid side by side: the 2D
// component is read (alone under CodeKind 32) but does not lie against the linear component,
// so nothing is joined; laid back over it they join again.
TEST_F(StackedThroughControl, ComponentsApartAreNotJoined) {
    const std::string bmp = CompositeBmp(kComposites[1], 1);
    ASSERT_FALSE(bmp.empty());
    const std::string png = bmp.substr(0, bmp.size() - 4) + ".png";
    const std::string top = bmp + ".top.png", bottom = bmp + ".bottom.png";
    // The 2D component fills the first 46 rows of zint's 500-pixel-wide picture.
    ASSERT_TRUE(fixtures::RunTool("convert '" + png + "' -crop 500x46+0+0 +repage '" + top + "' && convert '" + png +
                                  "' -crop 500x218+0+46 +repage -background white -gravity west -extent 950x218 '" +
                                  bottom + "'"));
    for (const char* side : {"west", "east"}) {
        SCOPED_TRACE(side);
        const std::string out = bmp + "." + side + ".bmp";
        ASSERT_TRUE(fixtures::RunTool("convert \\( '" + top + "' -background white -gravity " + side +
                                      " -extent 950x46 \\) '" + bottom +
                                      "' -append -colorspace Gray -type Grayscale BMP3:'" + out + "'"));
        EXPECT_EQ(Decode(out, 32), "991234-abcd");
        EXPECT_EQ(Decode(out, 64), std::string(side) == "west" ? kComposites[1].joined : "");
    }
}

// Two composites one above the other, as on a sheet of labels, close enough that each
// linear component has the other label's 2D component on its far side (on a line that
// crosses both, right against its bottom): each decode joins a linear component to its own
// 2D component only, in every turn and in either order.
TEST_F(StackedThroughControl, LabelsOneAboveTheOtherJoinTheirOwnComponents) {
    const CompositeCase others[] = {
        {"GS1_128_CC", "[01]98765432109213", "[10]XYZ987", "019876543210921310XYZ987"},
        {"EANX_CC", "401234567890", "[99]5678-wxyz", "4012345678901995678-wxyz"},
        {"UPCA_CC", "65432109876", "[99]5678-wxyz", "0654321098767995678-wxyz"},
        {"DBAR_OMN_CC", "9876543210921", "[99]5678-wxyz", "0198765432109213995678-wxyz"},
        {"DBAR_EXP_CC", "[01]98765432109213[3103]004321", "[21]XYZ", "0198765432109213310300432121XYZ"},
        {"DBAR_STK_CC", "9876543210921", "[99]5678-wxyz", "0198765432109213995678-wxyz"},
    };
    const CompositeCase* ours[] = {&kComposites[0], &kComposites[1], &kComposites[3], &kComposites[5],
                                   &kComposites[9], &kComposites[7]};
    for (int k = 0; k < 6; ++k) {
        const CompositeCase* pair[2] = {ours[k], &others[k]};
        for (int mode = 1; mode <= 2; ++mode) {
            std::string png[2];
            for (int i = 0; i < 2; ++i) {
                const CompositeCase& c = *pair[i];
                const std::string bmp = fixtures::ZintLinearBmp(
                    std::string("label") + std::to_string(i) + c.symbology + std::to_string(mode),
                    std::string("-b ") + c.symbology + " --mode=" + std::to_string(mode) + " --primary='" +
                        c.primary + "' --scale=2 --whitesp=4 --vwhitesp=2",
                    c.data, "", 0);
                ASSERT_FALSE(bmp.empty());
                png[i] = bmp.substr(0, bmp.size() - 4) + ".png";
            }
            for (int order = 0; order < 2; ++order) {
                for (const char* turn : {"0", "90", "180", "270"}) {
                    SCOPED_TRACE(::testing::Message() << pair[0]->symbology << " mode " << mode << " order " << order
                                                      << " turned " << turn);
                    const std::string out = png[0] + ".labels" + std::to_string(order) + "-" + turn + ".bmp";
                    ASSERT_TRUE(fixtures::RunTool("convert '" + png[order] + "' '" + png[1 - order] +
                                                  "' -append -rotate " + turn +
                                                  " -colorspace Gray -type Grayscale BMP3:'" + out + "'"));
                    const std::string text = Decode(out, 64);
                    EXPECT_TRUE(text == pair[0]->joined || text == pair[1]->joined) << text;
                }
            }
        }
    }
}

}  // namespace
}  // namespace vistrel
