// Micro QR location: the outline found for drawn symbols in every quarter turn, the format
// information with errors and mirrored, and the profile and outline steps the location
// relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/context.h"
#include "symbologies/qr/corners/qr_edge_trace.h"
#include "symbologies/qr/decode/micro_qr_format.h"
#include "symbologies/qr/routes/micro_qr_locate.h"
#include "symbologies/qr/corners/micro_qr_outline.h"
#include "symbologies/qr/micro_qr_tables.h"
#include "symbologies/qr/timing/micro_qr_timing.h"
#include "symbologies/qr/timing/micro_qr_timing_ends.h"
#include "symbologies/qr/routes/qr_micro_candidates.h"
#include "symbologies/qr/qr_reader.h"
#include "symbologies/qr/qr_tables.h"
#include "tests/qr/qr_decode_fixtures.h"
#include "tests/support/qr_fixtures.h"
#include "tests/support/zint_dump.h"

namespace vistrel {
namespace {

using fixtures::ModuleRows;
using testing::GreyImage;
using testing::PreparedQrArea;

constexpr int kScale = 6;  // pixels a module
constexpr int kQuiet = 3;  // quiet modules around the drawn symbol

// Turns the matrix clockwise by a quarter.
ModuleRows Turned(const ModuleRows& m) {
    const int n = static_cast<int>(m.size());
    ModuleRows out(n, std::vector<bool>(n));
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) out[c][n - 1 - r] = m[r][c];
    return out;
}

ModuleRows Transposed(const ModuleRows& m) { return fixtures::Transposed(m); }

GreyImage Draw(const ModuleRows& m) {
    const fixtures::ModuleImage d = fixtures::DrawModules(m, kScale, kQuiet);
    GreyImage g(d.Width, d.Height, 255);
    g.Pixels = d.Pixels;
    return g;
}

// Where module (column, row) of the upright symbol lies after `quarters` clockwise turns,
// in 1/32 pixel at the module's centre.
ImagePoint ModuleCentre(int n, int column, int row, int quarters) {
    for (int q = 0; q < quarters; ++q) {
        const int c = n - 1 - row, r = column;
        column = c;
        row = r;
    }
    return {((kQuiet + column) * kScale + kScale / 2) * 32, ((kQuiet + row) * kScale + kScale / 2) * 32};
}

// A prepared area of the drawn symbol with the finder search run as for CodeKind 2; the
// finder record nearest to `centre`.
struct LocatedArea {
    std::unique_ptr<PreparedQrArea> Area;
    int Finder = -1;

