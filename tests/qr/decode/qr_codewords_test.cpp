/*
 * Checks how a sampled module grid becomes codewords: removing the mask, transposing, reading
 * Model 2, Model 1 and Micro QR symbols, and flagging suspect codewords. The reading tests rely on
 * fixtures::ReadSources, which runs an extractor and tells for each output bit which module it
 * came from, as row * kGridSide + column. With that map they can show that no module is read twice
 * and that function patterns are left out, without needing a real symbol.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <vector>

#include "engine/context.h"
#include "symbologies/qr/decode/qr_codewords.h"
#include "symbologies/qr/qr_tables.h"
#include "tests/qr/qr_decode_fixtures.h"

namespace vistrel {
namespace {

// Modules are packed eight to a byte with the leftmost column in the highest bit. Column 150 = 18
// * 8 + 6 is therefore byte 18, mask 0x02, and Set has to use the same layout.
int Bit(const QrBitMatrix& m, int r, int c) { return (m[r][c >> 3] >> (7 - (c & 7))) & 1; }
void Set(QrBitMatrix& m, int r, int c, int v) {
    const uint8_t b = static_cast<uint8_t>(0x80 >> (c & 7));
    m[r][c >> 3] = static_cast<uint8_t>(v ? m[r][c >> 3] | b : m[r][c >> 3] & ~b);
}

class Codewords : public ::testing::Test {
protected:
    std::unique_ptr<EngineContext> ctx = std::make_unique<EngineContext>();
    QrBitMatrix a{};
    QrBitMatrix b{};
};

TEST_F(Codewords, UnmaskInvertsThePatternAndUndoesItself) {
    // The output comes before the input in the arguments. The input is all zero here, so the
    // result is the mask pattern itself.
    QrUnmask(0, 21, b, a);
    for (int r = 0; r < 21; ++r)
        for (int c = 0; c < 21; ++c) ASSERT_EQ(Bit(b, r, c), (r + c) % 2 == 0);
    std::mt19937 rng(3);
    for (int mask = 0; mask < 8; ++mask) {
        // Gives 25, 45, up to 165, each a real symbol size (versions 2, 7, up to 37), so every
        // mask is tried on a different width.
        const int n = 25 + 4 * mask * 5;
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) Set(a, r, c, rng() & 1);
        QrBitMatrix c2{};
        QrUnmask(mask, n, b, a);
        QrUnmask(mask, n, c2, b);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) ASSERT_EQ(Bit(c2, r, c), Bit(a, r, c));
        // Spot checks of the byte tables against the pattern at columns beyond 24.
        const int i = n - 1, j = n - 2;
        // All eight conditions are worked out for this one module, but only the entry of the
        // current mask is used. For mask 0, 24 + 23 is odd, so the module stays; for mask 1, row
        // 44 is even, so it is inverted.
        const bool inverted[8] = {(i + j) % 2 == 0, i % 2 == 0, j % 3 == 0, (i + j) % 3 == 0,
                                  (i / 2 + j / 3) % 2 == 0, (i * j) % 2 + (i * j) % 3 == 0,
                                  ((i * j) % 2 + (i * j) % 3) % 2 == 0,
                                  ((i * j) % 3 + (i + j) % 2) % 2 == 0};
        EXPECT_EQ(Bit(b, i, j) != Bit(a, i, j), inverted[mask]) << mask;
    }
}

TEST_F(Codewords, TransposeSwapsRowsAndColumns) {
    Set(a, 3, 150, 1);
    // Index 176 is the last one in the largest symbol, and as 176 = 22 * 8 it sits alone in the
    // final byte of its row, where a loop over whole bytes could miss it.
    Set(a, 0, 176, 1);
    QrTransposeMatrix(a, 177);
    EXPECT_EQ(Bit(a, 150, 3), 1);
    EXPECT_EQ(Bit(a, 3, 150), 0);
    EXPECT_EQ(Bit(a, 176, 0), 1);
    QrTransposeMatrix(a, 177);
    EXPECT_EQ(Bit(a, 3, 150), 1);
    EXPECT_EQ(Bit(a, 0, 176), 1);
}

// Every data module is read once, never a function module, and the count is the table's.
TEST_F(Codewords, Model2ReadsEachDataModuleOnce) {
    for (int v : {1, 2, 6, 7, 14, 21, 40}) {
        const int n = 4 * v + 17;
        int count = 0;
        const auto source = fixtures::ReadSources(
            [&](const QrBitMatrix& m, uint8_t* out) {
                return QrExtractCodewords(*ctx, kQrTypeModel2, v, 0, m, out, m,
                                          ctx->Qr.QrErasureFlags);
            },
            n, count);
        // The count is in codewords. Some versions have a few leftover modules that fill no
        // codeword, so the test asks that none is read twice, not that the whole data area is
        // covered.
        EXPECT_EQ(count, QrModel2Versions[v - 1][0]) << v;
        std::set<int> seen;
        for (int s : source) {
            const int r = s / kGridSide, c = s % kGridSide;
            ASSERT_TRUE(r >= 0 && r < n && c < n) << v;
            EXPECT_FALSE(Bit(ctx->Qr.QrFunctionMap, r, c));
            EXPECT_TRUE(seen.insert(s).second) << "module read twice, version " << v;
            if (v >= 7) {
                // States the position outright instead of relying on the function map checked
                // above. For version 7, n is 45 and the block covers rows 34 to 36, columns 0 to
                // 5.
                EXPECT_FALSE(r >= n - 11 && r <= n - 9 && c <= 5);  // version block
            }
        }
    }
    EXPECT_EQ(QrModel2Versions[6][0], 196);
}

TEST_F(Codewords, Model1ReadsEveryDataModuleOnce) {
    for (int v = 1; v <= kQrModel1VersionCount; ++v) {
        const int n = 4 * v + 17;
        int count = 0;
        const auto source = fixtures::ReadSources(
            [&](const QrBitMatrix& m, uint8_t* out) {
                // This extractor reports its count through the context, so it is zeroed first to
                // keep a value from an earlier run out of the result.
                ctx->Qr.QrCodewordCount = 0;
                QrExtractModel1Codewords(*ctx, n, m, out, ctx->Qr.QrErasureFlags);
                return ctx->Qr.QrCodewordCount;
            },
            n, count);
        EXPECT_EQ(count, QrModel1Versions[v - 1][0]) << v;
        std::set<int> seen;
        for (int s : source) {
            const int r = s / kGridSide, c = s % kGridSide;
            ASSERT_TRUE(r >= 0 && r < n && c >= 0 && c < n) << v;
            EXPECT_NE(r, 6);
            EXPECT_NE(c, 6);
            // The three finder corners with their borders. In version 1 (n = 21) the right and
            // lower ones begin at index 13.
            EXPECT_FALSE((r <= 8 && c <= 8) || (r <= 8 && c >= n - 8) || (r >= n - 8 && c <= 8));
            EXPECT_TRUE(seen.insert(s).second) << "module read twice, version " << v;
            if (v == 2) {  // the extension patterns of version 2
                EXPECT_FALSE(r >= 13 && r <= 16 && c >= 23);
                EXPECT_FALSE(c >= 13 && c <= 16 && r >= 23);
            }
        }
    }
}

TEST_F(Codewords, MicroQrEndsWithAHalfCodeword) {
    for (int v = 1; v <= 4; ++v) {
        const int n = 2 * v + 9;
        int count = 0;
        const auto source = fixtures::ReadSources(
            [&](const QrBitMatrix& m, uint8_t* out) {
                return QrExtractCodewords(*ctx, kQrTypeMicro, v, 0, m, out, m,
                                          ctx->Qr.QrErasureFlags);
            },
            n, count);
        EXPECT_EQ(count, MicroQrVersions[v - 1][0]);
        // Symbols that end in half a codeword have no modules for its remaining bits. With 5
        // codewords and 4 such bits, 40 - 4 = 36 bits must come from modules and the last 4 map to
        // -1.
        const int padded = MicroQrHalfCodewordBits[v - 1];
        for (int i = 0; i < padded; ++i) EXPECT_EQ(source[8 * count - 1 - i], -1);  // zero bits
        for (int i = 0; i < 8 * count - padded; ++i) ASSERT_GE(source[i], 0);
    }
    EXPECT_EQ(MicroQrVersions[0][0], 5);
    EXPECT_EQ(MicroQrVersions[2][0], 17);
}

TEST_F(Codewords, ErasureFlagsFollowTheSampledModules) {
    // Model 2: the first codeword read (bottom-right two-by-four block) sampled all dark.
    const int n = 21;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) Set(a, r, c, (r + 2 * c) % 3 == 0);
    for (int r = n - 4; r < n; ++r)
        for (int c = n - 2; c < n; ++c) Set(a, r, c, 1);
    // Mask 0 is a checkerboard, so the all-dark block turns into four ones and four zeros. A flag
    // on codeword 0 can then only come from the sampled grid, passed separately as the later
    // matrix argument.
    QrUnmask(0, n, b, a);  // unmasked it is neither 0x00 nor 0xFF
    std::vector<uint8_t> out(kQrMaxCodewords);
    ASSERT_EQ(QrExtractCodewords(*ctx, kQrTypeModel2, 1, 1, b, out.data(), a,
                                 ctx->Qr.QrErasureFlags),
              26);
    EXPECT_NE(out[0], 0x00);
    EXPECT_NE(out[0], 0xFF);
    EXPECT_EQ(ctx->Qr.QrErasureFlags[0], 1);
    EXPECT_EQ(ctx->Qr.QrErasureFlags[1], 0);
    // Model 1: flagged exactly when the unmasked value is 0x00 or 0xFF.
    ctx->Qr.QrCodewordCount = 0;
    // Model 1 gets no sampled grid, only the unmasked one, so its flags have to depend on the
    // codeword values.
    QrExtractModel1Codewords(*ctx, n, b, out.data(), ctx->Qr.QrErasureFlags);
    ASSERT_EQ(ctx->Qr.QrCodewordCount, 26);
    for (int q = 0; q < 26; ++q)
        EXPECT_EQ(ctx->Qr.QrErasureFlags[q], out[q] == 0 || out[q] == 0xFF) << q;
}

}  // namespace
}  // namespace vistrel
