// QR Code Model 1 symbols read through the decode driver. No encoder tool makes Model 1, so
// the symbols are built here: finder, separator and timing patterns, the Model 1 format word
// in the modules zint uses for the format word of Model 2, and byte-mode data placed in the
// reader's own Model 1 codeword order. Also the fourth corner's bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/context.h"
#include "engine/driver.h"
#include "symbologies/qr/decode/qr_bitstream.h"
#include "symbologies/qr/decode/qr_codewords.h"
#include "symbologies/qr/decode/qr_format.h"
#include "symbologies/qr/routes/micro_qr_locate.h"
#include "symbologies/qr/corners/qr_model1_corners.h"
#include "symbologies/qr/qr_tables.h"
#include "tests/qr/qr_decode_fixtures.h"
#include "tests/support/prep_fixtures.h"
#include "tests/support/qr_fixtures.h"

namespace vistrel {
namespace {

using fixtures::ModuleRows;
using testing::GreyImage;

constexpr int kScale = 4;  // pixels a module
constexpr int kQuiet = 4;

// Data value 0..31 of the format word with this level and mask.
int FormatValue(int level, int mask) {
    for (int d = 0; d < 32; ++d)
        if (QrFormatEcLevel(QrFormatWords[d]) == level && QrFormatMask(QrFormatWords[d]) == mask) return d;
    return -1;
}

// The modules of a 21-module symbol that carry each format bit (bit 14 first), found from
// zint's Model 2 version 1 symbols of all 32 format values.
struct FormatLayout {
    std::vector<std::pair<int, int>> Modules[15];  // (row, column)
    bool Found = false;
    FormatLayout() {
        std::vector<ModuleRows> dumps;
        std::vector<int> words;
        for (int level = 0; level < 4; ++level)
            for (int mask = 0; mask < 8; ++mask) {
                dumps.push_back(fixtures::ZintDump(fixtures::QrOptions(1, level, mask), "FORMAT"));
                if (dumps.back().size() != 21) return;
                words.push_back(QrFinderFormatWordsModel2[FormatValue(level, mask)]);
            }
        // Row 8 and column 8 beside the finders; the data modules between them can match a
        // bit by chance.
        auto besideFinder = [](int v) { return v <= 8 || v >= 13; };
        for (int r = 0; r < 21; ++r)
            for (int c = 0; c < 21; ++c)
                for (int bit = 0; bit < 15; ++bit) {
                    if ((r != 8 && c != 8) || !besideFinder(r) || !besideFinder(c)) continue;
                    bool all = true;
                    for (size_t k = 0; k < dumps.size() && all; ++k)
                        all = dumps[k][r][c] == (((words[k] >> (14 - bit)) & 1) != 0);
                    if (all) Modules[bit].push_back({r, c});
                }
        Found = true;
        for (const auto& m : Modules) Found = Found && m.size() == 2;
    }
};

const FormatLayout& Layout() {
    static const FormatLayout layout;
    return layout;
}

void Finder(ModuleRows& m, int r0, int c0) {
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c) {
            const int d = std::max(std::abs(r - 3), std::abs(c - 3));
            m[r0 + r][c0 + c] = d != 2;
        }
}

// A Model 1 symbol of `text` in byte mode.
ModuleRows Model1Symbol(int version, int level, int mask, const std::string& text) {
    const int n = 4 * version + 17;
    ModuleRows m(n, std::vector<bool>(n, false));
    Finder(m, 0, 0);
    Finder(m, 0, n - 7);
    Finder(m, n - 7, 0);
    for (int k = 8; k < n - 8; ++k) m[6][k] = m[k][6] = k % 2 == 0;
    const int word = QrFinderFormatWordsModel1[FormatValue(level, mask)];
    for (int bit = 0; bit < 15; ++bit)
        for (auto [r, c] : Layout().Modules[bit]) {
            if (r >= 13) r += n - 21;
            if (c >= 13) c += n - 21;
            m[r][c] = ((word >> (14 - bit)) & 1) != 0;
        }

    // Codewords: blocks of data then their check words, as the reader lays them out.
    const int16_t* t = QrModel1Versions[version - 1];
    const int length = t[1 + level], data = t[5 + level], blocks = t[13 + level];
    fixtures::BitWriter w;
    w.Put(0, 4).Put(kQrModeByte, 4).Put(static_cast<int>(text.size()), version <= 9 ? 8 : 16);
    for (unsigned char ch : text) w.Put(ch, 8);
    const auto words = w.Codewords(blocks * data);
    std::vector<int> area(t[0], 0);
    for (int b = 0; b < blocks; ++b) {
        std::vector<int> d(words.begin() + b * data, words.begin() + (b + 1) * data);
        const auto check = fixtures::RsCheckWords(d, length - data, false);
        for (int j = 0; j < data; ++j) area[b * data + j] = d[j];
        for (int j = 0; j < length - data; ++j) area[blocks * data + b * (length - data) + j] = check[j];
    }
    // The module each codeword bit is read from, masked as the reader unmasks it.
    auto ctx = fixtures::DecodeContext();
    int count = 0;
    const auto source = fixtures::ReadSources(
        [&](const QrBitMatrix& matrix, uint8_t* out) {
            ctx->Qr.QrCodewordCount = 0;
            QrExtractModel1Codewords(*ctx, n, matrix, out, ctx->Qr.QrErasureFlags);
            return ctx->Qr.QrCodewordCount;
        },
        n, count);
    QrBitMatrix& plain = ctx->Sampling.MappingMatrix;
    QrBitMatrix& masked = ctx->Sampling.ModuleMatrix;
    for (auto& row : plain)
        for (auto& byte : row) byte = 0;
    for (int q = 0; q < count; ++q)
        for (int i = 0; i < 8; ++i) {
            const int s = source[8 * q + i];
            if (s >= 0 && ((area[q] >> (7 - i)) & 1))
                plain[s / kGridSide][(s % kGridSide) >> 3] |= static_cast<uint8_t>(0x80 >> (s % kGridSide & 7));
        }
    QrUnmask(mask, n, masked, plain);
    for (int s : source)
        if (s >= 0) m[s / kGridSide][s % kGridSide] = (masked[s / kGridSide][(s % kGridSide) >> 3] >> (7 - s % kGridSide % 8)) & 1;
    // The reader drops the bits of the 2 x 2 corner block from the first codeword; the block is
    // drawn as one dark corner module, the module the fourth-corner refinement settles on.
    m[n - 1][n - 2] = m[n - 2][n - 1] = m[n - 2][n - 2] = false;
    m[n - 1][n - 1] = true;
    return m;
}

ModuleRows Turned(const ModuleRows& m) {
    const int n = static_cast<int>(m.size());
    ModuleRows out(n, std::vector<bool>(n));
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) out[c][n - 1 - r] = m[r][c];
    return out;
}