    LocatedArea(const GreyImage& image, ImagePoint centre) {
        Area = std::make_unique<PreparedQrArea>(image);
        if (!Area->Ready()) return;
        EngineContext& ctx = Area->Ctx();
        ctx.Run.SymbologyMask = 0x2001;
        QrResetAndFindFinders(ctx);
        int64_t best = -1;
        for (int i = 0; i < ctx.Qr.QrFinderCount; ++i) {
            const QrFinderRecord& r = ctx.Qr.QrFinderRecords[i];
            const int64_t d = int64_t{r.X - centre.x} * (r.X - centre.x) + int64_t{r.Y - centre.y} * (r.Y - centre.y);
            if (best < 0 || d < best) best = d, Finder = i;
        }
    }
    EngineContext& Ctx() { return Area->Ctx(); }
};

ModuleRows MicroQr(int version, int secure, int mask, const std::string& data) {
    return fixtures::ZintDump("-b MICROQR --vers=" + std::to_string(version) + " --secure=" +
                                  std::to_string(secure) + " --mask=" + std::to_string(mask),
                              data);
}

// C0 and the constructed C2 lie within a pixel of their module centres; the far timing ends
// C1 and C3, measured on the fan line that the contrast steps pick, within half a module.
constexpr int kCornerTolerance = 32;
constexpr int kTimingEndTolerance = (kScale / 2 + 1) * 32;

void ExpectNear(ImagePoint got, ImagePoint want, int tolerance, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
}

struct LocateCase {
    int version, secure, mask;
    const char* data;
    int level;
};

TEST(MicroQrLocation, OutlineOnTheCornerModulesInEveryQuarterTurn) {
    const LocateCase cases[] = {{1, 1, 3, "31415", 0},
                                {2, 2, 1, "A1B2", 1},
                                {3, 1, 2, "location", 0},
                                {4, 3, 0, "QUARTER", 2}};
    for (const LocateCase& c : cases) {
        ModuleRows m = MicroQr(c.version, c.secure, c.mask, c.data);
        const int n = 2 * c.version + 9;
        ASSERT_EQ(static_cast<int>(m.size()), n) << "zint M" << c.version;
        for (int quarters = 0; quarters < 4; ++quarters, m = Turned(m)) {
            const std::string what = "M" + std::to_string(c.version) + " turned " + std::to_string(quarters);
            LocatedArea a(Draw(m), ModuleCentre(n, 3, 3, quarters));
            ASSERT_GE(a.Finder, 0) << what;
            EngineContext& ctx = a.Ctx();
            ctx.Symbol.EcLevel = ctx.Symbol.MaskPattern = -1;
            ASSERT_EQ(MicroQrLocate(ctx, a.Finder), 0) << what;
            EXPECT_EQ(ctx.Symbol.SymbolSize, n) << what;
            EXPECT_EQ(ctx.Symbol.SymbolVersion, c.version) << what;
            EXPECT_EQ(ctx.Symbol.EcLevel, c.level) << what;
            EXPECT_EQ(ctx.Symbol.MaskPattern, c.mask) << what;
            EXPECT_EQ(ctx.Symbol.Orientation, 0) << what;
            const ImagePoint* o = ctx.Qr.MicroQrOutline;
            ExpectNear(o[0], ModuleCentre(n, 0, 0, quarters), kCornerTolerance, what + " C0");
            ExpectNear(o[1], ModuleCentre(n, n - 1, 0, quarters), kTimingEndTolerance, what + " C1");
            ExpectNear(o[2], ModuleCentre(n, n - 1, n - 1, quarters), kCornerTolerance, what + " C2");
            ExpectNear(o[3], ModuleCentre(n, 0, n - 1, quarters), kTimingEndTolerance, what + " C3");
        }
    }
}

// A stained timing pattern (a light module painted dark, a dark one painted light): the
// timing walks and the run counts still reach the far corners, and the symbol reads.
TEST(MicroQrLocation, StainedTimingPatternStillReachesTheFarCorners) {
    ModuleRows m = MicroQr(4, 1, 1, "STAINED TIMING");
    ASSERT_EQ(m.size(), 17u);
    m[0][9] = true;    // row 0, column 9: light in the pattern
    m[12][0] = false;  // column 0, row 12: dark in the pattern
    LocatedArea a(Draw(m), ModuleCentre(17, 3, 3, 0));
    ASSERT_GE(a.Finder, 0);
    EngineContext& ctx = a.Ctx();
    ctx.Symbol.EcLevel = ctx.Symbol.MaskPattern = -1;
    ASSERT_EQ(MicroQrLocate(ctx, a.Finder), 0);
    ExpectNear(ctx.Qr.MicroQrOutline[1], ModuleCentre(17, 16, 0, 0), kTimingEndTolerance, "C1");
    ExpectNear(ctx.Qr.MicroQrOutline[3], ModuleCentre(17, 0, 16, 0), kTimingEndTolerance, "C3");
    const int length = MicroQrDecodeCandidate(ctx, a.Finder);
    ASSERT_EQ(length, 14);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ctx.Symbol.SymbolData), 14), "STAINED TIMING");
}

// Format modules: row 8, columns 1..8 carry bits 14..7; column 8, rows 7..1 bits 6..0.
void FlipFormatBit(ModuleRows& m, int bit) {
    if (bit >= 7) m[8][15 - bit] = !m[8][15 - bit];
    else m[bit + 1][8] = !m[bit + 1][8];
}

