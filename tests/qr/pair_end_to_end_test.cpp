// QR symbols with one finder pattern painted over, read through the two-finder route: zint
// symbols, each finder covered in turn, upright and turned, decoded by Start from memory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/context.h"
#include "engine/driver.h"
#include "symbologies/qr/routes/qr_pair_candidates.h"
#include "symbologies/qr/qr_reader.h"
#include "symbologies/qr/decode/qr_version_pair.h"
#include "tests/support/control_fixtures.h"
#include "tests/support/prep_fixtures.h"
#include "tests/support/qr_fixtures.h"
#include "tests/support/test_names.h"

namespace vistrel {
namespace {

using testing::FixtureDir;
using testing::GreyImage;

constexpr int kModule = 6;            // zint --scale=3
constexpr int kQuiet = 4 * kModule;   // --quietzones gives QR 4 modules

enum Covered { kCoverTopLeft, kCoverTopRight, kCoverBottomLeft };
const char* const kCoverNames[3] = {"tl", "tr", "bl"};

// Text that fills a good part of the symbol, so that larger versions carry several blocks.
std::string MessageFor(int version) {
    std::string s = "Pair " + std::to_string(version) + ":";
    const size_t length = version < 10 ? 6 + 3 * version : 20 * version;
    for (size_t i = 0; s.size() < length; ++i) s += static_cast<char>('A' + i % 26);
    return s;
}

// A zint symbol (level M) with the finder in one corner painted white, then turned by
// ImageMagick and, when `warp` names an ImageMagick distortion, bent by it on a white
// border; `paint` adds ImageMagick draw options applied before the turn. Written as `ext`
// ("pgm" or "bmp"); the path, or empty when a tool fails.
std::string CoveredSymbolFile(int version, Covered cover, int degrees, const std::string& data,
                              const std::string& warp, const std::string& paint, const std::string& ext) {
    const int n = 4 * version + 17;
    const std::string name = "pair-v" + std::to_string(version) + kCoverNames[cover] + std::to_string(degrees) +
                             (warp.empty() ? "" : "-bent") + (paint.empty() ? "" : "-painted");
    const std::string bend = warp.empty() ? "" : " -bordercolor white -border 40 -virtual-pixel white " + warp;
    const std::string png = FixtureDir() + "/" + name + ".png";
    const std::string out = FixtureDir() + "/" + name + "." + ext;
    const int near0 = kQuiet, near1 = kQuiet + 7 * kModule - 1;
    const int far0 = kQuiet + (n - 7) * kModule, far1 = far0 + 7 * kModule - 1;
    const int x0 = cover == kCoverTopRight ? far0 : near0, x1 = cover == kCoverTopRight ? far1 : near1;
    const int y0 = cover == kCoverBottomLeft ? far0 : near0, y1 = cover == kCoverBottomLeft ? far1 : near1;
    const std::string zint = "zint -b QRCODE --vers=" + std::to_string(version) +
                             " --secure=2 --quietzones --scale=3 -d '" + data + "' -o '" + png +
                             "' >/dev/null 2>&1";
    const std::string convert = "convert '" + png + "' -fill white -draw 'rectangle " +
                                std::to_string(x0) + "," + std::to_string(y0) + " " + std::to_string(x1) +
                                "," + std::to_string(y1) + "'" + paint + " -background white -rotate " +
                                std::to_string(degrees) + bend + " -colorspace Gray -depth 8 " +
                                (ext == "bmp" ? "-type Grayscale BMP3:" : "") + "'" + out + "' >/dev/null 2>&1";
    if (std::system(zint.c_str()) != 0 || std::system(convert.c_str()) != 0) return {};
    return out;
}

GreyImage CoveredSymbol(int version, Covered cover, int degrees, const std::string& data,
                        const std::string& warp = "") {
    const std::string pgm = CoveredSymbolFile(version, cover, degrees, data, warp, "", "pgm");
    if (pgm.empty()) return {};
    return testing::ReadPgm(pgm);
}

struct PairCase {
    int version;
    Covered cover;
    int degrees;
};

void PrintTo(const PairCase& c, std::ostream* os) {
    *os << "v" << c.version << "-" << kCoverNames[c.cover] << "-" << c.degrees;
}

class TwoFinderSymbols : public ::testing::TestWithParam<PairCase> {};

TEST_P(TwoFinderSymbols, DecodeToTheirData) {
    const PairCase c = GetParam();
    const std::string data = MessageFor(c.version);
    const GreyImage image = CoveredSymbol(c.version, c.cover, c.degrees, data);
    ASSERT_GT(image.Width, 0);
    auto ctx = std::make_unique<EngineContext>();
    testing::ArmMemoryImage(*ctx, image, 1);
    SetStart(*ctx, 0);
    EXPECT_EQ(ctx->Qr.QrCandidateRoute, 1) << "read by the two-finder route";
    ASSERT_EQ(ctx->Status.StatusWord[0], 1);
    const SymbolInfo& record = ctx->InfData[0][0];
    EXPECT_EQ(record[0], 0);
    EXPECT_EQ(record[1], static_cast<int>(data.size()));
    EXPECT_EQ(record[2], 'Q');
    EXPECT_EQ(record[3], 1);
    EXPECT_EQ(record[4], c.version);
    EXPECT_EQ(record[5], 4 * c.version + 17);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ctx->DecData[0]), data.size()), data);
}