GreyImage Draw(const ModuleRows& m) {
    const fixtures::ModuleImage d = fixtures::DrawModules(m, kScale, kQuiet);
    GreyImage g(d.Width, d.Height, 255);
    g.Pixels = d.Pixels;
    return g;
}

// The image turned clockwise by ImageMagick on a white background; empty on failure.
GreyImage TurnedBy(const GreyImage& image, int degrees, const std::string& name) {
    const std::string in = testing::FixtureDir() + "/" + name + "-in.pgm";
    const std::string out = testing::FixtureDir() + "/" + name + "-out.pgm";
    {
        std::ofstream f(in, std::ios::binary);
        f << "P5\n" << image.Width << " " << image.Height << "\n255\n";
        f.write(reinterpret_cast<const char*>(image.Pixels.data()), static_cast<std::streamsize>(image.Pixels.size()));
    }
    const std::string convert = "convert '" + in + "' -background white -rotate " + std::to_string(degrees) +
                                " -depth 8 '" + out + "' >/dev/null 2>&1";
    if (std::system(convert.c_str()) != 0) return {};
    return testing::ReadPgm(out);
}

struct Decode {
    bool Ok = false;
    std::string Data;
    SymbolInfo Record{};
};

Decode DecodeImage(const GreyImage& image) {
    auto ctx = std::make_unique<EngineContext>();
    testing::ArmMemoryImage(*ctx, image, 1);
    SetStart(*ctx, 0);
    Decode d;
    d.Record = ctx->InfData[0][0];
    d.Ok = ctx->Status.StatusWord[0] == 1;
    if (d.Ok) d.Data.assign(reinterpret_cast<const char*>(ctx->DecData[0]), d.Record[1]);
    return d;
}