int Distance(int a, int b) { return __builtin_popcount((a ^ b) & 0x7FFF); }

TEST(MicroQrFormat, ErrorsUpToThreeBitsAreCorrected) {
    const ModuleRows clean = MicroQr(2, 2, 3, "ERR");
    ASSERT_EQ(clean.size(), 13u);
    // M2-M is symbol number 2; with mask 3 the data value is 11.
    const int word = MicroQrFormatWords[(2 << 2) | 3];

    ModuleRows three = clean;
    for (int bit : {14, 7, 0}) FlipFormatBit(three, bit);
    LocatedArea a(Draw(three), ModuleCentre(13, 3, 3, 0));
    ASSERT_GE(a.Finder, 0);
    ASSERT_EQ(MicroQrLocate(a.Ctx(), a.Finder), 0);
    EXPECT_EQ(a.Ctx().Symbol.SymbolVersion, 2);
    EXPECT_EQ(a.Ctx().Symbol.EcLevel, 1);
    EXPECT_EQ(a.Ctx().Symbol.MaskPattern, 3);

    // Four flips that leave the word 4 or more bits from every format word.
    int flips = -1;
    for (int set = 0; set < (1 << 15) && flips < 0; ++set) {
        if (__builtin_popcount(set) != 4) continue;
        bool far = true;
        for (uint16_t w : MicroQrFormatWords) far = far && Distance(word ^ set, w) >= 4;
        if (far) flips = set;
    }
    ASSERT_GE(flips, 0);
    ModuleRows four = clean;
    for (int bit = 0; bit < 15; ++bit)
        if (flips & (1 << bit)) FlipFormatBit(four, bit);
    LocatedArea b(Draw(four), ModuleCentre(13, 3, 3, 0));
    ASSERT_GE(b.Finder, 0);
    EXPECT_EQ(MicroQrLocate(b.Ctx(), b.Finder), -1);
    EXPECT_EQ(b.Ctx().Symbol.Orientation, 2);
    EXPECT_EQ(b.Ctx().Symbol.FailBits, 0u);
}

TEST(MicroQrFormat, MirroredSymbolReadsReversedUnderMirrorMode) {
    const ModuleRows m = Transposed(MicroQr(3, 2, 1, "MIRROR"));
    LocatedArea a(Draw(m), ModuleCentre(15, 3, 3, 0));
    ASSERT_GE(a.Finder, 0);
    EngineContext& ctx = a.Ctx();
    ctx.Run.MirrorBits = 1;
    ASSERT_EQ(MicroQrLocate(ctx, a.Finder), 0);
    EXPECT_EQ(ctx.Symbol.Orientation, 1);
    EXPECT_EQ(ctx.Symbol.SymbolVersion, 3);
    EXPECT_EQ(ctx.Symbol.EcLevel, 1);
    EXPECT_EQ(ctx.Symbol.MaskPattern, 1);
}

TEST(MicroQrFormat, WordsSymbolNumbersAndMasks) {
    for (int i = 0; i < 32; ++i) EXPECT_EQ(MicroQrFormatWords[i] ^ kMicroQrFormatMask, QrFormatWords[i]) << i;
    EXPECT_EQ(MicroQrFormatExact(0x4445), 0x4445);
    EXPECT_EQ(MicroQrFormatExact(0x4444), -1);
    EXPECT_EQ(MicroQrReverseFormatWord(0x0001), 0x4000);
    EXPECT_EQ(MicroQrReverseFormatWord(0xC003), 0x6001) << "bit 15 is dropped";

    struct Case {
        int unmasked, version, level, mask;
    };
    const Case cases[] = {{0x0000, 1, 0, 0}, {0x7FFF, 4, 2, 3}, {0x1000, 2, 0, 0},
                          {0x2400, 2, 1, 1}, {0x3800, 3, 0, 2}, {0x4C00, 3, 1, 3},
                          {0x5000, 4, 0, 0}, {0x6000, 4, 1, 0}};
    for (const Case& c : cases) {
        int version = 0, level = -1;
        EXPECT_EQ(MicroQrSymbolNumber(c.unmasked, version, level), 0);
        EXPECT_EQ(version, c.version) << std::hex << c.unmasked;
        EXPECT_EQ(level, c.level) << std::hex << c.unmasked;
        EXPECT_EQ(MicroQrFormatMask(c.unmasked), c.mask) << std::hex << c.unmasked;
    }
}