std::vector<PairCase> AllCases() {
    std::vector<PairCase> cases;
    for (int version : {2, 5, 10, 25})
        for (Covered cover : {kCoverTopLeft, kCoverTopRight, kCoverBottomLeft})
            for (int degrees : {0, 90, 17}) cases.push_back({version, cover, degrees});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(VersionsCoversTurns, TwoFinderSymbols, ::testing::ValuesIn(AllCases()),
    [](const auto& info) { return fixtures::TestName(::testing::PrintToString(info.param)); });

// Symbols of version 7 and up bent by a lens or around a cylinder: their alignment lines are
// followed along the traced borders and the missing finder rebuilt from curves. The same
// symbol straight reads through the straight grid. A case marked bentMissed is one the pair
// route does not read bent: the test holds that it is not read, and that it reads straight.
struct BentCase {
    int version;
    Covered cover;
    const char* warp;
    bool bentMissed = false;
};

void PrintTo(const BentCase& c, std::ostream* os) {
    *os << "v" << c.version << "-" << kCoverNames[c.cover] << " " << c.warp;
}

class BentTwoFinderSymbols : public ::testing::TestWithParam<BentCase> {};

TEST_P(BentTwoFinderSymbols, DecodeToTheirData) {
    const BentCase c = GetParam();
    const std::string data = MessageFor(c.version);
    for (const std::string& warp : {std::string(c.warp), std::string()}) {
        const GreyImage image = CoveredSymbol(c.version, c.cover, 0, data, warp);
        ASSERT_GT(image.Width, 0);
        auto ctx = std::make_unique<EngineContext>();
        testing::ArmMemoryImage(*ctx, image, 1);
        SetStart(*ctx, 0);
        if (c.bentMissed && !warp.empty()) {
            EXPECT_EQ(ctx->Status.StatusWord[0], 0) << "expected miss: " << warp;
            continue;
        }
        EXPECT_EQ(ctx->Qr.QrCandidateRoute, 1) << warp;
        ASSERT_EQ(ctx->Status.StatusWord[0], 1) << warp;
        EXPECT_EQ(ctx->InfData[0][0][4], c.version);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(ctx->DecData[0]), data.size()), data) << warp;
    }
}

INSTANTIATE_TEST_SUITE_P(
    LensAndCylinder, BentTwoFinderSymbols,
    ::testing::Values(BentCase{7, kCoverTopRight, "-distort Barrel '0 0 0.1'"},
                      BentCase{10, kCoverTopLeft, "-distort Barrel '0 0 0.1'"},
                      // Expected miss: the pair route, curve model then interpolation, misses this barrel pose.
                      BentCase{10, kCoverTopRight, "-distort Barrel '0 0 -0.1'", true},
                      BentCase{14, kCoverBottomLeft, "-distort Arc 20"},
                      BentCase{20, kCoverTopLeft, "-distort Barrel '0 0 -0.1'"},
                      BentCase{25, kCoverTopRight, "-distort Arc 20"},
                      BentCase{20, kCoverBottomLeft, "-distort Barrel '0 0 -0.1'"}),
    [](const auto& info) { return fixtures::TestName(info.index, ::testing::PrintToString(info.param)); });

// The alignment pattern centred on module (row, column) of the timing row or column painted
// white, with the timing modules through it drawn again: the pattern is gone, the timing
// pattern runs on unbroken.
std::string PaintOverAlignment(int row, int column) {
    auto box = [](const std::string& colour, int r0, int c0, int r1, int c1) {
        return " -fill " + colour + " -draw 'rectangle " + std::to_string(kQuiet + c0 * kModule) + "," +
               std::to_string(kQuiet + r0 * kModule) + " " + std::to_string(kQuiet + (c1 + 1) * kModule - 1) +
               "," + std::to_string(kQuiet + (r1 + 1) * kModule - 1) + "'";
    };
    std::string draw = box("white", row - 2, column - 2, row + 2, column + 2);
    for (int k = -2; k <= 2; ++k) {
        if (row == 6 && (column + k) % 2 == 0) draw += box("black", 6, column + k, 6, column + k);
        if (column == 6 && (row + k) % 2 == 0) draw += box("black", row + k, 6, row + k, 6);
    }
    return draw;
}