std::string Text(int version, int level) {
    const int16_t* t = QrModel1Versions[version - 1];
    const int bytes = std::min(t[13 + level] * t[5 + level] - 3, 60);
    std::string s = "Model 1 v" + std::to_string(version) + ":";
    for (int i = 0; static_cast<int>(s.size()) < bytes; ++i) s += static_cast<char>('a' + i % 26);
    return s.substr(0, bytes);
}

struct Model1Case {
    int version, level, mask;
};

TEST(Model1Read, VersionsAndLevelsWithTheirFourthCorner) {
    ASSERT_TRUE(Layout().Found) << "zint's format modules";
    const Model1Case cases[] = {{1, 0, 0}, {2, 1, 3}, {4, 3, 5}, {7, 2, 6}, {10, 1, 2}, {14, 0, 7}};
    for (const Model1Case& c : cases) {
        const int n = 4 * c.version + 17;
        const std::string text = Text(c.version, c.level);
        ModuleRows m = Model1Symbol(c.version, c.level, c.mask, text);
        for (int quarters = 0; quarters < 4; ++quarters, m = Turned(m)) {
            const std::string what = "version " + std::to_string(c.version) + " turned " + std::to_string(quarters);
            const Decode d = DecodeImage(Draw(m));
            EXPECT_EQ(d.Data, text) << what;
            EXPECT_EQ(d.Record[3], 0) << what << ": Model 1";
            EXPECT_EQ(d.Record[4], c.version) << what;
            EXPECT_EQ(d.Record[5], n) << what;
            EXPECT_EQ(d.Record[6], c.level) << what;
            // The bottom-right corner module of the upright symbol, turned with it.
            double x = (kQuiet + n - 0.5) * kScale, y = x;
            const double side = (n + 2 * kQuiet) * kScale;
            for (int q = 0; q < quarters; ++q) {
                const double t = x;
                x = side - y;
                y = t;
            }
            EXPECT_NEAR(d.Record[20], x, 1.5) << what << " fourth corner x";
            EXPECT_NEAR(d.Record[21], y, 1.5) << what << " fourth corner y";
        }
    }
}

TEST(Model1Read, SymbolTurnedByTwentyDegrees) {
    ASSERT_TRUE(Layout().Found);
    for (int version : {3, 9}) {
        const std::string text = Text(version, 1);
        const GreyImage image = TurnedBy(Draw(Model1Symbol(version, 1, 4, text)), 20, "model1-" + std::to_string(version));
        ASSERT_GT(image.Width, 0);
        const Decode d = DecodeImage(image);
        EXPECT_EQ(d.Data, text) << version;
        EXPECT_NEAR(d.Record[12], 20, 2) << version;
    }
}

