/*
 * Checks the constant QR tables against values worked out a second way: check words by polynomial
 * division, block layouts by adding up codewords, alignment positions by a spacing rule. The two
 * function map tests join table and code, since the modules left free by QrBuildFunctionMap must
 * hold exactly the codewords the tables promise. The tests share no state and can run in any
 * order; those that need a context create their own.
 */
#include <gtest/gtest.h>

#include <bitset>
#include <memory>

#include "engine/context.h"
#include "symbologies/qr/decode/qr_codewords.h"
#include "symbologies/qr/qr_tables.h"

namespace vistrel {
namespace {

// Remainder of value x^shift divided by the generator, appended to the value.
int Bch(int value, int shift, int generator) {
    // The generator's top bit must be bit `shift`, as in 0x537 with 10 and 0x1F25 with 12. The
    // division then leaves a remainder below that bit, which cannot overlap the shifted value.
    // Bch(1, 10, 0x537) reduces 0x400 to 0x137 and returns 0x537.
    int code = value << shift;
    const int degree = shift;
    for (int bit = 31; bit >= degree; --bit)
        if (code & (1 << bit)) code ^= generator << (bit - degree);
    return (value << shift) | code;
}

// Bit i moves to bit 14 - i, so bit 7 stays and 0x0001 becomes 0x4000.
int Reverse15(int w) {
    int r = 0;
    for (int i = 0; i < 15; ++i) r |= ((w >> i) & 1) << (14 - i);
    return r;
}

TEST(QrFormatTables, EveryEntryIsTheBchWordOfItsIndexMasked) {
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(QrFormatWords[i], Bch(i, 10, 0x537));
        EXPECT_EQ(QrFinderFormatWordsModel1[i], Bch(i, 10, 0x537) ^ 0x2825);
        EXPECT_EQ(QrFinderFormatWordsModel2[i], Bch(i, 10, 0x537) ^ 0x5412);
    }
    // Figures of the QR Code standard: level M mask 0 is value 0, level L mask 0 value 8.
    EXPECT_EQ(QrFinderFormatWordsModel2[0], 0x5412);
    // 0x77C4 ^ 0x5412 is 0x23D6, whose top five bits are the index 8.
    EXPECT_EQ(QrFinderFormatWordsModel2[8], 0x77C4);
    EXPECT_EQ(QrFinderFormatWordsModel1[0], 0x2825);
    EXPECT_EQ(QrFinderFormatWordsModel1[4], 0x39CE);
    EXPECT_EQ(QrFinderFormatWordsModel1[27], 0x4631);
    for (int i = 0; i < 32; ++i) {
        const int w = QrFinderFormatWordsModel1[i];
        // Words 4 and 27 read the same from both ends, so the word alone cannot tell the reading
        // direction for them.
        EXPECT_EQ(Reverse15(w) == w, i == 4 || i == 27) << i;
        // No word belongs to both sets, so an exact match also settles the model.
        for (int j = 0; j < 32; ++j) EXPECT_NE(w, QrFinderFormatWordsModel2[j]);
    }
    // The context holds the copies the readers use.
    auto ctx = std::make_unique<EngineContext>();
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(ctx->Qr.FormatWordsModel1[i], QrFinderFormatWordsModel1[i]);
        EXPECT_EQ(ctx->Qr.FormatWordsModel2[i], QrFinderFormatWordsModel2[i]);
    }
}

TEST(QrVersionTables, VersionWordsAreBchOfTheirVersion) {
    for (int i = 0; i < kQrVersionCodeCount; ++i) {
        EXPECT_EQ(QrVersionCodes[i][0], i + 7);
        EXPECT_EQ(QrVersionCodes[i][1], Bch(i + 7, 12, 0x1F25));
    }
    EXPECT_EQ(QrVersionCodes[0][1], 0x07C94);  // the standard's figures for 7 and 40
    EXPECT_EQ(QrVersionCodes[33][1], 0x28C69);
}

// Total codewords of versions 1..40 (the QR Code standard, table 1).
constexpr int kModel2Totals[40] = {
    26,   44,   70,   100,  134,  172,  196,  242,  292,  346,  404,  466,  532,  581,
    655,  733,  815,  901,  991,  1085, 1156, 1258, 1364, 1474, 1588, 1706, 1828, 1921,
    2051, 2185, 2323, 2465, 2611, 2761, 2876, 3034, 3196, 3362, 3532, 3706};
// Remainder bits after the last codeword (table 1).
int RemainderBits(int v) {
    if (v == 1 || (v >= 7 && v <= 13) || v >= 35) return 0;
    // Version 1 has already returned, so this covers 2 to 6; the final 3 is left for 14 to 20 and
    // 28 to 34.
    if (v <= 6) return 7;
    if (v >= 21 && v <= 27) return 4;
    return 3;
}