TEST(MicroQrLocation, SizeIsElevenFromTheFirstStep) {
    const GreyImage blank = testing::Blank(120, 120, 255);
    PreparedQrArea area(blank);
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    ctx.Symbol.SymbolSize = 0;
    EXPECT_EQ(MicroQrLocate(ctx, 5), -1) << "no such finder record";
    EXPECT_EQ(ctx.Symbol.SymbolSize, 11);
    EXPECT_EQ(ctx.Symbol.SymbolVersion, 1);
}

// A lone finder pattern above and left of the symbol is the first finder record; the
// symbol's own finder, the second record, is tried after it.
TEST(MicroQrCandidates, EveryFlaggedRecordIsTried) {
    const ModuleRows m = MicroQr(3, 1, 0, "DECOY");
    ASSERT_EQ(m.size(), 15u);
    GreyImage image = testing::Blank(300, 300, 255);
    auto module = [&](int x0, int y0, int column, int row) {
        for (int y = 0; y < kScale; ++y)
            for (int x = 0; x < kScale; ++x) image.At(x0 + column * kScale + x, y0 + row * kScale + y) = 0;
    };
    for (int r = 0; r < 15; ++r)
        for (int c = 0; c < 15; ++c)
            if (m[r][c]) module(150, 150, c, r);
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c)
            if (std::max(std::abs(r - 3), std::abs(c - 3)) != 2) module(30, 30, c, r);
    PreparedQrArea area(image);
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    ctx.Run.SymbologyMask = 0x2001;
    ASSERT_EQ(QrResetAndFindFinders(ctx), 2);
    ASSERT_LT(ctx.Qr.QrFinderRecords[0].X, 100 * 32) << "the lone finder comes first";
    ASSERT_EQ(MicroQrTryCandidates(ctx, 2), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ctx.Symbol.SymbolData), ctx.Symbol.DataLength), "DECOY");
    EXPECT_EQ(ctx.Symbol.CodeKindLetter, 'Q');
}

// The beside test looks 1.25 modules outside the timing line: above row 0, left of column 0.
TEST(MicroQrTiming, BesideTestLooksOutsideTheTimingLine) {
    std::vector<uint8_t> pixels(100 * 100, 255);
    pixels[static_cast<size_t>(40) * 100 + 50] = 0;  // pixel (50, 40)
    pixels[static_cast<size_t>(50) * 100 + 40] = 0;  // pixel (40, 50)
    fixtures::ImageContext scene(100, 100, pixels);
    EngineContext& ctx = scene.Ctx();
    ctx.Lines.FinderThreshold = 128;
    const ImagePoint p{50 * 32 + 16, 50 * 32 + 16};
    const ImagePoint v{8 * 32, 0};  // an 8-pixel module along the row
    ImagePoint test;
    EXPECT_EQ(MicroQrBesideTest(ctx, p, v, 0, test), -1);
    EXPECT_EQ(test.x, p.x);
    EXPECT_EQ(test.y, p.y - 10 * 32);
    const ImagePoint down{0, 8 * 32};  // along column 0
    EXPECT_EQ(MicroQrBesideTest(ctx, p, down, 1, test), -1);
    EXPECT_EQ(test.x, p.x - 10 * 32);
    EXPECT_EQ(test.y, p.y);
    EXPECT_EQ(MicroQrBesideTest(ctx, {20 * 32, 20 * 32}, v, 0, test), 0);
    EXPECT_EQ(MicroQrBesideTest(ctx, {5 * 32, 50 * 32}, down, 1, test), -1) << "left of the image";
}

