/*
 * Checks how the QR format information is read from drawn symbols, and the vote and table searches
 * behind it. Symbols come from the zint encoder as module matrices; tests damage, overwrite or
 * transpose the format modules, then build a DrawnSymbol from the result and pass its context to
 * QrFinderFormatInfo. Changes to the modules must come before the DrawnSymbol is built. An exact
 * read is expected to return 0, a corrected one 1 and a failure -1. The vote and search tests use
 * no image and set the context fields directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <string>
#include <vector>

#include "symbologies/qr/decode/qr_format.h"
#include "symbologies/qr/qr_tables.h"
#include "tests/qr/qr_decode_fixtures.h"
#include "tests/support/qr_grid_fixtures.h"

namespace vistrel {
namespace {

using fixtures::DrawnSymbol;
using fixtures::ModuleRows;

// Modules of the two format copies, most significant bit first, as the QR Code standard places them.
std::vector<std::pair<int, int>> Copy1() {
    // Entries are {row, column}. Row 6 and column 6 are skipped because the timing patterns run
    // there, so (8, 5) is followed by (8, 7) and (7, 8) by (5, 8).
    return {{8, 0}, {8, 1}, {8, 2}, {8, 3}, {8, 4}, {8, 5}, {8, 7}, {8, 8},
            {7, 8}, {5, 8}, {4, 8}, {3, 8}, {2, 8}, {1, 8}, {0, 8}};
}
std::vector<std::pair<int, int>> Copy2(int n) {
    std::vector<std::pair<int, int>> p;
    // The seven high bits climb column 8 from the bottom row, then the eight low bits run along
    // row 8 to the right edge. For n = 25 that is rows 24 to 18, then columns 17 to 24.
    for (int i = 0; i < 7; ++i) p.push_back({n - 1 - i, 8});
    for (int i = 0; i < 8; ++i) p.push_back({8, n - 8 + i});
    return p;
}

// Overwrites both copies with the same 15-bit word, entry 0 taking bit 14 and entry 14 taking bit
// 0. The other modules stay as they were.
void WriteFormat(ModuleRows& m, int word) {
    const int n = static_cast<int>(m.size());
    for (const auto& copy : {Copy1(), Copy2(n)})
        for (int i = 0; i < 15; ++i) m[copy[i].first][copy[i].second] = (word >> (14 - i)) & 1;
}
// Flips bit `bit` (14 = most significant) of a copy.
void FlipFormatBit(ModuleRows& m, int copy, int bit) {
    // Bit 3 of copy 1, for example, is entry 11, the module at row 3 of column 8. Flipping the
    // same bit twice restores it.
    const auto p = copy == 1 ? Copy1() : Copy2(static_cast<int>(m.size()));
    m[p[14 - bit].first][p[14 - bit].second] = !m[p[14 - bit].first][p[14 - bit].second];
}

// Callers assert on the size or emptiness of the result before drawing it, so a failed dump ends
// the test there.
ModuleRows Symbol(int version, int level, int mask) {
    return fixtures::ZintDump(fixtures::QrOptions(version, level, mask), "FORMAT");
}

// Swaps bit i with bit 14 - i. Transposing a symbol does the same to copy 1: (8, 0) and (0, 8),
// entries 0 and 14, trade places.
int Reverse15(int w) {
    int r = 0;
    for (int i = 0; i < 15; ++i) r |= ((w >> i) & 1) << (14 - i);
    return r;
}

TEST(QrFormatInfo, CleanSymbolReadsExactlyAtEveryLevelAndMask) {
    for (int level = 0; level < 4; ++level)
        for (int mask = 0; mask < 8; mask += 3) {
            const ModuleRows rows = Symbol(2, level, mask);
            ASSERT_EQ(rows.size(), 25u);
            DrawnSymbol s(rows);
            EngineContext& ctx = s.Ctx();
            EXPECT_EQ(QrFinderFormatInfo(ctx), 0);
            EXPECT_EQ(ctx.Symbol.SymbolModel, 1);
            EXPECT_EQ(ctx.Symbol.Orientation, 0);
            EXPECT_EQ(ctx.Symbol.EcLevel, level);
            EXPECT_EQ(ctx.Symbol.MaskPattern, mask);
            // The XOR turns the level order into the two level bits of the word. Level 2 with mask
            // 6 gives 3 << 3 | 6 = 30.
            const int value = ((level ^ 1) << 3) | mask;  // L 01, M 00, Q 11, H 10
            EXPECT_EQ(ctx.Qr.QrFormatWord, QrFinderFormatWordsModel2[value]);
            for (int plan = 0; plan < 4; ++plan) EXPECT_EQ(ctx.Qr.QrFormatRawWords[plan], ctx.Qr.QrFormatWord);
        }
}

// A plan joins a high part and a low part of the word, so the place of the damage decides which
// plans suffer.
TEST(QrFormatInfo, DamagedCopiesAreOutvotedOrCorrected) {
    const ModuleRows clean = Symbol(3, 1, 5);
    ASSERT_FALSE(clean.empty());
    {  // Copy 1 damaged on line 1: plans 0 and 3 fail, plans 1 and 2 agree.
        ModuleRows m = clean;
        FlipFormatBit(m, 1, 3);
        DrawnSymbol s(m);
        EXPECT_EQ(QrFinderFormatInfo(s.Ctx()), 0);
        EXPECT_EQ(s.Ctx().Symbol.MaskPattern, 5);
    }
    {  // One high bit wrong in each copy: every plan one bit off, the nearest pass corrects it.
        ModuleRows m = clean;
        FlipFormatBit(m, 1, 12);
        FlipFormatBit(m, 2, 13);
        DrawnSymbol s(m);
        EXPECT_EQ(QrFinderFormatInfo(s.Ctx()), 1);
        EXPECT_EQ(s.Ctx().Symbol.EcLevel, 1);
        EXPECT_EQ(s.Ctx().Symbol.MaskPattern, 5);
    }
    {  // Three bits wrong in the high part of each copy: every plan is 3 bits off.
        ModuleRows m = clean;
        // Bits 14, 12 and 10 lie on row 8 in copy 1 and on column 8 in copy 2. Three wrong bits
        // are one more than the nearest search allows.
        for (int bit : {14, 12, 10}) FlipFormatBit(m, 1, bit), FlipFormatBit(m, 2, bit);
        DrawnSymbol s(m);
        EXPECT_EQ(QrFinderFormatInfo(s.Ctx()), -1);
        EXPECT_EQ(s.Ctx().Qr.QrFormatWord, -1);
    }
}

TEST(QrFormatInfo, LineMaskLimitsThePlans) {
    ModuleRows m = Symbol(4, 3, 2);
    ASSERT_FALSE(m.empty());
    for (int bit : {14, 12, 10}) FlipFormatBit(m, 1, bit);  // copy 1 unreadable
    DrawnSymbol s(m);
    EngineContext& ctx = s.Ctx();
    // The mask has to be set before the read. Plan 0 needs copy 1, so with that copy excluded its
    // raw word stays -1.
    ctx.Qr.QrFormatLineMask = kQrFormatLine2 | kQrFormatLine3;  // copy 2 only
    EXPECT_EQ(QrFinderFormatInfo(ctx), 0);
    EXPECT_EQ(ctx.Symbol.EcLevel, 3);
    EXPECT_EQ(ctx.Qr.QrFormatRawWords[0], -1);
    // The same image now offers copy 1 alone, and its three wrong bits are past correcting.
    ctx.Qr.QrFormatLineMask = kQrFormatLine0 | kQrFormatLine1;
    EXPECT_EQ(QrFinderFormatInfo(ctx), -1);
}

TEST(QrFormatInfo, MirroredSymbolNeedsTheMirroredPlans) {
    const ModuleRows rows = Symbol(5, 2, 6);
    ASSERT_FALSE(rows.empty());
    DrawnSymbol s(fixtures::Transposed(rows));
    EngineContext& ctx = s.Ctx();
    ctx.Run.MirrorBits = 1;
    EXPECT_EQ(QrFinderFormatInfo(ctx), 0);
    EXPECT_EQ(ctx.Symbol.Orientation, 1);
    EXPECT_EQ(ctx.Symbol.EcLevel, 2);
    EXPECT_EQ(ctx.Symbol.MaskPattern, 6);
    // Read unmirrored, the plans give the bit-reversed word, here 3 or more bits from every
    // table word.
    ctx.Run.MirrorBits = 0;
    const int reversed = Reverse15(QrFinderFormatWordsModel2[(2 ^ 1) << 3 | 6]);
    int bits = 0;
    // Asserted first because the failure expected next depends on it: within two bits of a table
    // word, the reversed word would be accepted.
    ASSERT_EQ(QrFinderFormatNearestWord(ctx, reversed, bits), -1);
    EXPECT_EQ(QrFinderFormatInfo(ctx), -1);
}

// The Model 1 words 0x39CE and 0x4631 read the same both ways.
TEST(QrFormatInfo, SymmetricModel1WordIsAcceptedMirrored) {
    ModuleRows m = Symbol(1, 0, 0);
    ASSERT_FALSE(m.empty());
    // In binary the word is 011100111001110, a palindrome, so a symbol that is not transposed
    // still passes a mirrored read. The other modules remain those of a Model 2 symbol, which does
    // not matter because no data is decoded.
    WriteFormat(m, 0x39CE);
    DrawnSymbol s(m);
    EngineContext& ctx = s.Ctx();
    ctx.Run.MirrorBits = 1;
    EXPECT_EQ(QrFinderFormatInfo(ctx), 0);
    EXPECT_EQ(ctx.Symbol.SymbolModel, 0);
    EXPECT_EQ(ctx.Symbol.Orientation, 1);
    EXPECT_EQ(ctx.Qr.QrFormatWord, 0x39CE);
    const int plain = 0x39CE ^ kQrFormatMaskModel1;  // value 4: level M, mask 4
    EXPECT_EQ(ctx.Symbol.EcLevel, QrFormatEcLevel(plain));
    EXPECT_EQ(ctx.Symbol.MaskPattern, 4);
}

TEST(QrFormatInfo, WarpedSymbolsReadTheirFormat) {
    for (auto warp : {testing::Warp::kRotated23, testing::Warp::kPerspective}) {
        const testing::GridFixture f = testing::MakeGridFixture("format-warp", 7, "WARPED FORMAT", warp);
        ASSERT_FALSE(f.Image.Pixels.empty());
        fixtures::ImageContext scene(f.Image.Width, f.Image.Height, f.Image.Pixels);
        EngineContext& ctx = scene.Ctx();
        // The corner sets come from the fixture, so no finder search takes part in the result.
        testing::SetTrueCornerSets(ctx, f);
        ctx.Qr.QrFormatLineMask = 15;
        EXPECT_GE(QrFinderFormatInfo(ctx), 0);
        EXPECT_EQ(ctx.Symbol.EcLevel, 0);
        EXPECT_EQ(ctx.Symbol.SymbolModel, 1);
    }
}

TEST(QrFormatVote, MajorityWinsTiesFail) {
    // The winner is the most frequent value among the slots that are not -1. It needs no absolute
    // majority: {20, 10, 30, 10} gives 10.
    auto ctx = std::make_unique<EngineContext>();
    struct Case {
        int16_t slots[4];
        int result;
        int16_t out;
    };
    // When a value wins, the top four bits of out mark the slots that are not -1, slot 0 at bit
    // 15, whether or not they agree with the winner. {10, -1, 10, 20} gives 1011, hence 0xB000.
    const Case cases[] = {
        {{10, 10, 10, 10}, 10, static_cast<int16_t>(0xF000)},
        {{10, -1, 10, 20}, 10, static_cast<int16_t>(0xB000)},
        {{10, 20, -1, -1}, -1, -1},
        {{10, 10, 20, 20}, -1, -1},
        {{-1, -1, -1, -1}, -1, 0},
        {{20, 10, 30, 10}, 10, static_cast<int16_t>(0xF000)},
    };
    for (const Case& c : cases) {
        std::copy(c.slots, c.slots + 4, ctx->Qr.QrFormatVoteSlots);
        int16_t out = 0;
        EXPECT_EQ(QrFinderFormatVote(*ctx, out), c.result);
        EXPECT_EQ(out, c.out);
    }
}

TEST(QrFormatSearch, NearestWordsWithinTheirLimits) {
    auto ctx = std::make_unique<EngineContext>();
    ctx->Run.SymbologyMask = 0xC000;
    const int flips[][3] = {{0, 7, 14}, {1, 2, 3}, {4, 9, 13}, {5, 6, 11}};
    for (int i = 0; i < 32; ++i) {
        const int word = QrFormatWords[i];
        for (const auto& f : flips) {
            // Format words differ from each other in at least 7 bits, so a word with 3 bits wrong
            // is still 4 or more away from the others.
            const int three = word ^ (1 << f[0]) ^ (1 << f[1]) ^ (1 << f[2]);
            EXPECT_EQ(QrFormatNearest3(three), word);
            EXPECT_EQ(QrFormatNearest1(three), -1);
            EXPECT_EQ(QrFormatNearest1(word ^ (1 << f[1])), word);
            // The finder-side search allows two bits; bit 15 never counts.
            const int masked = QrFinderFormatWordsModel2[i];
            int bits = 0;
            EXPECT_EQ(QrFinderFormatNearestWord(*ctx, masked ^ (1 << f[0]) ^ (1 << f[2]) ^ 0x8000, bits),
                      masked);
            EXPECT_EQ(bits, 2);
            // Three bits off: never this word; nothing when every word of both tables is as far.
            const int far = masked ^ (1 << f[0]) ^ (1 << f[1]) ^ (1 << f[2]);
            // A word of the other model's table may lie nearer than the damaged word's origin, so
            // the true minimum is found by brute force. The start value 15 is the largest distance
            // two 15-bit words can have.
            int closest = 15;
            for (int j = 0; j < 32; ++j)
                for (int w : {QrFinderFormatWordsModel1[j], QrFinderFormatWordsModel2[j]})
                    closest = std::min(closest, static_cast<int>(std::bitset<15>(w ^ far).count()));
            const int found = QrFinderFormatNearestWord(*ctx, far, bits);
            EXPECT_NE(found, masked);
            EXPECT_EQ(found == -1, closest >= 3);
        }
    }
    // Exact lookups obey the model bits of the symbology mask.
    ctx->Run.SymbologyMask = 0x4000;
    // With this mask Model 1 words are refused even when they match exactly, while Model 2 words
    // still pass.
    EXPECT_EQ(QrFinderFormatExact(*ctx, QrFinderFormatWordsModel1[3]), -1);
    EXPECT_EQ(QrFinderFormatExact(*ctx, QrFinderFormatWordsModel2[3]), QrFinderFormatWordsModel2[3]);
}

}  // namespace
}  // namespace vistrel