// The finder corner sets of an upright drawn symbol, with the far corner of the bottom-left
// finder's bottom edge and of the top-right finder's right edge one pixel out of line: the
// finder edge lines then meet some five pixels off the corner module, and the edge traces
// along the symbol's bottom and right edges bring the corner back.
TEST(Model1Corners, EdgeTracesCorrectTiltedFinderEdges) {
    const int version = 4, n = 4 * version + 17;
    const GreyImage image = Draw(Model1Symbol(version, 1, 3, Text(version, 1)));
    testing::PreparedQrArea area(image);
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    auto at = [](int column, int row) {
        return ImagePoint{((kQuiet + column) * kScale + kScale / 2) * 32, ((kQuiet + row) * kScale + kScale / 2) * 32};
    };
    const int origin[3][2] = {{0, 0}, {0, n - 7}, {n - 7, 0}};  // (column, row) of each finder
    for (int f = 0; f < 3; ++f) {
        QrFinderCornerSet& set = ctx.Qr.QrFinderCornerSets.Sets[f];
        const int c = origin[f][0], r = origin[f][1];
        set.Corners[0] = at(c, r), set.Corners[1] = at(c + 6, r);
        set.Corners[2] = at(c + 6, r + 6), set.Corners[3] = at(c, r + 6);
        for (int k = 0; k < 4; ++k)
            set.Midpoints[k] = {(set.Corners[k].x + set.Corners[(k + 1) % 4].x) / 2,
                                (set.Corners[k].y + set.Corners[(k + 1) % 4].y) / 2};
        set.Threshold = 128;
    }
    ctx.Qr.QrFinderCornerSets.Sets[1].Corners[2].y += 32;
    ctx.Qr.QrFinderCornerSets.Sets[2].Corners[2].x += 32;
    ctx.Qr.QrModelCopy = 0;
    ctx.Symbol.SymbolVersion = version;

    ASSERT_EQ(QrFourthCornerFromTimingLines(ctx, n), 0);
    const ImagePoint truth = at(n - 1, n - 1);
    const ImagePoint lines = ctx.Qr.QrFinderCornerSets.FinderLineCorner;
    const ImagePoint traced = ctx.Qr.QrFinderCornerSets.TracedCorner;
    EXPECT_GT(lines.x - truth.x, 4 * 32);
    EXPECT_GT(lines.y - truth.y, 4 * 32);
    EXPECT_NEAR(traced.x, truth.x, 32);
    EXPECT_NEAR(traced.y, truth.y, 32);
    EXPECT_GT(ctx.Qr.QrRefineThreshold, 0) << "the traces leave a refinement threshold";
}

// An image of 100 x 100 pixels with the finder corner sets of a symbol whose edge lines meet
// at (x, 3000) (1/32 px); no block map, so no edge trace finds a module and no refinement
// settles: the fourth corner is the meeting point itself.
struct CornerBounds {
    fixtures::ImageContext Scene{100, 100, std::vector<uint8_t>(100 * 100, 255)};
    explicit CornerBounds(int x) {
        EngineContext& ctx = Scene.Ctx();
        QrFinderCornerSetList& s = ctx.Qr.QrFinderCornerSets;
        s.Sets[1].Corners[3] = {320, 3000};
        s.Sets[1].Corners[2] = {960, 3000};
        s.Sets[2].Corners[1] = {x, 320};
        s.Sets[2].Corners[2] = {x, 960};
        ctx.Symbol.SymbolVersion = 1;
        ctx.Qr.QrModelCopy = 0;
    }
};

TEST(Model1Corners, FourthCornerInTheLastColumnIsRefused) {
    CornerBounds inside(99 * 32);
    EngineContext& a = inside.Scene.Ctx();
    EXPECT_EQ(QrModel1Corners(a), 0);
    EXPECT_EQ(a.Qr.QrFinderCornerSets.FourthCorner.x, 99 * 32);
    EXPECT_EQ(a.Qr.QrFinderCornerSets.FourthCorner.y, 3000);
    EXPECT_EQ(a.Symbol.SymbolSize, 21);

    // In the last pixel column but past its start: the edge lines meet inside the image
    // (x <= width x 32), the traced corner does not (x > (width - 1) x 32).
    CornerBounds last(99 * 32 + 16);
    EngineContext& b = last.Scene.Ctx();
    EXPECT_EQ(QrModel1Corners(b), -1);
    EXPECT_EQ(b.Qr.QrFinderCornerSets.FinderLineCorner.x, 99 * 32 + 16);
    EXPECT_TRUE(b.Symbol.FailBits & kQrFailCorners);

    CornerBounds preset(99 * 32 + 16);
    EngineContext& c = preset.Scene.Ctx();
    c.Qr.QrTwoFinderPreset = 1;
    EXPECT_EQ(QrModel1Corners(c), 0) << "the two-finder route set the corners";
    EXPECT_EQ(c.Symbol.FailBits, 0u);
}

}  // namespace
}  // namespace vistrel