// Binary profiles of an 11-module timing row, five samples a module from the centre of
// module 0; 1 = light.
std::vector<int> TimingProfile(int n) {
    std::vector<int> s((n + 1) * 5, 1);
    for (int j = 0; j < static_cast<int>(s.size()); ++j) {
        const int module = (2 * j + 5) / 10;  // nearest module to sample j
        s[j] = module > n - 1 ? 1 : (module < 7 ? 0 : module % 2);
    }
    return s;
}

TEST(MicroQrTimingEnds, RunsGiveTheCentreOfTheLastModule) {
    auto ctx = std::make_unique<EngineContext>();
    ctx->Symbol.SymbolSize = 11;
    int centre = 0, end = 0;

    std::vector<int> s = TimingProfile(11);
    EXPECT_EQ(TimingRunsEnd(*ctx, s.data(), static_cast<int>(s.size()), centre, end), 50);
    EXPECT_EQ(end, 53);

    s = TimingProfile(11);
    s[35] = 0;  // a single wrong sample stays inside its run
    EXPECT_EQ(TimingRunsEnd(*ctx, s.data(), static_cast<int>(s.size()), centre, end), 50);

    s = TimingProfile(11);
    for (int j = 33; j <= 37; ++j) s[j] = 0;  // module 7 blotted: too few runs
    EXPECT_EQ(TimingRunsEnd(*ctx, s.data(), static_cast<int>(s.size()), centre, end), 52);
    EXPECT_EQ(end, 55);

    ctx->Symbol.SymbolSize = 17;
    s = TimingProfile(17);
    EXPECT_EQ(TimingRunsEnd(*ctx, s.data(), static_cast<int>(s.size()), centre, end), 80);
}

TEST(MicroQrTimingEnds, BlockThresholdsAndLargestValue) {
    // 40 samples: blocks of 16 average 100 and 140; the partial block of 8 samples (120)
    // takes the second block's threshold, the first is smoothed to (100 + 140 + 140) / 3.
    std::vector<int> s(40);
    for (int j = 0; j < 16; ++j) s[j] = j < 8 ? 90 : 110;
    for (int j = 16; j < 32; ++j) s[j] = j < 24 ? 120 : 160;
    for (int j = 32; j < 40; ++j) s[j] = 130;
    BinariseByBlocks(s.data(), 40, 16);
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[15], 0) << "110 is below the smoothed 126";
    EXPECT_EQ(s[16], 0);
    EXPECT_EQ(s[31], 1);
    EXPECT_EQ(s[32], 0) << "130 against 140, not against its own 130";

    const int ties[] = {1, 5, 5, 2};
    EXPECT_EQ(LargestValueIndex(ties, 4), 1);
    const int a[] = {10, 3, 9, 9};
    int d[3];
    AbsDifferences(a, 4, d);
    EXPECT_EQ(d[0], 7);
    EXPECT_EQ(d[1], 6);
    EXPECT_EQ(d[2], 0);
}

TEST(MicroQrOutline, MeetingPointsHalfAPixelUp) {
    ImagePoint p{-1, -1};
    EXPECT_EQ(IntersectLinesHalfUp({0, 0}, {2048, 0}, {1024, -1024}, {1024, 1024}, p), 0);
    EXPECT_EQ(p.x, 1536);
    EXPECT_EQ(p.y, 512);
    EXPECT_EQ(IntersectLinesHalfUp({0, 0}, {1024, 1024}, {0, 2048}, {2048, 0}, p), 0);
    EXPECT_EQ(p.x, 1536);
    EXPECT_EQ(p.y, 1536);
    p = {-1, -1};
    EXPECT_EQ(IntersectLinesHalfUp({0, 0}, {1024, 1024}, {0, 100}, {1024, 1124}, p), -1);
    EXPECT_EQ(IntersectLinesHalfUp({5, 0}, {5, 10}, {9, 0}, {9, 10}, p), -1);
    EXPECT_EQ(p.x, -1) << "parallel lines leave the point alone";
}

