/*
 * Checks how the version of a QR symbol is found: by matching the 18-bit version code, by reading
 * the two version blocks from a drawn image, and by estimating from the distance between finder
 * centres. The block tests change modules first and then build a DrawnSymbol from them.
 * QrReadVersionInfo gives the symbol size in modules and falls back to the estimate passed in,
 * while the matching and estimating functions give the version or -1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "symbologies/qr/qr_tables.h"
#include "symbologies/qr/decode/qr_version.h"
#include "tests/qr/qr_decode_fixtures.h"
#include "tests/support/qr_grid_fixtures.h"

namespace vistrel {
namespace {

using fixtures::DrawnSymbol;
using fixtures::ModuleRows;

// Valid for versions 7 to 40 only, since smaller symbols carry no version code and the table
// starts at 7.
int CodeOf(int version) { return QrVersionCodes[version - 7][1]; }

TEST(QrVersionCode, ThreeFlippedBitsMatchFourDoNot) {
    // The four positions in a row are distinct bits from 0 to 17. The first three are flipped
    // together, and the fourth then takes the word past the limit.
    const int flips[][4] = {{0, 1, 2, 3}, {17, 9, 4, 12}, {5, 11, 16, 0}, {6, 7, 13, 15}};
    for (int v = 7; v <= 40; ++v)
        for (const auto& f : flips) {
            const int three = CodeOf(v) ^ (1 << f[0]) ^ (1 << f[1]) ^ (1 << f[2]);
            int errors = 0;
            EXPECT_EQ(QrMatchVersionCode(three, errors), v);
            EXPECT_EQ(errors, 3);
            EXPECT_EQ(QrMatchVersionCode(three ^ (1 << f[3]), errors), -1) << v;
            // The error count is written on failure too and gives a distance above the limit of 3.
            EXPECT_GE(errors, 4);
        }
}

// Version block modules: block 1 at row i / 3, column n - 11 + i % 3; block 2 transposed.
std::vector<bool>::reference BlockModule(ModuleRows& m, int block, int i) {
    const int n = static_cast<int>(m.size());
    // In version 7, n is 45, so bit 17 is at row 5, column 34 + 2 = 36 in block 1 and at row 36,
    // column 5 in block 2. The returned reference writes through to the matrix.
    const int a = i / 3, b = n - 11 + i % 3;
    return block == 1 ? m[a][b] : m[b][a];
}
void WriteBlock(ModuleRows& m, int block, int word) {
    for (int i = 0; i < 18; ++i) BlockModule(m, block, i) = (word >> i) & 1;
}
void FlipBlockBits(ModuleRows& m, int block, std::initializer_list<int> bits) {
    for (int i : bits) BlockModule(m, block, i).flip();
}

ModuleRows Symbol(int version) {
    return fixtures::ZintDump(fixtures::QrOptions(version, 1, 3), "VERSION " + std::to_string(version));
}

TEST(QrVersionInfo, ReadFromTheImage) {
    for (int v : {7, 10, 21, 33, 40}) {
        const ModuleRows rows = Symbol(v);
        ASSERT_EQ(static_cast<int>(rows.size()), 4 * v + 17);
        DrawnSymbol s(rows, 4);
        // No version has 99 modules a side, as sizes are 4 * v + 17, so a result of 99 can only be
        // the estimate handed back.
        EXPECT_EQ(QrReadVersionInfo(s.Ctx(), 99), 4 * v + 17);
        EXPECT_EQ(QrVersionFromFinders(s.Ctx()), v);
    }
}

TEST(QrVersionInfo, DamagedBlocks) {
    const ModuleRows clean = Symbol(12);
    ASSERT_FALSE(clean.empty());
    const int size = 4 * 12 + 17;
    {  // three wrong modules in each block still match
        ModuleRows m = clean;
        FlipBlockBits(m, 1, {0, 8, 17});
        FlipBlockBits(m, 2, {3, 4, 5});
        DrawnSymbol s(m, 4);
        EXPECT_EQ(QrReadVersionInfo(s.Ctx(), 99), size);
    }
    {  // block 1 beyond matching: block 2 decides
        ModuleRows m = clean;
        FlipBlockBits(m, 1, {0, 1, 2, 3, 4});
        DrawnSymbol s(m, 4);
        EXPECT_EQ(QrReadVersionInfo(s.Ctx(), 99), size);
    }
    {  // both beyond matching: the estimate stands
        ModuleRows m = clean;
        FlipBlockBits(m, 1, {0, 1, 2, 3, 4});
        FlipBlockBits(m, 2, {10, 11, 12, 13});
        DrawnSymbol s(m, 4);
        EXPECT_EQ(QrReadVersionInfo(s.Ctx(), 99), 99);
    }
    {  // the block with fewer errors wins; equal counts choose block 2
        ModuleRows m = clean;
        // The codes name versions 9 and 8 while the symbol itself is version 12, so the result
        // shows which block was believed. Block 1 has one wrong bit and block 2 has two, and
        // version 9 wins with size 53.
        WriteBlock(m, 1, CodeOf(9) ^ 1);
        WriteBlock(m, 2, CodeOf(8) ^ 3);
        DrawnSymbol s(m, 4);
        EXPECT_EQ(QrReadVersionInfo(s.Ctx(), 99), 4 * 9 + 17);
        // Now both blocks have one wrong bit, and block 2 makes it version 8 with size 49. The
        // changed modules need a new DrawnSymbol.
        WriteBlock(m, 2, CodeOf(8) ^ 2);
        DrawnSymbol t(m, 4);
        EXPECT_EQ(QrReadVersionInfo(t.Ctx(), 99), 4 * 8 + 17);
    }
}

TEST(QrVersionInfo, WarpedSymbolsReadTheirVersion) {
    for (auto warp : {testing::Warp::kRotated23, testing::Warp::kPerspective}) {
        const testing::GridFixture f = testing::MakeGridFixture("version-warp", 25, "WARPED VERSION", warp);
        ASSERT_FALSE(f.Image.Pixels.empty());
        fixtures::ImageContext scene(f.Image.Width, f.Image.Height, f.Image.Pixels);
        testing::SetTrueCornerSets(scene.Ctx(), f);
        EXPECT_EQ(QrReadVersionInfo(scene.Ctx(), 0), 4 * 25 + 17);
    }
}

// Finder records with centre distances given in modules of 320 (10 pixels).
int VersionAt(double horizontal, double vertical, int layout = 0) {
    auto ctx = std::make_unique<EngineContext>();
    QrFinderCornerSet sets[3];
    for (QrFinderCornerSet& set : sets) {
        // Opposite midpoints are 1920 apart, six modules of 320, because the finder box runs
        // through the centres of its outer modules.
        set.Midpoints[0] = {960, 0};
        set.Midpoints[2] = {960, 1920};
        set.Midpoints[1] = {1920, 960};
        set.Midpoints[3] = {0, 960};
    }
    // The order is corner finder, bottom-left, top-right, with points given as {x, y}.
    const ImagePoint centres[3] = {{0, 0}, {0, static_cast<int>(vertical * 320)},
                                   {static_cast<int>(horizontal * 320), 0}};
    ctx->Qr.QrFinderPresence[0] = ctx->Qr.QrFinderPresence[1] = ctx->Qr.QrFinderPresence[2] = 1;
    ctx->Qr.QrCandidateLayout = static_cast<uint8_t>(layout);
    return QrFinderDistanceModules(*ctx, centres, sets[0], sets[1], sets[2]);
}

TEST(QrVersionEstimate, FinderDistanceInModules) {
    // Finder centres are 4 * v + 10 modules apart, so the version is (distance - 10) / 4 to the
    // nearest integer. A distance of 12.0 gives 0.5 and rounds up to 1, while 11.9 falls to 0 and
    // is refused. At the top, 172 gives 40.5, which rounds to 41 and is out of range.
    EXPECT_EQ(VersionAt(11.9, 11.9), -1);
    EXPECT_EQ(VersionAt(12.0, 12.0), 1);
    EXPECT_EQ(VersionAt(14.0, 14.0), 1);
    EXPECT_EQ(VersionAt(170.0, 170.0), 40);
    EXPECT_EQ(VersionAt(172.0, 172.0), -1);
    EXPECT_EQ(VersionAt(30.2, 34.9), 5);   // 4 apart: the smaller distance
    EXPECT_EQ(VersionAt(30.2, 33.0), 5);   // 2 apart: their mean, 31.6
    // With one distance in use, 30 gives version 5, and 40 gives 7.5, rounded up to 8.
    EXPECT_EQ(VersionAt(30.0, 40.0, 2), 5);  // corner and top-right only
    EXPECT_EQ(VersionAt(30.0, 40.0, 3), 8);  // corner and bottom-left only
    EXPECT_EQ(VersionAt(30.0, 40.0, 4), -1);
}

}  // namespace
}  // namespace vistrel