// Bent symbols of version 14 and up with one pattern of the first alignment row or column
// painted over: that pattern is not found, and its centre is filled in from the timing
// pattern along the traced border. Read through the control from a BMP file.
struct FilledCase {
    const char* name;
    int version;
    Covered cover;
    int row, column;  // module position of the painted pattern
    const char* warp;
};

void PrintTo(const FilledCase& c, std::ostream* os) { *os << c.name; }

class TimingFilledAlignment : public fixtures::ControlTest, public ::testing::WithParamInterface<FilledCase> {};

TEST_P(TimingFilledAlignment, ReadsThroughTheMissingPattern) {
    const FilledCase c = GetParam();
    const std::string data = MessageFor(c.version);
    const std::string bmp =
        CoveredSymbolFile(c.version, c.cover, 0, data, c.warp, PaintOverAlignment(c.row, c.column), "bmp");
    ASSERT_FALSE(bmp.empty());
    std::vector<LONG> records;
    EXPECT_EQ(DecodeBmp(bmp, 1, records), data);
    ASSERT_GE(records.size(), 6u);
    EXPECT_EQ(records[4], c.version);
    EXPECT_EQ(Ctl().Qr.QrCandidateRoute, 1) << "read by the two-finder route";
}

INSTANTIATE_TEST_SUITE_P(
    BentAndPainted, TimingFilledAlignment,
    ::testing::Values(FilledCase{"v14column", 14, kCoverBottomLeft, 26, 6, "-distort Barrel '0 0 0.1'"},
                      FilledCase{"v18row", 18, kCoverTopRight, 6, 30, "-distort Barrel '0 0 -0.1'"},
                      FilledCase{"v20row", 20, kCoverTopRight, 6, 62, "-distort Barrel '0 0 0.1'"},
                      FilledCase{"v25column", 25, kCoverBottomLeft, 32, 6, "-distort Barrel '0 0 -0.1'"},
                      FilledCase{"v30row", 30, kCoverTopRight, 6, 52, "-distort Barrel '0 0 -0.1'"}),
    [](const ::testing::TestParamInfo<FilledCase>& info) { return std::string(info.param.name); });

// The role the pair plays follows from the finder that is missing.
struct RoleCase {
    Covered cover;
    int roles, layout;
    int version;
};

void PrintTo(const RoleCase& c, std::ostream* os) { *os << "v" << c.version << "-" << kCoverNames[c.cover]; }

class PairRoles : public ::testing::TestWithParam<RoleCase> {};

TEST_P(PairRoles, FollowTheMissingFinder) {
    const RoleCase c = GetParam();
    const GreyImage image = CoveredSymbol(c.version, c.cover, 17, MessageFor(c.version));
    ASSERT_GT(image.Width, 0);
    testing::PreparedQrArea area(image);
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    const int count = QrResetAndFindFinders(ctx);
    ASSERT_GE(count, 2);
    // The two real finders are the pair accepted; a stray record forms none.
    int accepted = 0;
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count && accepted == 0; ++j) {
            const QrFinderRecord& a = ctx.Qr.QrFinderRecords[i];
            const QrFinderRecord& b = ctx.Qr.QrFinderRecords[j];
            ctx.Qr.QrCandidateCentres[0] = {a.X, a.Y};
            ctx.Qr.QrCandidateCentres[1] = {b.X, b.Y};
            ctx.Qr.QrFinderUsable[0] = ctx.Qr.QrFinderUsable[1] = 1;
            if (QrTwoFinderCandidate(ctx) == 0) accepted = 1;
        }
    ASSERT_EQ(accepted, 1);
    EXPECT_EQ(ctx.Qr.QrPairRoles, c.roles);
    EXPECT_EQ(ctx.Qr.QrCandidateLayout, c.layout);
    EXPECT_EQ(ctx.Symbol.SymbolModel, 1);
    EXPECT_EQ(ctx.Run.SymbologyMask, 0xC001) << "the mask is restored";
    // The distance across the symbol, and from version 7 the version block(s) beside the
    // finders present.
    const int n = 4 * c.version + 17;
    EXPECT_NEAR(QrEstimateSizeFromPair(ctx), n - 1, 1);
    EXPECT_EQ(QrReadVersionInfoPair(ctx), c.version >= 7 ? n : -1);
}

INSTANTIATE_TEST_SUITE_P(EachCover, PairRoles,
                         ::testing::Values(RoleCase{kCoverTopLeft, 0, 1, 5}, RoleCase{kCoverBottomLeft, 1, 2, 5},
                                           RoleCase{kCoverTopRight, 2, 3, 5}, RoleCase{kCoverTopLeft, 0, 1, 10},
                                           RoleCase{kCoverBottomLeft, 1, 2, 10}, RoleCase{kCoverTopRight, 2, 3, 10}),
    [](const auto& info) { return fixtures::TestName(::testing::PrintToString(info.param)); });

}  // namespace
}  // namespace vistrel