// An upright square outline of 11 modules of 1024 units (1/1024 px) and its finder box.
struct SquareOutline {
    std::unique_ptr<EngineContext> Ctx = std::make_unique<EngineContext>();
    ImagePoint C[4];
    static constexpr int kModule = 32 * 1024;  // 32 pixels a module
    ImagePoint At(int column, int row) const { return {(4 + column) * kModule, (4 + row) * kModule}; }
    SquareOutline() {
        C[0] = At(0, 0), C[1] = At(10, 0), C[2] = At(10, 10), C[3] = At(0, 10);
        ImagePoint* box = Ctx->Qr.QrFinderCornerSets.Sets[0].Corners;
        box[0] = At(0, 0), box[1] = At(6, 0), box[2] = At(6, 6), box[3] = At(0, 6);
    }
};

TEST(MicroQrOutline, GeometryCheckPrefersACornerThatPredictsTheFinder) {
    SquareOutline s;
    const ImagePoint truth = s.At(10, 10);
    // C2 slid two modules down the right edge: the right edge met with the diagonal through
    // the finder's inner corner is exact and wins.
    s.C[2] = {truth.x, truth.y + 2 * SquareOutline::kModule};
    MicroQrCheckGeometry(*s.Ctx, s.C, 11);
    EXPECT_EQ(s.C[2].x, truth.x);
    EXPECT_EQ(s.C[2].y, truth.y);
    // An exact corner stays.
    MicroQrCheckGeometry(*s.Ctx, s.C, 11);
    EXPECT_EQ(s.C[2].x, truth.x);
    EXPECT_EQ(s.C[2].y, truth.y);
}

TEST(MicroQrLocation, ReestimatedCornerCompletesTheParallelogram) {
    auto ctx = std::make_unique<EngineContext>();
    ctx->Geometry.ImageWidth = ctx->Geometry.ImageHeight = 100;
    ctx->Geometry.LastColumn32 = ctx->Geometry.LastRow32 = 99 * 32;
    ImagePoint* c = ctx->Qr.MicroQrOutline;
    c[0] = {320, 400}, c[1] = {2000, 600}, c[2] = {0, 0}, c[3] = {500, 2100};
    EXPECT_EQ(MicroQrReestimateCorner(*ctx), 0);
    EXPECT_EQ(c[2].x, 2180);
    EXPECT_EQ(c[2].y, 2300);
    EXPECT_EQ(ctx->Qr.QrFinderCornerSets.FinderLineCorner.x, 2180);
    c[1] = {3100, 600};
    EXPECT_EQ(MicroQrReestimateCorner(*ctx), -1) << "the completed corner lies outside";
    EXPECT_EQ(c[2].x, 3280);
}

TEST(MicroQrEdgeTrace, SegmentDarkTestNeedsAThirdOfTheSamples) {
    // Two 4-pixel dots on one row (x = 20, 60), three on another (x = 20, 60, 100).
    GreyImage image = testing::Blank(200, 80, 255);
    auto dot = [&](int x0, int y0) {
        for (int y = y0; y < y0 + 4; ++y)
            for (int x = x0; x < x0 + 4; ++x) image.At(x, y) = 0;
    };
    dot(20, 20), dot(60, 20);
    dot(20, 50), dot(60, 50), dot(100, 50);
    PreparedQrArea area(image);
    ASSERT_TRUE(area.Ready());
    const EngineContext& ctx = area.Ctx();
    auto test = [&](int x0, int x1, int y, int n) {
        return QrSegmentDarkTest(ctx, {x0 * 32 + 16, y * 32 + 16}, {x1 * 32 + 16, y * 32 + 16}, n);
    };
    // Eleven samples 10 pixels apart need three dark ones.
    EXPECT_EQ(test(0, 110, 21, 11), -1);
    EXPECT_EQ(test(0, 110, 51, 11), 0);
    // Five samples 20 pixels apart need one.
    EXPECT_EQ(test(0, 100, 21, 5), 0);
    EXPECT_EQ(test(5, 105, 21, 5), -1);
}

}  // namespace
}  // namespace vistrel
