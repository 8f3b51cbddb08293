/*
 * Checks the decoding of QR Model 2, Micro QR and QR Model 1 symbols from their module matrix to
 * the output bytes, without an image. Each fixture class owns a context, loads modules and symbol
 * parameters into it, and then runs the reader. Error tests split the Model 2 path: Extract fills
 * the codewords, the test damages them, and DecodeExtracted corrects and decodes what it finds.
 * After a read, WorkRecords[0][0][9] is expected to hold the codeword count and entry 10 the
 * number of corrected codewords, or -1 on failure. Model 1 symbols are built here, by asking the
 * reader's own extractor which module each bit comes from.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/primitives/reed_solomon.h"
#include "symbologies/qr/decode/qr_bitstream.h"
#include "symbologies/qr/decode/qr_block_correction.h"
#include "symbologies/qr/decode/qr_format.h"
#include "symbologies/qr/qr_tables.h"
#include "tests/qr/qr_decode_fixtures.h"

namespace vistrel {
namespace {

using fixtures::ModuleRows;
using fixtures::ZintDump;

// The format word of copy 1 beside the top-left finder of a module matrix.
int FormatWordOf(const ModuleRows& m) {
    static const int kPositions[15][2] = {{8, 0}, {8, 1}, {8, 2}, {8, 3}, {8, 4}, {8, 5}, {8, 7}, {8, 8},
                                          {7, 8}, {5, 8}, {4, 8}, {3, 8}, {2, 8}, {1, 8}, {0, 8}};
    int w = 0;
    // Shifting in the most significant bit first leaves module (8, 0) in bit 14 and (0, 8) in bit
    // 0.
    for (const auto& p : kPositions) w = (w << 1) | m[p[0]][p[1]];
    return w;
}

// Lowercase letters that fill the symbol's data codewords in byte mode.
std::string FillingText(EngineContext& ctx, int version, int level) {
    const int capacity = QrDataCapacity(ctx, kQrModel2, version, level);
    const int countBits = version <= 9 ? 8 : 16;
    // The mode indicator takes 4 bits and the character count 8 or 16. With 19 data codewords and
    // an 8-bit count, (152 - 4 - 8) / 8 = 17 bytes fit. Both count widths leave exactly 4 bits
    // over, enough for the terminator.
    const int bytes = (8 * capacity - 4 - countBits) / 8;
    std::string s;
    // A step of 7 runs through all 26 letters before repeating, and the version shifts the start.
    // Lowercase letters are outside the alphanumeric set, so the text needs byte mode.
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>('a' + (i * 7 + version) % 26));
    return s;
}

// Holds one context for the whole test, so a test can load several symbols in turn. Load has to
// come before the extracting and reading methods, which take version, level and mask from the
// context.
class Model2Matrix : public ::testing::Test {
protected:
    ModuleRows Load(int version, int level, int mask, const std::string& data,
                    const std::string& extra = "") {
        const ModuleRows rows = ZintDump(fixtures::QrOptions(version, level, mask, extra), data);
        // A dump of the wrong size leaves the context as it was, still holding any earlier symbol.
        // Callers therefore check the returned rows before they read.
        if (static_cast<int>(rows.size()) == 4 * version + 17)
            fixtures::SetModel2Symbol(*ctx, version, level, mask, rows);
        return rows;
    }
    // Unmasks and extracts as the Model 2 reader does, without decoding.
    void Extract() {
        const CurrentSymbol& s = ctx->Symbol;
        // The third argument receives the result and the fourth is the source. ModuleMatrix keeps
        // the masked modules, so Extract can be called again to get undamaged codewords.
        QrUnmask(s.MaskPattern, s.SymbolSize, ctx->Sampling.MappingMatrix, ctx->Sampling.ModuleMatrix);
        QrExtractCodewords(*ctx, kQrTypeModel2, s.SymbolVersion, s.EcLevel, ctx->Sampling.MappingMatrix,
                           ctx->Qr.QrCodewords, ctx->Sampling.ModuleMatrix, ctx->Qr.QrErasureFlags);
    }
    // Works on QrCodewords as they stand, so damage done after Extract reaches the block
    // correction.
    int DecodeExtracted() {
        return QrDecodeBitStream(*ctx, kQrModel2, ctx->Qr.QrCodewords, ctx->Symbol.SymbolData);
    }
    // Runs the complete Model 2 reader on the loaded matrix. A failed read shows up as the text
    // "<failed>".
    std::string Read() { return fixtures::Decoded(*ctx, QrReadModel2Data(*ctx, ctx->Symbol.SymbolData)); }
    // Data start of block b and its check codewords' start, from the version table.
    std::pair<int, int> BlockStarts(int b) {
        const CurrentSymbol& s = ctx->Symbol;
        const int16_t* r = ctx->Qr.Model2Versions[s.SymbolVersion - 1];
        // The table row describes two block groups: b1 blocks of d1 data codewords, then b2 blocks
        // of d2. The number of check codewords, k, is the same in both.
        const int l = s.EcLevel, b1 = r[13 + l], d1 = r[5 + l], b2 = r[29 + l], d2 = r[21 + l];
        const int k = r[1 + l] - d1;
        const int data = b < b1 ? b * d1 : b1 * d1 + (b - b1) * d2;
        // The codewords are stored with the blocks separated: all data first, then the check
        // codewords block by block. For 8-L, with two blocks of 97 data and 24 check codewords,
        // block 1 has its data at 97 and its checks at 2 * 97 + 24 = 218.
        return {data, b1 * d1 + b2 * d2 + b * k};
    }
    std::unique_ptr<EngineContext> ctx = fixtures::DecodeContext();
};

// Every version at every level, the data filling the symbol so that every block carries it.
TEST_F(Model2Matrix, EveryVersionAtEveryLevel) {
    for (int version = 1; version <= 40; ++version)
        for (int level = 0; level < 4; ++level) {
            // Varies the mask along with version and level so that all eight patterns are used.
            // Version 7 at level 3 gets 10 % 8 = 2.
            const int mask = (version + level) % 8;
            const std::string text = FillingText(*ctx, version, level);
            const ModuleRows rows = Load(version, level, mask, text);
            ASSERT_EQ(static_cast<int>(rows.size()), 4 * version + 17) << "zint " << version;
            // zint's level and mask are the standard's, as the format word says.
            const int plain = FormatWordOf(rows) ^ kQrFormatMaskModel2;
            ASSERT_EQ(QrFormatEcLevel(plain), level) << version;
            ASSERT_EQ(QrFormatMask(plain), mask) << version;
            EXPECT_EQ(Read(), text) << "version " << version << " level " << level;
            EXPECT_EQ(ctx->Qr.QrCodewordCount, QrModel2Versions[version - 1][0]);
            EXPECT_EQ(ctx->WorkRecords[0][0][9], QrModel2Versions[version - 1][0]);
            // An undamaged symbol must need no correction. A count above zero would mean that
            // extraction misplaced modules and the block correction hid it.
            EXPECT_EQ(ctx->WorkRecords[0][0][10], 0);
        }
}

TEST_F(Model2Matrix, EachModeDecodesToTheInputBytes) {
    struct Case {
        int version, level;
        std::string options, data, expected;
    };
    // The binary case passes an explicit length because its first byte is zero, which would
    // otherwise end the string at once. Input and expected output differ just in the Kanji cases.
    const Case cases[] = {
        {1, 1, "", "01234567", "01234567"},
        {2, 0, "", "0123456789012345678901234567890123456789", "0123456789012345678901234567890123456789"},
        {1, 0, "", "HELLO WORLD $%*+-./:", "HELLO WORLD $%*+-./:"},
        {3, 2, "--binary", std::string("\x00\x01\xFE\xFFhi", 6), std::string("\x00\x01\xFE\xFFhi", 6)},
        {1, 3, "", "\xE6\xBC\xA2\xE5\xAD\x97", "\x8A\xBF\x8E\x9A"},  // UTF-8 Kanji in, Shift JIS out
        {10, 1, "", "ABCDEF0123456789012345abcdef\xE6\xBC\xA2\xE5\xAD\x97XYZ",
         "ABCDEF0123456789012345abcdef\x8A\xBF\x8E\x9AXYZ"},
        {27, 0, "", std::string(700, '9'), std::string(700, '9')},  // 14-bit numeric count
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(Load(c.version, c.level, 3, c.data, c.options).empty());
        EXPECT_EQ(Read(), c.expected) << c.version << " " << c.data;
    }
}

TEST_F(Model2Matrix, MirroredSymbolIsReadTransposed) {
    const ModuleRows rows = ZintDump(fixtures::QrOptions(7, 1, 5), "MIRROR IMAGE 7");
    fixtures::SetModel2Symbol(*ctx, 7, 1, 5, fixtures::Transposed(rows));
    // Set after loading, because this field tells the reader that the matrix is transposed.
    ctx->Symbol.Orientation = 1;
    EXPECT_EQ(Read(), "MIRROR IMAGE 7");
    fixtures::SetModel2Symbol(*ctx, 7, 1, 5, fixtures::Transposed(rows));
    // Orientation is not set to 1 after this load, so the same transposed modules are taken as
    // upright and the read must fail.
    EXPECT_EQ(Read(), "<failed>");
    EXPECT_TRUE(ctx->Symbol.FailBits & 0x100);
}

TEST_F(Model2Matrix, StructuredAppendHeaderAsEncoded) {
    ASSERT_FALSE(Load(2, 1, 0, "PART TWO", "--structapp=2,3,77").empty());
    EXPECT_EQ(Read(), "PART TWO");
    // A reference into the context, so after the second read it shows the second header. Position
    // and CountField are one less than the encoder's numbers: symbol 2 of 3 is stored as 1 and 2.
    const QrAppendHeader& h = ctx->Qr.AppendHeader;
    EXPECT_EQ(h.HeaderFlag, 1);
    EXPECT_EQ(h.Position, 1);
    EXPECT_EQ(h.CountField, 2);
    EXPECT_EQ(h.Parity, 77);
    // The largest set there is: symbol 16 of 16 gives 15 in both fields, the top of their 4-bit
    // range.
    ASSERT_FALSE(Load(4, 0, 6, "LAST OF SIXTEEN", "--structapp=16,16,200").empty());
    EXPECT_EQ(Read(), "LAST OF SIXTEEN");
    EXPECT_EQ(h.Position, 15);
    EXPECT_EQ(h.CountField, 15);
    EXPECT_EQ(h.Parity, 200);
}

// k codewords injected into block 0 within its limit are corrected and counted; one more fails.
TEST_F(Model2Matrix, InjectedErrorsUpToTheBlockLimit) {
    const std::string text = FillingText(*ctx, 5, 2);  // 5-Q: four blocks, 9 correctable each
    ASSERT_FALSE(Load(5, 2, 1, text).empty());
    for (int k = 1; k <= 10; ++k) {
        // Extracting again in each round starts from clean codewords, so the errors of earlier
        // rounds do not add up.
        Extract();
        const auto at = BlockStarts(0);
        // Offsets 0, 3, 6 and 9 hit check codewords and the others hit data, so both kinds are
        // damaged. The offsets are distinct and the XOR value is not zero, so exactly k codewords
        // are wrong.
        for (int e = 0; e < k; ++e) ctx->Qr.QrCodewords[e % 3 ? at.first + e : at.second + e] ^= 0x3C;
        const int r = DecodeExtracted();
        if (k <= 9) {
            EXPECT_EQ(fixtures::Decoded(*ctx, r), text) << k;
            EXPECT_EQ(ctx->WorkRecords[0][0][10], k);
        } else {
            EXPECT_EQ(r, -1);
            EXPECT_EQ(ctx->WorkRecords[0][0][10], -1);
            EXPECT_TRUE(ctx->Symbol.FailBits & 0x800);
        }
    }
    // Every block at its limit at once, in a symbol of two block groups.
    const std::string big = FillingText(*ctx, 15, 3);  // 15-H: 11 + 7 blocks, 12 correctable
    ASSERT_FALSE(Load(15, 3, 4, big).empty());
    Extract();
    for (int b = 0; b < 18; ++b) {
        const auto at = BlockStarts(b);
        // Six data and six check codewords are damaged in each block, which is its limit of 12.
        // The corrections over all blocks must add up to 18 * 12 = 216.
        for (int e = 0; e < 12; ++e) ctx->Qr.QrCodewords[e < 6 ? at.first + e : at.second + e] ^= 0x81;
    }
    EXPECT_EQ(fixtures::Decoded(*ctx, DecodeExtracted()), big);
    EXPECT_EQ(ctx->WorkRecords[0][0][10], 18 * 12);
}

// Flagged codewords are erasures: twice as many as errors can be made good.
TEST_F(Model2Matrix, FlaggedCodewordsAreErasures) {
    const std::string text = FillingText(*ctx, 5, 2);
    ASSERT_FALSE(Load(5, 2, 1, text).empty());
    ctx->Qr.SampledWithoutLocalStats = 0;
    Extract();
    // Extract hands the flag array to the extractor, so it is cleared afterwards to leave just the
    // 16 flags set below.
    for (int q = 0; q < kQrMaxCodewords; ++q) ctx->Qr.QrErasureFlags[q] = 0;
    const auto at = BlockStarts(1);
    for (int e = 0; e < 16; ++e) {  // 18 check codewords: 16 erasures and 2 spare
        const int q = e < 8 ? at.first + e : at.second + e;
        // Sixteen wrong codewords are far beyond the 9 this block could correct at unknown
        // positions. An erasure uses up one check codeword and an unknown error two, so the flags
        // make the block solvable.
        ctx->Qr.QrCodewords[q] ^= 0x55;
        ctx->Qr.QrErasureFlags[q] = 1;
    }
    EXPECT_EQ(fixtures::Decoded(*ctx, DecodeExtracted()), text);
    EXPECT_EQ(ctx->WorkRecords[0][0][10], 16);
}

// The second pass reads the blocks the first left wrong from the re-sampled matrix.
TEST_F(Model2Matrix, ResampledCodewordsRepairTheFailedBlock) {
    const std::string text = FillingText(*ctx, 8, 0);  // 8-L: two blocks of 121, 12 correctable
    ASSERT_FALSE(Load(8, 0, 2, text).empty());
    Extract();
    // Copied before any damage. Version 8 has 242 codewords, two blocks of 121.
    std::vector<uint8_t> clean(ctx->Qr.QrCodewords, ctx->Qr.QrCodewords + 242);
    const auto b0 = BlockStarts(0), b1 = BlockStarts(1);
    ctx->Qr.QrCodewords[b0.first + 4] ^= 0x10;
    // Thirteen errors are one more than block 1 can correct, while the single error in block 0 is
    // within its limit. The first pass must therefore fail as a whole.
    for (int e = 0; e < 13; ++e) ctx->Qr.QrCodewords[b1.first + e] ^= 0x10;
    EXPECT_EQ(QrModel2Blocks(*ctx, 8, 0, ctx->Qr.QrCodewords, ctx->Qr.QrErasureFlags), -1);
    // The matrix as sampled again: block 0 now damaged in it, block 1 clean.
    ctx->Sampling.ModuleMatrix[20][20] ^= 0xFF;
    EXPECT_EQ(QrRetryResampledBlocks(*ctx, 1, ctx->Qr.QrCodewords, ctx->Qr.QrErasureFlags), 0);
    EXPECT_EQ(std::vector<uint8_t>(ctx->Qr.QrCodewords, ctx->Qr.QrCodewords + 242), clean);
    // The count is the single error of block 0. The 13 in block 1 are replaced by newly read
    // codewords and not counted as corrections.
    EXPECT_EQ(ctx->Qr.QrCorrectedCount, 1);
}

TEST_F(Model2Matrix, NoSecondSamplingAfterTheBlockMap) {
    const std::string text = FillingText(*ctx, 8, 0);
    ASSERT_FALSE(Load(8, 0, 2, text).empty());
    for (int stats = 1; stats >= 0; --stats) {
        Extract();
        // All 13 errors fall on the data of block 0, one past its limit, so correction fails in
        // both rounds.
        for (int e = 0; e < 13; ++e) ctx->Qr.QrCodewords[e] ^= 0x10;
        ctx->Qr.SampledWithoutLocalStats = stats;
        // A marker value: if it is still there afterwards, the sampler was not started.
        ctx->WorkRecords[0][0][14] = 12345;  // the sampler writes the corners first
        EXPECT_EQ(QrCorrectBlocksModel2(*ctx, ctx->Qr.QrCodewords, ctx->Qr.QrErasureFlags), -1);
        // This context has no image: sampling again, when tried, fails.
        EXPECT_EQ(ctx->WorkRecords[0][0][14] == 12345, stats == 1);
    }
}

// The Micro QR counterpart of Model2Matrix. Its Load reports success itself, so tests assert on
// the result before reading.
class MicroMatrix : public ::testing::Test {
protected:
    bool Load(int version, int level, int mask, const std::string& data) {
        // The encoder numbers the levels from 1, the context from 0, hence level + 1.
        const std::string options = "-b MICROQR --vers=" + std::to_string(version) +
                                    " --secure=" + std::to_string(level + 1) + " --mask=" + std::to_string(mask);
        const ModuleRows rows = ZintDump(options, data);
        // Versions 1 to 4 have 11, 13, 15 and 17 modules a side. A dump of another size returns
        // before the context is touched.
        if (static_cast<int>(rows.size()) != 2 * version + 9) return false;
        // The context numbers the models 0 for Model 1, 1 for Model 2 and 2 for Micro QR.
        ctx->Symbol.SymbolModel = 2;
        ctx->Symbol.SymbolVersion = version;
        ctx->Symbol.SymbolSize = 2 * version + 9;
        ctx->Symbol.EcLevel = level;
        ctx->Symbol.MaskPattern = mask;
        ctx->Symbol.Orientation = 0;
        fixtures::LoadMatrix(ctx->Sampling.ModuleMatrix, rows);
        return true;
    }
    std::string Read() { return fixtures::Decoded(*ctx, MicroQrReadData(*ctx, ctx->Symbol.SymbolData)); }
    std::unique_ptr<EngineContext> ctx = fixtures::DecodeContext();
};

TEST_F(MicroMatrix, EveryVersionLevelAndMask) {
    struct Case {
        int version, level;
        std::string data, expected;
    };
    // The literals are split before "12" because a hex escape takes in all hex digits that follow,
    // so the digits would become part of the last byte.
    const Case cases[] = {
        {1, 0, "12345", "12345"},
        {2, 0, "AB-12", "AB-12"},
        {2, 1, "9876", "9876"},
        {3, 0, "micro", "micro"},
        {3, 1, "ABC123", "ABC123"},
        {4, 0, "\xE6\xBC\xA2\xE5\xAD\x97" "12", "\x8A\xBF\x8E\x9A" "12"},
        {4, 1, "Mixed 12", "Mixed 12"},
        {4, 2, "Q4", "Q4"},
    };
    for (const Case& c : cases)
        for (int mask = 0; mask < 4; ++mask) {
            ASSERT_TRUE(Load(c.version, c.level, mask, c.data)) << "M" << c.version;
            EXPECT_EQ(Read(), c.expected) << "M" << c.version << " level " << c.level << " mask " << mask;
            EXPECT_EQ(ctx->WorkRecords[0][0][9], MicroQrVersions[c.version - 1][0]);
        }
}

TEST_F(MicroMatrix, M1DetectsOnlyM2CorrectsOne) {
    ASSERT_TRUE(Load(1, 0, 1, "31415"));
    // Modules are packed eight to a byte, leftmost in the top bit, so 0x40 in byte 1 is column 9.
    ctx->Sampling.ModuleMatrix[10][1] ^= 0x40;  // one module of the data
    EXPECT_EQ(Read(), "<failed>");
    EXPECT_TRUE(ctx->Symbol.FailBits & 0x800);

    // M2-L: modules (12, 12) and (6, 12) lie in the first and the second codeword.
    ASSERT_TRUE(Load(2, 0, 2, "2718"));
    ctx->Sampling.ModuleMatrix[12][1] ^= 0x08;
    EXPECT_EQ(Read(), "2718");
    EXPECT_EQ(ctx->WorkRecords[0][0][10], 1);
    // Loaded afresh, so the two flips below are the only damage. They hit two codewords, one more
    // than M2-L can correct.
    ASSERT_TRUE(Load(2, 0, 2, "2718"));
    ctx->Sampling.ModuleMatrix[12][1] ^= 0x08;
    ctx->Sampling.ModuleMatrix[6][1] ^= 0x08;
    EXPECT_EQ(Read(), "<failed>");
}

// QR Model 1 has no encoder tool: its codewords are placed through the reader's own order.
class Model1Matrix : public ::testing::Test {
protected:
    // Encodes `text` in byte mode as a Model 1 symbol and places it masked in ModuleMatrix.
    void Place(int version, int level, int mask, const std::string& text, bool transpose = false) {
        const int n = 4 * version + 17;
        const int16_t* r = QrModel1Versions[version - 1];
        // Model 1 uses a single block group here: length codewords per block, of which data carry
        // the message and the rest are checks.
        const int length = r[1 + level], data = r[5 + level], blocks = r[13 + level];
        fixtures::BitWriter w;
        // The stream opens with four zero bits before the mode indicator, which the Model 2 stream
        // does not have.
        w.Put(0, 4).Put(kQrModeByte, 4).Put(static_cast<int>(text.size()), version <= 9 ? 8 : 16);
        for (unsigned char c : text) w.Put(c, 8);
        const auto words = w.Codewords(blocks * data);
        // Sized to the symbol's total codeword count and zeroed, so codewords that belong to no
        // block stay zero.
        std::vector<int> area(r[0], 0);
        for (int b = 0; b < blocks; ++b) {
            std::vector<int> d(words.begin() + b * data, words.begin() + (b + 1) * data);
            const auto check = fixtures::RsCheckWords(d, length - data, false);
            for (int j = 0; j < data; ++j) area[b * data + j] = d[j];
            // The check codewords follow the data of all blocks, so block b has its checks at
            // blocks * data + b * (length - data).
            for (int j = 0; j < length - data; ++j) area[blocks * data + b * (length - data) + j] = check[j];
        }
        int count = 0;
        // Finds out, for each output bit of the extractor, which module supplied it. Placement
        // thus needs no second description of the Model 1 layout, but an error in the extractor's
        // order would go unnoticed here.
        const auto source = fixtures::ReadSources(
            [&](const QrBitMatrix& m, uint8_t* out) {
                // Reset before each extraction, so the returned count belongs to this run alone.
                ctx->Qr.QrCodewordCount = 0;
                QrExtractModel1Codewords(*ctx, n, m, out, ctx->Qr.QrErasureFlags);
                return ctx->Qr.QrCodewordCount;
            },
            n, count);
        QrBitMatrix& mapping = ctx->Sampling.MappingMatrix;
        // The loop below sets bits and never clears them, so modules of an earlier symbol have to
        // go first.
        for (int i = 0; i < n; ++i)
            for (auto& byte : mapping[i]) byte = 0;
        for (int q = 0; q < count; ++q)
            for (int i = 0; i < 8; ++i)
                if ((area[q] >> (7 - i)) & 1) {
                    const int s = source[8 * q + i];
                    // The source number is row * kGridSide + column. Column 10, for example, is
                    // byte 1 with mask 0x80 >> 2 = 0x20.
                    mapping[s / kGridSide][(s % kGridSide) >> 3] |= static_cast<uint8_t>(0x80 >> (s % kGridSide & 7));
                }
        // Masking is an XOR and so its own inverse: the unmasking routine, with source and
        // destination exchanged, applies the mask.
        QrUnmask(mask, n, ctx->Sampling.ModuleMatrix, mapping);
        // Transposed after masking, because the mask pattern is defined on the upright symbol.
        if (transpose) QrTransposeMatrix(ctx->Sampling.ModuleMatrix, n);
        ctx->Symbol.SymbolModel = 0;
        ctx->Symbol.SymbolVersion = version;
        ctx->Symbol.SymbolSize = n;
        ctx->Symbol.EcLevel = level;
        ctx->Symbol.MaskPattern = mask;
        ctx->Symbol.Orientation = transpose ? 1 : 0;
    }
    std::string Read() { return fixtures::Decoded(*ctx, QrReadModel1Data(*ctx, ctx->Symbol.SymbolData)); }
    std::unique_ptr<EngineContext> ctx = fixtures::DecodeContext();
};

TEST_F(Model1Matrix, RoundTripsThroughTheBlockTable) {
    const int cases[][3] = {{1, 0, 0}, {2, 3, 7}, {7, 3, 2}, {14, 0, 5}, {15, 3, 6}, {22, 1, 4}};
    for (const auto& c : cases) {
        const int16_t* r = QrModel1Versions[c[0] - 1];
        std::string text;
        // The header takes 16 bits up to version 9 and 24 above, which is 2 or 3 bytes. Four bytes
        // less than the capacity therefore leave one or two for the terminator.
        for (int i = 0; i < r[13 + c[1]] * r[5 + c[1]] - 4; ++i) text.push_back(static_cast<char>('A' + i % 26));
        Place(c[0], c[1], c[2], text);
        EXPECT_EQ(Read(), text) << "version " << c[0];
        EXPECT_EQ(ctx->WorkRecords[0][0][9], r[0]);
        Place(c[0], c[1], c[2], text, true);
        EXPECT_EQ(Read(), text) << "mirrored version " << c[0];
    }
}

// A two-finder candidate whose format word reads the same both ways is tried mirrored first.
TEST_F(Model1Matrix, SymmetricFormatWordTriesBothReadings) {
    ctx->Run.MirrorModeCopy = 1;
    ctx->Qr.QrCandidateLayout = 1;
    ctx->Qr.QrFormatWord = kQrSymmetricFormatWord1;
    for (bool transposed : {true, false}) {
        Place(3, 1, 4, "EITHER WAY", transposed);
        // Overwrites the orientation Place recorded, so the reader has to find it out by itself.
        ctx->Symbol.Orientation = 0;
        EXPECT_EQ(Read(), "EITHER WAY");
        EXPECT_EQ(ctx->Qr.QrMirrorState, 3);
        // The final orientation tells which reading succeeded: 2 for the transposed symbol, 1 for
        // the upright one.
        EXPECT_EQ(ctx->Symbol.Orientation, transposed ? 2 : 1);
    }
}

}  // namespace
}  // namespace vistrel