TEST(QrModel2Table, BlocksAddUpToTheStandardsTotals) {
    for (int v = 1; v <= 40; ++v) {
        const int16_t* r = QrModel2Versions[v - 1];
        EXPECT_EQ(r[0], kModel2Totals[v - 1]) << v;
        for (int b = 0; b < 4; ++b) {
            // Columns come in groups of four, one per level: block length, data codewords,
            // correctable errors, block count, then the same for the second block size.
            const int c1 = r[1 + b], k1 = r[5 + b], e1 = r[9 + b], n1 = r[13 + b];
            const int c2 = r[17 + b], k2 = r[21 + b], e2 = r[25 + b], n2 = r[29 + b];
            EXPECT_EQ(n1 * c1 + n2 * c2, r[0]) << v << "/" << b;
            // With 26 codewords of which 19 are data, 7 are check codewords and e1 may be 2 or 3.
            EXPECT_GE(e1, (c1 - k1 - 3) / 2);
            EXPECT_LE(e1, (c1 - k1) / 2);
            if (n2) {
                EXPECT_EQ(k2, k1 + 1) << v << "/" << b;
                EXPECT_EQ(c2 - k2, c1 - k1);
                EXPECT_EQ(e2, e1);
            }
        }
    }
    // Data codewords, the standard's table 7: versions 1, 10 and 40 at L, M, Q, H.
    const int data[3][5] = {{1, 19, 16, 13, 9}, {10, 274, 216, 154, 122}, {40, 2956, 2334, 1666, 1276}};
    for (const auto& d : data)
        for (int b = 0; b < 4; ++b) {
            const int16_t* r = QrModel2Versions[d[0] - 1];
            // Column b runs L, M, Q, H, unlike the format values, where M comes before L.
            EXPECT_EQ(r[13 + b] * r[5 + b] + r[29 + b] * r[21 + b], d[1 + b]);
        }
}

TEST(QrModel2Table, DataModulesOfTheFunctionMapMatchTheTotals) {
    auto ctx = std::make_unique<EngineContext>();
    for (int v = 1; v <= 40; ++v) {
        QrBuildFunctionMap(*ctx, kQrTypeModel2, v);
        const int n = 4 * v + 17;
        int function = 0;
        // Whole row bytes are counted, so a bit set beyond column n - 1 would also break the sum.
        // Version 1 has 441 - 233 = 208 = 8 * 26 free modules.
        for (int r = 0; r < n; ++r)
            for (int b = 0; b < kMatrixRowBytes; ++b) function += std::bitset<8>(ctx->Qr.QrFunctionMap[r][b]).count();
        EXPECT_EQ(n * n - function, 8 * kModel2Totals[v - 1] + RemainderBits(v)) << v;
    }
}

// The alignment rows and columns follow the spacing rule: m intervals, spacing d, the first
// interval taking up the slack.
TEST(QrAlignmentTable, PositionsFollowTheSpacingRule) {
    EXPECT_EQ(QrAlignmentTable[0][0], 0);
    EXPECT_EQ(QrAlignmentTable[1][0], 21);
    EXPECT_EQ(QrAlignmentTable[1][1], 0);
    for (int v = 2; v <= 40; ++v) {
        const int* row = QrAlignmentTable[v];
        const int n = 4 * v + 17;
        EXPECT_EQ(row[0], n);
        const int m = (n - 14) / 28 + 1;
        const int d = ((2 * n - 2 * m - 26) / m + 1) / 4 * 2 + 2;
        int pos = 6;
        EXPECT_EQ(row[1], 6);
        for (int i = 0; i < m; ++i) {
            // Version 32 has n = 145, m = 5 and d = 26: the first step is 145 - 104 - 13 = 28,
            // giving 34, 60, 86, 112, 138. Up to n = 41 there is one interval, and d alone reaches
            // n - 7.
            pos += i == 0 && n > 41 ? n - (m - 1) * d - 13 : d;
            EXPECT_EQ(row[2 + i], pos) << "version " << v;
        }
        EXPECT_EQ(row[2 + m - 1], n - 7);
        if (2 + m < 9) {
            EXPECT_EQ(row[2 + m], 0);
        }
    }
    auto ctx = std::make_unique<EngineContext>();
    EXPECT_EQ(ctx->Qr.AlignmentTable[40][7], 170);
}

TEST(QrModel1Table, BlocksStayWithinTheTotal) {
    for (int v = 1; v <= kQrModel1VersionCount; ++v) {
        const int16_t* r = QrModel1Versions[v - 1];
        for (int b = 0; b < 4; ++b) {
            // Only an upper bound here, unlike Model 2, where the blocks must use up the total.
            EXPECT_LE(r[13 + b] * r[1 + b], r[0]) << v << "/" << b;
            EXPECT_LE(r[1 + b] - r[5 + b], 68);
            // Correcting e errors takes at least 2e check codewords.
            EXPECT_LE(r[9 + b], (r[1 + b] - r[5 + b]) / 2);
        }
    }
}

TEST(MicroQrTable, CodewordsFillTheSymbol) {
    // A zero marks a level the version lacks, and the table must hold zero there too.
    const int data[4][3] = {{3, 0, 0}, {5, 4, 0}, {11, 9, 0}, {16, 14, 10}};
    auto ctx = std::make_unique<EngineContext>();
    for (int v = 1; v <= 4; ++v) {
        const int16_t* r = MicroQrVersions[v - 1];
        for (int b = 0; b < 3; ++b) EXPECT_EQ(r[5 + b], data[v - 1][b]);
        QrBuildFunctionMap(*ctx, kQrTypeMicro, v);
        const int n = 2 * v + 9;
        int function = 0;
        for (int row = 0; row < n; ++row)
            for (int b = 0; b < kMatrixRowBytes; ++b) function += std::bitset<8>(ctx->Qr.QrFunctionMap[row][b]).count();
        // A half-length codeword takes fewer than 8 modules: M1 has 121 - 85 = 36 = 8 * 5 - 4.
        EXPECT_EQ(n * n - function, 8 * r[0] - MicroQrHalfCodewordBits[v - 1]) << "M" << v;
    }
    for (int row = 4; row < kMicroQrVersionRows; ++row) EXPECT_EQ(MicroQrVersions[row][0], 0);
}

}  // namespace
}  // namespace vistrel
